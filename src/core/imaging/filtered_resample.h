#pragma once
// Separable filtered resampling (the classic two-pass contributor-list method): a horizontal pass into an
// intermediate picture, then a vertical pass. When shrinking, the filter is widened by the scale so every
// source pixel contributes. Weights are normalised per destination pixel and applied in fixed point, so
// results are exact and identical on every machine.

#include "core/imaging/bitmap.h"

namespace lumetra {

enum class ResampleFilter {
    Box,      // radius 0.5 ("Sawtooth")
    Hermite,  // radius 1
    Lanczos3  // radius 3 ("Sharpen")
};

// Resamples the whole of src into dst at dst's size. A zero-sized src or dst does nothing.
void FilteredResize(const Bitmap& src, Bitmap& dst, ResampleFilter filter);

}  // namespace lumetra
