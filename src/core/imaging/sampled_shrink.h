#pragma once
// A quick reduction for small previews of large pictures: each output pixel averages a 4 × 4 grid of samples
// spread over the source pixels it covers. A 24-megapixel picture costs a few million reads instead of all
// of them, so a preview shown while a batch runs costs the run nothing; it aliases more than an area average.

#include "core/imaging/bitmap.h"

namespace lumetra {

struct ShrunkSize {
    int width;
    int height;
};

// The size of a W × H picture reduced to fit within box_w × box_h, never enlarged, at least 1 × 1.
ShrunkSize FitWithin(int W, int H, int box_w, int box_h);

// `src` reduced to width × height (each at least 1) by the sampled 4 × 4 average; an empty `src` gives an
// empty picture. Meant for reductions: a larger size repeats source pixels.
Bitmap SampledShrink(const Bitmap& src, int width, int height);

}  // namespace lumetra
