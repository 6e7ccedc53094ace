/*
 * Blends a source picture onto a pixel view through a mask resized to the source's size, with the
 * source's top-left at (x, y). ViewOf wraps a Bitmap as a three-byte view for this. Target pixels
 * outside the view are skipped.
 */
#include "core/imaging/color_mask.h"

#include <algorithm>

#include "core/imaging/rounding.h"

namespace lumetra {

PixelView ViewOf(Bitmap& bmp) { return {bmp.Bits, bmp.Width, bmp.Height, bmp.RowInc, 3}; }

void color_mask(const Bitmap& bmps, const Bitmap& bmps_mask, PixelView bmpt, int x, int y, int power) {
    if (bmps.empty() || bmps_mask.empty() || !bmpt.bits) return;
    Bitmap mask(bmps.Width, bmps.Height);
    bmps_mask.Resize(mask);
    // Power 100 gives cut 0; power 50 gives 127.5, so a mask mean of 200 gives a ≈ 0.284.
    const double cut = 255 - 2.55 * power;
    for (int j = 0; j < bmps.Height; ++j) {
        const int ty = y + j;
        if (ty < 0) continue;
        if (ty >= bmpt.height) break;
        const uint8_t* s = bmps.row(j);
        const uint8_t* m = mask.row(j);
        uint8_t* t = bmpt.bits + static_cast<std::ptrdiff_t>(ty) * bmpt.stride;
        for (int i = 0; i < bmps.Width; ++i) {
            const int tx = x + i;
            if (tx < 0) continue;
            if (tx >= bmpt.width) break;
            const uint8_t* mp = m + 3 * i;
            if (mp[0] == 0 && mp[1] == 0 && mp[2] == 0) continue;
            const double a = std::max(0.0, ((mp[0] + mp[1] + mp[2]) / 3.0 - cut) / 255);
            uint8_t* tp = t + static_cast<std::ptrdiff_t>(tx) * bmpt.bytes_per_pixel;
            // Rounding each half separately can overshoot: source and target 255 at a = 0.5 give
            // 128 + 128, clamped to 255.
            for (int c = 0; c < 3; ++c)
                tp[c] = static_cast<uint8_t>(
                    std::min<int64_t>(255, Round(s[3 * i + c] * a) + Round((1 - a) * tp[c])));
        }
    }
}

}  // namespace lumetra
