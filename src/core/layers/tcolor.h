#pragma once
// TColor: a colour as stored in layer records and project files, 0x00BBGGRR (red in the low byte).

#include <cstdint>

#include "core/imaging/fast_bmp.h"

namespace lumetra::layers {

using TColor = int32_t;

inline TFColor ToFColor(TColor c) {
    const auto v = static_cast<uint32_t>(c);
    return TFColor{static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                   static_cast<uint8_t>(v & 0xFF)};
}

inline TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16));
}

}  // namespace lumetra::layers
