#include "core/layers/placement.h"

#include <algorithm>
#include <cmath>

#include "core/imaging/rounding.h"

namespace lumetra::layers {

namespace {
// No fitted picture is made narrower than this.
constexpr int kMinFitWidth = 20;
}  // namespace

int DiagonalSide(int W, int H) {
    return RoundSat((std::sqrt(double(W) * W + double(H) * H)));
}

Bitmap TileSquare(const Bitmap& pic, int side, int space) {
    Bitmap out(side, side);
    if (!pic.empty()) pic.Tile(out, space);
    return out;
}

Fit FitInsideImage(int W, int H, double X, double Y, int width, int height) {
    Fit f;
    f.width = width;
    f.height = height;
    const int cx = RoundSat((W * X));
    const int cy = RoundSat((H * Y));
    int p = cx - width / 2;
    int q = cy - height / 2;
    int J = 0, K = 0;

    // Past the right or bottom edge: shrink along the larger overflow until the picture ends at that edge.
    if (p + f.width > W || q + f.height > H) {
        const double F = double(f.width) / f.height;
        J = p + f.width > W ? W - p : 0;
        K = q + f.height > H ? H - q : 0;
        if (p + f.width - W > q + f.height - H)
            K = RoundSat((J / F));
        else
            J = RoundSat((K * F));
        if (J < kMinFitWidth) {
            J = kMinFitWidth;
            K = RoundSat((kMinFitWidth / F));
        }
        if (p > W) p = W - J;
        if (q > H) q = H - K;
        f.resized = true;
        f.width = J;
        f.height = std::max(K, 1);
    }

    // Past the left or top edge: shrink so that the part that was visible fits.
    if (p < 0 || q < 0) {
        const double F = double(f.width) / f.height;
        J = K = 0;
        const bool left = p < 0, top = q < 0;
        if (left) {
            J = f.width + p;
            p = 0;
        }
        if (top) {
            K = f.height + q;
            q = 0;
        }
        // Fit along the edge that was crossed. When both were, the classic rule (p < q, both now 0) fits the
        // height. Deciding by p < q alone would turn a picture crossing only the left edge while its top sits
        // exactly on 0 into a 20-pixel sliver (its K stays 0).
        if (left && !top)
            K = RoundSat((J / F));
        else
            J = RoundSat((K * F));
        if (J < kMinFitWidth) {
            J = kMinFitWidth;
            K = RoundSat((kMinFitWidth / F));
        }
        f.resized = true;
        f.width = J;
        f.height = std::max(K, 1);
    }

    // Final corner from the centre with the size now in force, pulled back inside where it still overhangs.
    p = cx - f.width / 2;
    q = cy - f.height / 2;
    if (f.resized) {
        if (p + f.width > W) p = W - f.width;
        if (q + f.height > H) q = H - f.height;
    }
    f.p = std::max(p, 0);
    f.q = std::max(q, 0);
    return f;
}

IntPoint TurnedCorner(int p, int q, int width, int height, double angle) {
    const int cx = p + width / 2;
    const int cy = q + height / 2;
    return RotateCorner(p, q, cx, cy, angle);
}

Bitmap SmoothResized(const Bitmap& src, int w, int h) {
    if (src.Width == w && src.Height == h) return Bitmap::CreateCopy(src);
    Bitmap out(w, h);
    src.SmoothResize(out);
    return out;
}

}  // namespace lumetra::layers
