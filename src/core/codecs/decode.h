#pragma once
// Reading a picture file into a 24-bit Bitmap plus an optional alpha plane. The format is found from the
// content, never from the name. Every decoder checks sizes and offsets before it uses them and refuses a
// picture above DecodeOptions::max_pixels, so a hostile file costs an Error, not the machine's memory.

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/codecs/image_data.h"

namespace lumetra::codecs {

struct DecodeOptions {
    // A reduced decode when both are > 0: the result is at least this large where the format can decode
    // at a reduced scale (JPEG DCT scaling, the embedded preview of a camera RAW); other formats decode in
    // full. The caller resamples to the exact size it needs.
    int target_width = 0, target_height = 0;
    int64_t max_pixels = 268'000'000;
    // Turn the picture upright by its EXIF orientation. The target size above is then that of the upright
    // picture, and the result's info gives the upright size with orientation 1.
    bool upright = false;
};

// The whole picture (for a GIF or multi-page file, its first frame or page). The result's info holds the
// file's own header values and metadata; its bitmap may be smaller than info.width × info.height after a
// reduced decode. Throws lumetra::Error with a message for the user.
DecodedImage Decode(const std::filesystem::path& path, const DecodeOptions& options = {});
DecodedImage DecodeMemory(std::span<const uint8_t> data, const DecodeOptions& options = {});
// The same for data whose header the caller has already read with ProbeMemory (saves reading it twice).
DecodedImage DecodeMemory(std::span<const uint8_t> data, ImageInfo probed, const DecodeOptions& options);

}  // namespace lumetra::codecs
