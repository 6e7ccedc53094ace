#pragma once
// The chunks of a PNG file, for carrying the ones a rewrite does not make itself (texts, colour space,
// time) from the old file into the new one byte for byte.

#include <cstddef>
#include <cstdint>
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

}  // namespace lumetra::source_edit
