#pragma once
// The transparency of a picture as the web formats' encoders take it (WebP, AVIF, JPEG XL).

#include <cstdint>
#include <vector>

#include "core/imaging/bitmap.h"

namespace lumetra::codecs::detail {

// The alpha plane worth writing: null when there is none or every pixel is opaque, so the file carries no
// alpha channel. Throws Error naming `format` when the plane does not match the picture's size.
const std::vector<uint8_t>* AlphaToWrite(const Bitmap& pic, const std::vector<uint8_t>* alpha, const char* format);

enum class ChannelOrder { kBgr, kRgb };

// The picture's rows packed without padding, three channels in `order`, and the alpha plane as the fourth
// when there is one.
std::vector<uint8_t> PackedRows(const Bitmap& pic, const std::vector<uint8_t>* alpha, ChannelOrder order);

}  // namespace lumetra::codecs::detail
