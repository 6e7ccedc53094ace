/*
 * Computes a fit-within size and shrinks a picture by averaging a 4 × 4 grid of point samples
 * taken in the source block each output pixel covers. Block edges come from integer division, so
 * neighbouring blocks share edges and leave no gap.
 */
#include "core/imaging/sampled_shrink.h"

#include <algorithm>

namespace lumetra {

ShrunkSize FitWithin(int W, int H, int box_w, int box_h) {
    // The 1.0 keeps a smaller picture at its size; 4000 × 3000 into 200 × 200 gives scale 0.05 and
    // 200 × 150.
    const double scale = std::min({1.0, double(box_w) / W, double(box_h) / H});
    return {std::max(1, int(W * scale)), std::max(1, int(H * scale))};
}

Bitmap SampledShrink(const Bitmap& src, int width, int height) {
    if (src.empty()) return {};
    width = std::max(1, width);
    height = std::max(1, height);
    Bitmap out(width, height);
    constexpr int kGrid = 4;
    for (int y = 0; y < height; ++y) {
        uint8_t* line = out.row(y);
        // The source rows [y0, y1) this output row covers, at least one.
        const int64_t y0 = int64_t(y) * src.Height / height;
        // Enlarging, 2 source rows into 4 output rows: y = 0 covers 0 to max(1, 0) = 1, so row 0
        // is repeated.
        const int64_t y1 = std::max<int64_t>(y0 + 1, int64_t(y + 1) * src.Height / height);
        for (int x = 0; x < width; ++x) {
            const int64_t x0 = int64_t(x) * src.Width / width;
            const int64_t x1 = std::max<int64_t>(x0 + 1, int64_t(x + 1) * src.Width / width);
            // Samples at the centres of a kGrid × kGrid division of the covered area.
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < kGrid; ++j) {
                // Sample j sits mid-way through the j-th quarter: over rows [0, 8), j = 0 reads
                // row 1 and j = 3 reads row 7.
                const uint8_t* row = src.row(int(y0 + (y1 - y0) * (2 * j + 1) / (2 * kGrid)));
                for (int i = 0; i < kGrid; ++i) {
                    const uint8_t* p = row + 3 * (x0 + (x1 - x0) * (2 * i + 1) / (2 * kGrid));
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                }
            }
            // The sum is at most 16 · 255, and the division truncates.
            for (int c = 0; c < 3; ++c) line[3 * x + c] = uint8_t(sum[c] / (kGrid * kGrid));
        }
    }
    return out;
}

}  // namespace lumetra
