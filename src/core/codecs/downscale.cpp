#include "core/codecs/downscale.h"

#include <algorithm>

#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

TFastBMP DownscaleArea(const TFastBMP& src, int cx, int cy, const std::vector<uint8_t>* alpha,
                       std::vector<uint8_t>* alpha_out) {
    if (src.empty() || cx <= 0 || cy <= 0) throw Error("Cannot scale an empty picture.");
    TFastBMP dst(cx, cy);
    if (alpha_out) alpha_out->assign(static_cast<size_t>(cx) * cy, 255);
    // Source pixel x belongs to target pixel x·cx / Width (rounded down), so target t takes the source
    // pixels from ⌈t·Width / cx⌉ up to ⌈(t+1)·Width / cx⌉. When the target is larger, each target pixel
    // takes the one source pixel under it.
    auto span = [](int t, int target, int source, int& from, int& to) {
        if (target > source) {
            from = static_cast<int>(static_cast<int64_t>(t) * source / target);
            to = from + 1;
            return;
        }
        from = static_cast<int>((static_cast<int64_t>(t) * source + target - 1) / target);
        to = static_cast<int>(((static_cast<int64_t>(t) + 1) * source + target - 1) / target);
    };
    if (!alpha && cx <= src.Width && cy <= src.Height) {
        // Reduction without alpha (EXIF thumbnails of whole photos): one pass over the source rows. Source
        // pixel x belongs to target column x·cx / Width, so each target column owns one run of source
        // pixels; a run is summed in registers and added to its column's totals once per row.
        std::vector<int> run_end(static_cast<size_t>(cx), 0);  // one past the column's last source pixel
        std::vector<uint32_t> count_x(static_cast<size_t>(cx), 0);
        for (int x = 0; x < src.Width; ++x) {
            const auto t = static_cast<size_t>(static_cast<int64_t>(x) * cx / src.Width);
            ++count_x[t];
            run_end[t] = x + 1;
        }
        std::vector<uint64_t> sums(static_cast<size_t>(cx) * 3);
        int y = 0;
        for (int ty = 0; ty < cy; ++ty) {
            std::fill(sums.begin(), sums.end(), 0);
            int rows = 0;
            for (; y < src.Height && static_cast<int64_t>(y) * cy / src.Height == ty; ++y, ++rows) {
                const TFColor* row = src.Pixels[static_cast<size_t>(y)];
                uint64_t* s = sums.data();
                int x = 0;
                for (int tx = 0; tx < cx; ++tx, s += 3) {
                    // A run is at most Width pixels of at most 255: 2^20 · 255 fits 32 bits.
                    uint32_t b = 0, g = 0, r = 0;
                    const int end = run_end[static_cast<size_t>(tx)];
                    // Four pixels (twelve bytes) a step as independent sums, then the rest one by one.
                    const uint8_t* p = reinterpret_cast<const uint8_t*>(row) + 3 * static_cast<size_t>(x);
                    for (; x + 4 <= end; x += 4, p += 12) {
                        b += (p[0] + p[3]) + (p[6] + p[9]);
                        g += (p[1] + p[4]) + (p[7] + p[10]);
                        r += (p[2] + p[5]) + (p[8] + p[11]);
                    }
                    for (; x < end; ++x) {
                        b += row[x].b;
                        g += row[x].g;
                        r += row[x].r;
                    }
                    s[0] += b;
                    s[1] += g;
                    s[2] += r;
                }
            }
            TFColor* out = dst.Pixels[static_cast<size_t>(ty)];
            for (int tx = 0; tx < cx; ++tx) {
                const double n = static_cast<double>(count_x[static_cast<size_t>(tx)]) * rows;
                const uint64_t* s = &sums[static_cast<size_t>(tx) * 3];
                out[tx] = {static_cast<uint8_t>(Round(static_cast<double>(s[0]) / n)),
                           static_cast<uint8_t>(Round(static_cast<double>(s[1]) / n)),
                           static_cast<uint8_t>(Round(static_cast<double>(s[2]) / n))};
            }
        }
        return dst;
    }
    for (int ty = 0; ty < cy; ++ty) {
        int y0, y1;
        span(ty, cy, src.Height, y0, y1);
        for (int tx = 0; tx < cx; ++tx) {
            int x0, x1;
            span(tx, cx, src.Width, x0, x1);
            uint64_t sb = 0, sg = 0, sr = 0, sa = 0, n = 0;
            for (int y = y0; y < y1; ++y) {
                const TFColor* row = src.Pixels[static_cast<size_t>(y)];
                for (int x = x0; x < x1; ++x) {
                    const uint64_t a = alpha ? (*alpha)[static_cast<size_t>(y) * src.Width + x] : 255;
                    sb += row[x].b * a;
                    sg += row[x].g * a;
                    sr += row[x].r * a;
                    sa += a;
                    ++n;
                }
            }
            TFColor& out = dst.Pixels[static_cast<size_t>(ty)][tx];
            if (sa == 0) {
                out = {0, 0, 0};
            } else {
                out = {static_cast<uint8_t>(Round(static_cast<double>(sb) / sa)),
                       static_cast<uint8_t>(Round(static_cast<double>(sg) / sa)),
                       static_cast<uint8_t>(Round(static_cast<double>(sr) / sa))};
            }
            if (alpha_out)
                (*alpha_out)[static_cast<size_t>(ty) * cx + tx] =
                    static_cast<uint8_t>(Round(static_cast<double>(sa) / static_cast<double>(n)));
        }
    }
    return dst;
}

}  // namespace lumetra::codecs
