#pragma once
// The soft-shadow blur and the channel offset that gives a shadow its colour.

#include "core/imaging/bitmap.h"

namespace lumetra {

// One in-place averaging pass at distance r: each channel becomes the mean of the four pixels at
// (x ± r, y ± r), clamped to the edges. Not double-buffered: reads see pixels rewritten earlier in the pass.
void BlurStep(Bitmap& bmp, int r);

// BlurStep at distances amount, amount - 1, …, 1. An amount of 0 or less does nothing.
void Blur(Bitmap& bmp, int amount);

// Adds dR, dG, dB to every red, green and blue, each clamped to 0 … 255.
void OffsetChannels(Bitmap& bmp, int dR, int dG, int dB);

}  // namespace lumetra
