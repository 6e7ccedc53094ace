#include "core/layers/text_placement.h"

#include <algorithm>

#include "core/imaging/fast_bmp.h"
#include "core/imaging/rounding.h"

namespace lumetra::layers {

int SafeRound(double v) {
    constexpr double kLimit = 1 << 30;
    if (!(v == v)) return 0;
    return static_cast<int>(Round(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v)));
}

namespace {
int RoundI(double v) { return SafeRound(v); }
}  // namespace

SingleCopyPlacement PlaceSingleCopy(int W, int H, double X, double Y, int width, int height) {
    SingleCopyPlacement r;
    r.width = width;
    r.height = height;
    int p = RoundI(W * X) - width / 2;
    int q = RoundI(H * Y) - height / 2;
    int J = 0, K = 0;
    if (p + r.width > W || q + r.height > H) {
        const double F = static_cast<double>(r.width) / r.height;
        J = p + r.width > W ? W - p : 0;
        K = q + r.height > H ? H - q : 0;
        if (p + r.width - W > q + r.height - H)
            K = RoundI(J / F);
        else
            J = RoundI(K * F);
        if (J < 20) {
            J = 20;
            K = RoundI(20 / F);
        }
        if (p > W) p = W - J;
        if (q > H) q = H - K;
        r.width = J;
        r.height = std::max(K, 1);
        r.resampled = true;
    }
    if (p < 0 || q < 0) {
        const double F = static_cast<double>(r.width) / r.height;
        const bool left_only = p < 0 && q >= 0;
        J = K = 0;
        if (p < 0) {
            J = r.width + p;
            p = 0;
        }
        if (q < 0) {
            K = r.height + q;
            q = 0;
        }
        // Fit along the edge that was passed. Comparing the corners after they were moved to 0 would, for a
        // picture passing only the left edge while its top lies exactly on the image's top, take the
        // unpassed height of 0 and shrink the text to the 20-pixel floor.
        if (left_only)
            K = RoundI(J / F);
        else
            J = RoundI(K * F);
        if (J < 20) {
            J = 20;
            K = RoundI(20 / F);
        }
        r.width = J;
        r.height = std::max(K, 1);
        r.resampled = true;
    }
    p = RoundI(W * X) - r.width / 2;
    q = RoundI(H * Y) - r.height / 2;
    if (p + J > W) p = W - J;
    if (q + K > H) q = H - K;
    r.p = std::max(p, 0);
    r.q = std::max(q, 0);
    return r;
}

ShadowParams ShadowFor(int ShadowDic, int ShadowSoft, double s, bool batch_running) {
    if (batch_running) return {RoundI(ShadowDic / s), RoundI(ShadowSoft / s)};
    return {ShadowDic, ClampRange(ShadowSoft, 0, 10)};
}

}  // namespace lumetra::layers
