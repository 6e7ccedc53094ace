#pragma once
// The template gallery's blend of a picture through its mask onto a thumbnail.

#include "core/imaging/fast_bmp.h"

namespace lumetra {

// bmps through bmps_mask (resized to bmps's size first) onto bmpt with bmps's top-left at (x, y), power
// 0 … 100. A mask pixel that is exactly black leaves the target unchanged.
void color_mask(const TFastBMP& bmps, const TFastBMP& bmps_mask, TFastBMP& bmpt, int x, int y, int power);

}  // namespace lumetra
