#include "core/layers/shape_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace lumetra::layers {
namespace {

__extension__ typedef __int128 i128;

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

void Span(Bitmap& bmp, int y, int64_t x0, int64_t x1, Bgr c) {
    // Columns x0 … x1 − 1 of row y, clipped.
    if (y < 0 || y >= bmp.Height) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, bmp.Width);
    Bgr* row = bmp.Pixels[y];
    for (int64_t x = x0; x < x1; ++x) row[x] = c;
}

// An ellipse given in doubled coordinates (so half-pixel pens stay integral). Pixel (x, y) has its centre
// at (2x + 1, 2y + 1) doubled; the test runs in quadrupled units to keep the centre of the box integral.
struct Ellipse2 {
    int64_t l2, t2, r2, b2;
    bool Empty() const { return r2 <= l2 || b2 <= t2; }
    // Strictly inside.
    bool Inside(int64_t x, int64_t y) const {
        const i128 a = r2 - l2, b = b2 - t2;
        const i128 dx = (4 * x + 2) - (l2 + r2), dy = (4 * y + 2) - (t2 + b2);
        return dx * dx * b * b + dy * dy * a * a < a * a * b * b;
    }
    // The columns [x0, x1) of row y inside the ellipse; x1 ≤ x0 when none.
    void RowSpan(int64_t y, int64_t& x0, int64_t& x1) const {
        const double a = double(r2 - l2), b = double(b2 - t2);
        const double dy = double((4 * y + 2) - (t2 + b2));
        const double rest = 1.0 - (dy * dy) / (b * b);
        x0 = 0;
        x1 = 0;
        if (rest < -1e-9) return;
        // Approximate half-width in quadrupled units, then settle both ends with the exact test.
        const double half = a * std::sqrt(std::max(rest, 0.0));
        const double c4 = double(l2 + r2);
        int64_t lo = int64_t(std::floor((c4 - half - 2.0) / 4.0));
        int64_t hi = int64_t(std::floor((c4 + half - 2.0) / 4.0));
        const int64_t mid = FloorDiv(l2 + r2 - 2, 4);
        if (!Inside(mid, y) && !Inside(mid + 1, y)) return;
        const int64_t seed = Inside(mid, y) ? mid : mid + 1;
        lo = std::min(lo, seed);
        hi = std::max(hi, seed);
        while (lo < seed && !Inside(lo, y)) ++lo;
        while (Inside(lo - 1, y)) --lo;
        while (hi > seed && !Inside(hi, y)) --hi;
        while (Inside(hi + 1, y)) ++hi;
        x0 = lo;
        x1 = hi + 1;
    }
};

// Fills the pixels of `outer` that are not inside `inner` (inner may be empty).
void FillEllipseRing(Bitmap& bmp, const Ellipse2& outer, const Ellipse2& inner, Bgr c) {
    if (outer.Empty()) return;
    const int64_t y0 = std::max<int64_t>(FloorDiv(outer.t2, 2) - 1, 0);
    const int64_t y1 = std::min<int64_t>(CeilDiv(outer.b2, 2) + 1, bmp.Height);
    for (int64_t y = y0; y < y1; ++y) {
        int64_t a0, a1;
        outer.RowSpan(y, a0, a1);
        if (a1 <= a0) continue;
        int64_t b0 = 0, b1 = 0;
        if (!inner.Empty()) inner.RowSpan(y, b0, b1);
        if (b1 <= b0) {
            Span(bmp, int(y), a0, a1, c);
        } else {
            Span(bmp, int(y), a0, std::min(a1, b0), c);
            Span(bmp, int(y), std::max(a0, b1), a1, c);
        }
    }
}

}  // namespace

void FillRect(Bitmap& bmp, int l, int t, int r, int b, Bgr c) {
    for (int y = std::max(t, 0); y < std::min(b, bmp.Height); ++y) Span(bmp, y, l, r, c);
}

void FrameRect(Bitmap& bmp, int l, int t, int r, int b, Bgr c) {
    if (r <= l || b <= t) return;
    Span(bmp, t, l, r, c);
    Span(bmp, b - 1, l, r, c);
    for (int y = std::max(t, 0); y < std::min(b, bmp.Height); ++y) {
        Span(bmp, y, l, int64_t(l) + 1, c);
        Span(bmp, y, int64_t(r) - 1, r, c);
    }
}

void FillEllipse(Bitmap& bmp, int l, int t, int r, int b, Bgr c) {
    FillEllipseRing(bmp, Ellipse2{2 * int64_t(l), 2 * int64_t(t), 2 * int64_t(r), 2 * int64_t(b)},
                    Ellipse2{0, 0, 0, 0}, c);
}

