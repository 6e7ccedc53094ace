#include "core/codecs/downscale.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

namespace {

// totals[i] += bytes[i] for i < n, sixteen bytes a step.
void AddRow(uint32_t* totals, const uint8_t* bytes, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        auto* t = reinterpret_cast<__m128i*>(totals + i);
        _mm_storeu_si128(t, _mm_add_epi32(_mm_loadu_si128(t), _mm_unpacklo_epi16(lo, zero)));
        _mm_storeu_si128(t + 1, _mm_add_epi32(_mm_loadu_si128(t + 1), _mm_unpackhi_epi16(lo, zero)));
        _mm_storeu_si128(t + 2, _mm_add_epi32(_mm_loadu_si128(t + 2), _mm_unpacklo_epi16(hi, zero)));
        _mm_storeu_si128(t + 3, _mm_add_epi32(_mm_loadu_si128(t + 3), _mm_unpackhi_epi16(hi, zero)));
    }
#endif
    for (; i < n; ++i) totals[i] += bytes[i];
}

}  // namespace

Bitmap DownscaleArea(const Bitmap& src, int cx, int cy, const std::vector<uint8_t>* alpha,
                       std::vector<uint8_t>* alpha_out) {
    if (src.empty() || cx <= 0 || cy <= 0) throw Error("Cannot scale an empty picture.");
    Bitmap dst(cx, cy);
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
        // Reduction without alpha (EXIF thumbnails of whole photos): one pass over the source rows. The rows
        // of a target row are added byte by byte into per-byte totals, many bytes at once; then each target
        // column takes its run of those totals (source pixel x belongs to column x·cx / Width). The sums are
        // the same as adding pixel by pixel, so are the bytes.
        std::vector<int> run_end(static_cast<size_t>(cx), 0);  // one past the column's last source pixel
        std::vector<uint32_t> count_x(static_cast<size_t>(cx), 0);
        for (int x = 0; x < src.Width; ++x) {
            const auto t = static_cast<size_t>(static_cast<int64_t>(x) * cx / src.Width);
            ++count_x[t];
            run_end[t] = x + 1;
        }
        const size_t row_bytes = 3 * static_cast<size_t>(src.Width);
        // A total is at most 2^20 rows of 255: it fits 32 bits.
        std::vector<uint32_t> totals(row_bytes);
        int y = 0;
        for (int ty = 0; ty < cy; ++ty) {
            std::fill(totals.begin(), totals.end(), 0);
            int rows = 0;
            for (; y < src.Height && static_cast<int64_t>(y) * cy / src.Height == ty; ++y, ++rows)
                AddRow(totals.data(), reinterpret_cast<const uint8_t*>(src.Pixels[static_cast<size_t>(y)]), row_bytes);
            Bgr* out = dst.Pixels[static_cast<size_t>(ty)];
            const uint32_t* t = totals.data();
            int x = 0;
            for (int tx = 0; tx < cx; ++tx) {
                uint64_t b = 0, g = 0, r = 0;
                for (const int end = run_end[static_cast<size_t>(tx)]; x < end; ++x, t += 3) {
                    b += t[0];
                    g += t[1];
                    r += t[2];
                }
                const double n = static_cast<double>(count_x[static_cast<size_t>(tx)]) * rows;
                out[tx] = {static_cast<uint8_t>(Round(static_cast<double>(b) / n)),
                           static_cast<uint8_t>(Round(static_cast<double>(g) / n)),
                           static_cast<uint8_t>(Round(static_cast<double>(r) / n))};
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
                const Bgr* row = src.Pixels[static_cast<size_t>(y)];
                for (int x = x0; x < x1; ++x) {
                    const uint64_t a = alpha ? (*alpha)[static_cast<size_t>(y) * src.Width + x] : 255;
                    sb += row[x].b * a;
                    sg += row[x].g * a;
                    sr += row[x].r * a;
                    sa += a;
                    ++n;
                }
            }
            Bgr& out = dst.Pixels[static_cast<size_t>(ty)][tx];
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
