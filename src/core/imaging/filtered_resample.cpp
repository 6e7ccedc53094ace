#include "core/imaging/filtered_resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace lumetra {

namespace {

constexpr int kWeightBits = 14;
constexpr int32_t kOne = 1 << kWeightBits;

double FilterRadius(ResampleFilter f) {
    switch (f) {
        case ResampleFilter::Box: return 0.5;
        case ResampleFilter::Hermite: return 1.0;
        case ResampleFilter::Lanczos3: return 3.0;
    }
    return 1.0;
}

double Sinc(double x) {
    if (x == 0) return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double FilterValue(ResampleFilter f, double x) {
    switch (f) {
        case ResampleFilter::Box: return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
        case ResampleFilter::Hermite: {
            const double a = std::abs(x);
            return a < 1 ? (2 * a - 3) * a * a + 1 : 0.0;
        }
        case ResampleFilter::Lanczos3: return std::abs(x) < 3 ? Sinc(x) * Sinc(x / 3) : 0.0;
    }
    return 0;
}

// The source pixels one destination pixel draws from: a contiguous run starting at `first`, with integer
// weights that sum to exactly kOne (so flat areas stay flat).
struct Contributors {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int32_t> weights;  // `max_taps` per destination pixel
    int max_taps = 0;
};

Contributors BuildContributors(int src_len, int dst_len, ResampleFilter filter) {
    const double scale = static_cast<double>(dst_len) / src_len;
    double support = FilterRadius(filter);
    double fscale = 1;
    if (scale < 1) {  // shrinking: widen the filter so every source pixel contributes
        support /= scale;
        fscale = scale;
    }
    Contributors c;
    c.max_taps = static_cast<int>(std::ceil(2 * support)) + 2;
    c.first.resize(static_cast<size_t>(dst_len));
    c.count.resize(static_cast<size_t>(dst_len));
    c.weights.assign(static_cast<size_t>(dst_len) * static_cast<size_t>(c.max_taps), 0);
    std::vector<double> w(static_cast<size_t>(c.max_taps));
    for (int i = 0; i < dst_len; ++i) {
        const double center = (i + 0.5) / scale;
        const int left = static_cast<int>(std::floor(center - support));
        const int right = static_cast<int>(std::ceil(center + support));
        // Taps outside the source are folded onto the edge pixel.
        const int lo = std::clamp(left, 0, src_len - 1);
        const int hi = std::clamp(right, 0, src_len - 1);
        const int n = hi - lo + 1;
        std::fill(w.begin(), w.end(), 0.0);
        double total = 0;
        for (int j = left; j <= right; ++j) {
            const double v = FilterValue(filter, (j + 0.5 - center) * fscale);
            if (v == 0) continue;
            w[static_cast<size_t>(std::clamp(j, 0, src_len - 1) - lo)] += v;
            total += v;
        }
        if (total == 0) {  // cannot happen for these filters, but never divide by zero
            w[static_cast<size_t>(std::clamp(static_cast<int>(center), 0, src_len - 1) - lo)] = 1;
            total = 1;
        }
        int32_t* out = &c.weights[static_cast<size_t>(i) * static_cast<size_t>(c.max_taps)];
        int32_t sum = 0;
        int biggest = 0;
        for (int k = 0; k < n; ++k) {
            out[k] = static_cast<int32_t>(std::nearbyint(w[static_cast<size_t>(k)] / total * kOne));
            sum += out[k];
            if (out[k] > out[biggest]) biggest = k;
        }
        out[biggest] += kOne - sum;
        c.first[static_cast<size_t>(i)] = lo;
        c.count[static_cast<size_t>(i)] = n;
    }
    return c;
}

// Fixed-point sum back to a byte: round half to even, then clamp (Lanczos lobes overshoot).
inline uint8_t ToByte(int32_t sum) {
    int32_t v = sum >> kWeightBits;  // floor
    const int32_t rem = sum & (kOne - 1);
    if (rem > kOne / 2 || (rem == kOne / 2 && (v & 1))) ++v;
    return ClampByte(v);
}

}  // namespace

void FilteredResize(const Bitmap& src, Bitmap& dst, ResampleFilter filter) {
    if (src.empty() || dst.empty()) return;
    if (src.Width == dst.Width && src.Height == dst.Height) {
        std::memcpy(dst.Bits, src.Bits, static_cast<size_t>(src.Size));
        return;
    }
    // Horizontal pass: src.Height rows of dst.Width pixels.
    const Contributors cx = BuildContributors(src.Width, dst.Width, filter);
    Bitmap work(dst.Width, src.Height);
    for (int y = 0; y < src.Height; ++y) {
        const uint8_t* in = src.row(y);
        uint8_t* out = work.row(y);
        for (int x = 0; x < dst.Width; ++x) {
            const int32_t* w = &cx.weights[static_cast<size_t>(x) * static_cast<size_t>(cx.max_taps)];
            const uint8_t* p = in + 3 * cx.first[static_cast<size_t>(x)];
            int32_t b = 0, g = 0, r = 0;
            for (int k = 0; k < cx.count[static_cast<size_t>(x)]; ++k, p += 3) {
                b += p[0] * w[k];
                g += p[1] * w[k];
                r += p[2] * w[k];
            }
            out[3 * x] = ToByte(b);
            out[3 * x + 1] = ToByte(g);
            out[3 * x + 2] = ToByte(r);
        }
    }
    // Vertical pass, row by row: each destination row is a weighted sum of whole source rows, which walks
    // memory in order and vectorises.
    const Contributors cy = BuildContributors(src.Height, dst.Height, filter);
    const int n = 3 * dst.Width;
    std::vector<int32_t> acc(static_cast<size_t>(n));
    for (int y = 0; y < dst.Height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int32_t* w = &cy.weights[static_cast<size_t>(y) * static_cast<size_t>(cy.max_taps)];
        for (int k = 0; k < cy.count[static_cast<size_t>(y)]; ++k) {
            const uint8_t* in = work.row(cy.first[static_cast<size_t>(y)] + k);
            const int32_t wk = w[k];
            for (int i = 0; i < n; ++i) acc[static_cast<size_t>(i)] += in[i] * wk;
        }
        uint8_t* out = dst.row(y);
        for (int i = 0; i < n; ++i) out[i] = ToByte(acc[static_cast<size_t>(i)]);
    }
}

}  // namespace lumetra
