#pragma once
// Color: a colour as layer records, project files, settings and output options store it, 0x00BBGGRR (red in
// the low byte). Bgr is the same colour as a pixel of a picture.

#include <cstdint>

#include "core/imaging/bitmap.h"

namespace lumetra {

using Color = int32_t;

inline constexpr Color kWhiteColor = 0x00FFFFFF;

inline Bgr ToFColor(Color c) {
    const auto v = static_cast<uint32_t>(c);
    return Bgr{static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                   static_cast<uint8_t>(v & 0xFF)};
}

inline Color RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<Color>(uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16));
}

}  // namespace lumetra
