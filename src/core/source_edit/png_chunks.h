#pragma once
// The chunks of a PNG file, for carrying the ones a rewrite does not make itself (texts, colour space,
// time) from the old file into the new one byte for byte.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lumetra::source_edit {

struct PngChunk {
    std::string type;      // four letters
    std::size_t offset = 0;  // of the length field
    std::size_t size = 0;    // length, type, data and CRC together
};

// The chunks from the signature to IEND (included), in file order. Throws Error when the data is no PNG
// or a chunk runs past the end.
std::vector<PngChunk> ReadPngChunks(std::span<const uint8_t> png);

// `png` with `chunks` (whole, as taken from another file) placed right after its IHDR, where every
// ancillary chunk may stand. Throws Error when `png` has no IHDR first.
std::vector<uint8_t> InsertPngChunks(std::span<const uint8_t> png, std::span<const uint8_t> chunks);

// `png` with `chunks` placed right before its first IDAT, after any PLTE: where the chunks that refer to
// the palette (bKGD) must stand. Throws Error when `png` has no IDAT.
std::vector<uint8_t> InsertPngChunksBeforeData(std::span<const uint8_t> png, std::span<const uint8_t> chunks);

// A whole chunk: length, type, data and CRC.
std::vector<uint8_t> MakePngChunk(const std::string& type, std::span<const uint8_t> data);

// The background colour a PNG's bKGD chunk gives, as 8-bit red, green and blue: a palette entry, a grey
// level or a colour, whatever the file's bit depth. Nullopt when the file has no usable bKGD.
std::optional<std::array<uint8_t, 3>> PngBackground(std::span<const uint8_t> png);

// A bKGD chunk that gives `rgb` in `png`: a grey level or a colour in its bit depth, or the index of its
// palette entry nearest to `rgb`. Empty when the file's type cannot hold a background.
std::vector<uint8_t> PngBackgroundChunk(std::span<const uint8_t> png, const std::array<uint8_t, 3>& rgb);

}  // namespace lumetra::source_edit