void FrameEllipse(Bitmap& bmp, int l, int t, int r, int b, int width, Bgr c) {
    if (width < 1 || r <= l || b <= t) return;
    const Ellipse2 outer{2 * int64_t(l) - width, 2 * int64_t(t) - width, 2 * int64_t(r) + width,
                         2 * int64_t(b) + width};
    const Ellipse2 inner{2 * int64_t(l) + width, 2 * int64_t(t) + width, 2 * int64_t(r) - width,
                         2 * int64_t(b) - width};
    FillEllipseRing(bmp, outer, inner, c);
}

void FillPolygon(Bitmap& bmp, std::span<const IntPoint> points, Bgr c) {
    const size_t n = points.size();
    if (n < 3) return;
    int ymin = points[0].y, ymax = points[0].y;
    for (const IntPoint& p : points) {
        ymin = std::min(ymin, p.y);
        ymax = std::max(ymax, p.y);
    }
    std::vector<int64_t> starts;
    for (int y = std::max(ymin, 0); y < std::min(ymax, bmp.Height); ++y) {
        // The sample line is 2y + 1 in doubled coordinates; vertices lie on even lines, so no vertex is ever
        // met and every crossing is counted once.
        const int64_t ys = 2 * int64_t(y) + 1;
        starts.clear();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint& p = points[i];
            const IntPoint& q = points[(i + 1) % n];
            const int64_t py = 2 * int64_t(p.y), qy = 2 * int64_t(q.y);
            if ((py < ys) == (qy < ys)) continue;
            // Crossing xc = num / den in doubled coordinates, den > 0.
            int64_t den = qy - py;
            int64_t num = 2 * int64_t(p.x) * den + (ys - py) * 2 * (int64_t(q.x) - int64_t(p.x));
            if (den < 0) {
                den = -den;
                num = -num;
            }
            // First column whose centre 2x + 1 is at or right of the crossing: ceil((xc − 1) / 2).
            starts.push_back(CeilDiv(num - den, 2 * den));
        }
        std::sort(starts.begin(), starts.end());
        for (size_t i = 0; i + 1 < starts.size(); i += 2) Span(bmp, y, starts[i], starts[i + 1], c);
    }
}

void FramePolyline(Bitmap& bmp, std::span<const IntPoint> points, int width, Bgr c) {
    if (width < 1 || points.empty()) return;
    // Doubled coordinates: pixel centres are odd, the pen's half width is `width`. An odd pen runs through the
    // centres of the pixels named by the points and an even one along their corners, so a straight pen
    // covers exactly `width` rows or columns.
    const i128 w2 = i128(width) * width;
    const int64_t shift = width % 2;
    for (size_t i = 0; i < points.size(); ++i) {
        const IntPoint a = points[i];
        const IntPoint b = points[i + 1 < points.size() ? i + 1 : i];
        const int64_t ax = 2 * int64_t(a.x) + shift, ay = 2 * int64_t(a.y) + shift;
        const int64_t bx = 2 * int64_t(b.x) + shift, by = 2 * int64_t(b.y) + shift;
        const int64_t dx = bx - ax, dy = by - ay;
        const i128 len2 = i128(dx) * dx + i128(dy) * dy;
        const int64_t x0 = std::max<int64_t>(FloorDiv(std::min(ax, bx) - width, 2) - 1, 0);
        const int64_t x1 = std::min<int64_t>(CeilDiv(std::max(ax, bx) + width, 2) + 1, bmp.Width);
        const int64_t y0 = std::max<int64_t>(FloorDiv(std::min(ay, by) - width, 2) - 1, 0);
        const int64_t y1 = std::min<int64_t>(CeilDiv(std::max(ay, by) + width, 2) + 1, bmp.Height);
        for (int64_t y = y0; y < y1; ++y) {
            Bgr* row = bmp.Pixels[size_t(y)];
            const int64_t py = 2 * y + 1 - ay;
            for (int64_t x = x0; x < x1; ++x) {
                const int64_t px = 2 * x + 1 - ax;
                const i128 dot = i128(px) * dx + i128(py) * dy;
                const i128 p2 = i128(px) * px + i128(py) * py;
                bool on;
                if (len2 == 0 || dot <= 0) {
                    on = p2 <= w2;  // nearest to a
                } else if (dot >= len2) {
                    const i128 qx = 2 * x + 1 - bx, qy = 2 * y + 1 - by;
                    on = qx * qx + qy * qy <= w2;  // nearest to b
                } else {
                    // Squared distance to the line times len2, compared exactly.
                    on = p2 * len2 - dot * dot <= w2 * len2;
                }
                if (on) row[x] = c;
            }
        }
    }
}

}  // namespace lumetra::layers
