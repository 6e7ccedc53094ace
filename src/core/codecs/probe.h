#pragma once
// What a picture file says about itself — format, size, depth, frames, resolution and its metadata — read
// from headers only: no pixel data is decompressed.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/codecs/image_data.h"

namespace lumetra::codecs {

// Throws lumetra::Error when the content is no picture format we read or its header is damaged. A header
// that declares a width or height of 0 is returned as it is; callers that need pixels reject it.
ImageInfo Probe(const std::filesystem::path& path);
ImageInfo ProbeMemory(std::span<const uint8_t> data);

// "JPEG", "PNG", ... for messages and `lumetra info`.
const char* FormatName(ImageFormat format);

}  // namespace lumetra::codecs
