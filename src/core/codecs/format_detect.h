#pragma once
// Telling the format of a picture file from its first bytes.

#include <cstdint>
#include <span>

#include "core/codecs/image_data.h"

namespace lumetra::codecs {

// Unknown when no format we read matches. Formats without a signature (TGA, WBMP) are recognised by a
// consistent header and are tried last.
ImageFormat DetectFormat(std::span<const uint8_t> data);

}  // namespace lumetra::codecs
