#pragma once
// Laying a picture onto the working image through a 24-bit mask (black transparent, white opaque, each
// channel of the mask the opacity of the same channel of the picture) with an overall opacity.
//
// Alpha rule: for mask value m and opacity o, a = max(0, m - (255 - o)); the destination byte t becomes
// t + floor(a * (s - t) / 256). Lower opacities cut the mask's low values off rather than scaling it, and an
// opacity of 0 or less leaves the destination unchanged.

#include <cstdint>

#include "core/imaging/bitmap.h"

namespace lumetra {

// One channel of the alpha rule, for an already cut mask value a (0 … 255).
inline uint8_t BlendByte(uint8_t t, uint8_t s, int a) {
    // Arithmetic shift of a possibly negative product is floor division by 256.
    return static_cast<uint8_t>(t + ((a * (static_cast<int>(s) - static_cast<int>(t))) >> 8));
}

// src through mask onto dst with src's top-left at (x, y); src and mask have the same size.
void BlendMasked(const Bitmap& src, const Bitmap& mask, Bitmap& dst, int x, int y, int opacity);

// src through mask onto dst, turned clockwise by angle degrees, bilinear sampling. Untiled, (x, y) is where
// src's top-left corner lands and src turns about it; tiled, src's centre lands on (x, y) (dst's centre for
// the picture itself, a shadow's offset from it) and src turns about it. Every dst pixel is visited once.
void BlendRotatedSmooth(const Bitmap& src, const Bitmap& mask, Bitmap& dst, int x, int y, int opacity,
                        double angle, bool tiled);

// BlendRotatedSmooth, tiled, of a side × side square covered with src and mask the way src.Tile(square, space)
// covers a fresh (black) square, without building the square: a photo's diagonal squared is hundreds of
// megabytes per picture. space must be 0 or more.
void BlendRotatedSmoothTiled(const Bitmap& src, const Bitmap& mask, int space, int side, Bitmap& dst, int x,
                             int y, int opacity, double angle);

// The same with nearest-neighbour sampling.
void BlendRotatedFast(const Bitmap& src, const Bitmap& mask, Bitmap& dst, int x, int y, int opacity,
                      double angle, bool tiled);

}  // namespace lumetra
