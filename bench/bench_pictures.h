#pragma once
// Pictures for the benchmarks: reproducible noise, and the 24-megapixel photo every kernel is measured on.

#include <cstdint>

#include "core/imaging/bitmap.h"

namespace lumetra::bench {

// Every byte from a linear congruential generator: no two runs differ, and no area is flat.
inline Bitmap Noise(int w, int h, uint32_t seed) {
    Bitmap bmp(w, h);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = bmp.row(y);
        for (int i = 0; i < 3 * w; ++i) {
            s = s * 1664525u + 1013904223u;
            p[i] = static_cast<uint8_t>(s >> 24);
        }
    }
    return bmp;
}

// A 6000 × 4000 noise photo, made once per program.
inline const Bitmap& Photo() {
    static const Bitmap photo = Noise(6000, 4000, 1);
    return photo;
}

}  // namespace lumetra::bench
