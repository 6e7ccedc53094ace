#pragma once
// Every frame of a GIF as stored, with the logical screen, palettes, positions and graphic-control data,
// for animated output and the viewer.

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/codecs/image_data.h"

namespace lumetra::codecs {

// Throws lumetra::Error when the file is no GIF or its first frame cannot be read. A damaged later frame
// ends the animation there, keeping the frames before it. The frames together may hold at most
// max_pixels palette indexes.
GifAnimation ReadGifAnimation(const std::filesystem::path& path, int64_t max_pixels = 268'000'000);
GifAnimation ReadGifAnimationMemory(std::span<const uint8_t> data, int64_t max_pixels = 268'000'000,
                                    int max_frames = 0 /* 0: all */);

}  // namespace lumetra::codecs
