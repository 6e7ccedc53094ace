#pragma once
// Area-averaging reduction of a picture to a small size (icons, EXIF thumbnails): every source pixel
// contributes to the target pixel it falls in, so strong reductions show no aliasing.

#include <cstdint>
#include <vector>

#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// src reduced (or enlarged by repetition) to cx × cy. With `alpha` (src.Width × src.Height bytes), the
// colours are averaged weighted by alpha and the averaged alpha is stored in `alpha_out`.
Bitmap DownscaleArea(const Bitmap& src, int cx, int cy, const std::vector<uint8_t>* alpha = nullptr,
                       std::vector<uint8_t>* alpha_out = nullptr);

}  // namespace lumetra::codecs
