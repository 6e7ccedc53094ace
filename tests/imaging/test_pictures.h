#pragma once
// Small pictures with recognisable pixels for the imaging tests.

#include <cstdint>

#include "core/imaging/bitmap.h"

namespace lumetra::test {

// Every pixel different: b = x, g = y, r = x + 16·y (mod 256).
inline Bitmap Gradient(int w, int h) {
    Bitmap bmp(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bmp.at(x, y) = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + 16 * y)};
    return bmp;
}

inline Bitmap Solid(int w, int h, Bgr c) {
    Bitmap bmp(w, h);
    bmp.Fill(c);
    return bmp;
}

inline bool SamePixel(const Bgr& a, const Bgr& b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

inline bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (!SamePixel(a.at(x, y), b.at(x, y))) return false;
    return true;
}

}  // namespace lumetra::test
