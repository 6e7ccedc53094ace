#pragma once
// The template gallery's blend of a picture through its mask onto a thumbnail.

#include <cstdint>

#include "core/imaging/bitmap.h"

namespace lumetra {

// A plain top-down BGR(A) surface owned by someone else: a Bitmap or a 32-bit display image.
struct PixelView {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;           // bytes from one row to the next
    int bytes_per_pixel = 3;  // 3 (BGR) or 4 (BGRA/BGRX; the fourth byte is left alone)
};

PixelView ViewOf(Bitmap& bmp);

// bmps through bmps_mask (resized to bmps's size first, nearest neighbour) onto bmpt with bmps's top-left at
// (x, y), power 0 … 100. A mask pixel that is exactly black leaves the target unchanged; otherwise
// a = max(0, (mean of the mask's channels − (255 − 2.55·power)) / 255) and each target channel becomes
// min(255, Round(source·a) + Round((1 − a)·target)).
void color_mask(const Bitmap& bmps, const Bitmap& bmps_mask, PixelView bmpt, int x, int y, int power);

}  // namespace lumetra
