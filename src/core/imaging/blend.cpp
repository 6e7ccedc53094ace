#include "core/imaging/blend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/base/error.h"

#include "core/imaging/rounding.h"

namespace lumetra {

namespace {

// The mask value after the opacity cut, for every mask value: a = max(0, m − (255 − opacity)). Opacity above
// 255 is treated as 255: the mask is never amplified beyond itself.
std::array<uint8_t, 256> CutTable(int opacity) {
    std::array<uint8_t, 256> cut{};
    const int o = std::min(opacity, 255);
    for (int m = 0; m < 256; ++m) cut[static_cast<size_t>(m)] = static_cast<uint8_t>(std::max(0, m - (255 - o)));
    return cut;
}

// The sampling positions of one destination row, as the exact per-pixel formulas give them. Rotation lays
// a small picture over a large photo, so per row only a short run of pixels can hit the picture; the run is
// found from the linear forms of the positions and widened by a safety margin, and each pixel inside it is
// still tested exactly, so the result is identical to visiting every pixel.
struct RowSpan {
    int first = 0;
    int last = -1;  // inclusive
};

// The X range where a·X + b lies within [lo, hi], widened by `margin` pixels and clipped to [0, width).
RowSpan SolveSpan(double a, double b, double lo, double hi, int width, int margin) {
    RowSpan span;
    if (std::abs(a) < 1e-9) {
        if (!(b >= lo - 1 && b <= hi + 1)) return span;  // the whole row misses (or b is NaN)
        span.first = 0;
        span.last = width - 1;
        return span;
    }
    double x1 = (lo - b) / a, x2 = (hi - b) / a;
    if (x1 > x2) std::swap(x1, x2);
    // Clamped on both sides before the conversion: far placements give values far outside int.
    const double first = std::clamp(std::floor(x1) - margin, 0.0, static_cast<double>(width));
    const double last = std::clamp(std::ceil(x2) + margin, -1.0, static_cast<double>(width - 1));
    if (!(first <= last)) return span;  // also for NaN
    span.first = static_cast<int>(first);
    span.last = static_cast<int>(last);
    return span;
}

RowSpan Intersect(RowSpan a, RowSpan b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

struct Rotation {
    double S, C;          // sin(−θ), cos(−θ)
    double du, dv;        // extra source offsets when tiled: (x − f, y − g)
};

// Src is a Bitmap or a SampleGrid: only its Width and Height are read.
template <class Src>
Rotation MakeRotation(const Src& src, const Bitmap& dst, double angle, bool tiled) {
    const double theta = -angle * std::numbers::pi / 180.0;
    Rotation rot{std::sin(theta), std::cos(theta), 0, 0};
    if (tiled) {
        // src's centre lands on the blend's (x, y) and turns about it: at (x, y) sampling reads the point of
        // src that a copy centred on dst would have at dst's centre. (Reading from x itself would turn the
        // picture about a point off its centre, moving it by (x, y) − centre turned.)
        const int g = (dst.Height - src.Height) / 2;  // div: truncates toward zero
        const int f = (dst.Width - src.Width) / 2;
        rot.du = dst.Width / 2 - f;
        rot.dv = dst.Height / 2 - g;
    }
    return rot;
}

// Columns of row Y whose sample position can fall inside src. u(X) = (C·l − S·k − 1)/2 and
// t(X) = (S·l + C·k − 1)/2 with l = 2X − 2x + 1 are linear in X.
template <class Src>
RowSpan CandidateColumns(const Rotation& rot, const Src& src, const Bitmap& dst, int x, double k) {
    // u = C·X + (C·(1 − 2x) − S·k − 1)/2 + du
    const double ub = (rot.C * (1 - 2.0 * x) - rot.S * k - 1) / 2 + rot.du;
    const double tb = (rot.S * (1 - 2.0 * x) + rot.C * k - 1) / 2 + rot.dv;
    const RowSpan su = SolveSpan(rot.C, ub, -1.0, src.Width, dst.Width, 2);
    const RowSpan st = SolveSpan(rot.S, tb, -1.0, src.Height, dst.Width, 2);
    return Intersect(su, st);
}

// The bilinear rotated blend over a sampling grid: the picture and mask as row pointers and column offsets,
// so that a tiled square can be read from one copy without being built.
struct SampleGrid {
    int Width = 0, Height = 0;
    std::vector<const uint8_t*> pic_rows, mask_rows;
    std::vector<int> col;  // the column of the stored rows each grid column reads (its bytes start at 3 · col)
    // The largest of a mask pixel's three channels, one byte per pixel, by the same rows and columns.
    std::vector<const uint8_t*> peak_rows;
    std::vector<uint8_t> peak;  // the storage peak_rows point into: peak_width × peak_height
    int peak_width = 0, peak_height = 0;
    // Grid column i reads column i mod pitch_x of the stored copy (row i mod pitch_y likewise), or the black
    // column beyond it when that lies in the spacing. kNoRepeat: the grid is the stored picture itself.
    static constexpr int64_t kNoRepeat = int64_t{1} << 40;
    int64_t pitch_x = kNoRepeat, pitch_y = kNoRepeat;
};

// Fills grid.peak with the channel maxima of `mask`, mask.Width bytes a row, and returns its base.
uint8_t* FillPeaks(SampleGrid& grid, const Bitmap& mask) {
    grid.peak.assign(static_cast<size_t>(mask.Width) * static_cast<size_t>(mask.Height), 0);
    grid.peak_width = mask.Width;
    grid.peak_height = mask.Height;
    for (int r = 0; r < mask.Height; ++r) {
        const uint8_t* m = mask.row(r);
        uint8_t* out = grid.peak.data() + static_cast<size_t>(r) * static_cast<size_t>(mask.Width);
        for (int v = 0; v < mask.Width; ++v) out[v] = std::max({m[3 * v], m[3 * v + 1], m[3 * v + 2]});
    }
    return grid.peak.data();
}

// The columns and rows of the stored copy holding a peak of at least `strong`: outside them the skip test
// of the blend always holds.
struct InkBox {
    int col0 = 0, col1 = -1, row0 = 0, row1 = -1;  // inclusive
    bool empty() const { return col1 < col0; }
};

InkBox FindInk(const SampleGrid& grid, int strong) {
    InkBox box{grid.peak_width, -1, grid.peak_height, -1};
    for (int r = 0; r < grid.peak_height; ++r) {
        const uint8_t* p = grid.peak.data() + static_cast<size_t>(r) * static_cast<size_t>(grid.peak_width);
        int first = -1, last = -1;
        for (int v = 0; v < grid.peak_width; ++v) {
            if (p[v] >= strong) {
                if (first < 0) first = v;
                last = v;
            }
        }
        if (first < 0) continue;
        box.col0 = std::min(box.col0, first);
        box.col1 = std::max(box.col1, last);
        box.row0 = std::min(box.row0, r);
        box.row1 = std::max(box.row1, r);
    }
    return box;
}

// The X ranges within [span.first, span.last] where the grid coordinate n = Round(a·X + b) can have n or
// n + 1 fall on the stored copy's ink, [ink0, ink1] repeated every `pitch`; appended to `out` in increasing
// X, each widened by a pixel so that rounding in this solution never drops a pixel the loop would blend.
void InkRuns(double a, double b, int ink0, int ink1, int64_t pitch, RowSpan span, std::vector<RowSpan>& out) {
    out.clear();
    if (span.first > span.last) return;
    // n ∈ [ink0 − 1, ink1] (+ m · pitch) makes n or n + 1 land on the ink.
    const int64_t reach = int64_t{ink1} - ink0 + 1;
    if (pitch != SampleGrid::kNoRepeat && reach + 1 >= pitch) {
        out.push_back(span);  // every column of the copy is near ink
        return;
    }
    if (pitch == SampleGrid::kNoRepeat) {
        // One interval: n ∈ [ink0 − 1, ink1] means a·X + b ∈ [ink0 − 1.5, ink1 + 0.5].
        const RowSpan s = Intersect(SolveSpan(a, b, ink0 - 1.5, ink1 + 0.5, span.last + 1, 1), span);
        if (s.first <= s.last) out.push_back(s);
        return;
    }
    const double w0 = a * span.first + b, w1 = a * span.last + b;
    const double lo = std::min(w0, w1), hi = std::max(w0, w1);
    const double p = static_cast<double>(pitch);
    const int64_t m0 = static_cast<int64_t>(std::floor((lo - ink1 - 0.5) / p)) - 1;
    const int64_t m1 = static_cast<int64_t>(std::ceil((hi - ink0 + 1.5) / p)) + 1;
    for (int64_t m = m0; m <= m1; ++m) {
        const double base = static_cast<double>(m) * p;
        const RowSpan s =
            Intersect(SolveSpan(a, b, base + ink0 - 1.5, base + ink1 + 0.5, span.last + 1, 1), span);
        if (s.first <= s.last) out.push_back(s);
    }
    if (a < 0) std::reverse(out.begin(), out.end());
}

// The X ranges covered by both sorted lists.
void IntersectRuns(const std::vector<RowSpan>& a, const std::vector<RowSpan>& b, std::vector<RowSpan>& out) {
    out.clear();
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const RowSpan s = Intersect(a[i], b[j]);
        if (s.first <= s.last) {
            if (!out.empty() && s.first <= out.back().last + 1) out.back().last = std::max(out.back().last, s.last);
            else out.push_back(s);
        }
        if (a[i].last < b[j].last) ++i;
        else ++j;
    }
}

void BlendRotatedSmoothGrid(const SampleGrid& src, Bitmap& dst, int x, int y, int opacity, double angle,
                            bool tiled) {
    const auto cut = CutTable(opacity);
    const Rotation rot = MakeRotation(src, dst, angle, tiled);
    // The sample weights fu and ft lie in [−0.5, 0.5], so a sample can overshoot its four neighbours: it
    // stays below 2.5 × their largest value. When that bound rounds to a mask value the opacity cut takes
    // to 0, the pixel keeps its colour and the bilinear work is skipped. Watermark masks are mostly empty,
    // so this skips most of the photo; and the columns of a row whose samples can only land on such faint
    // neighbours (the tiles' margins and spacing) are not visited at all.
    const int keep_limit = 511 - 2 * std::min(opacity, 255);  // skip when 5 × largest neighbour < this
    const InkBox ink = FindInk(src, (keep_limit + 4) / 5);   // the smallest peak with 5 × peak ≥ keep_limit
    if (ink.empty()) return;
    std::vector<RowSpan> along_u, along_t, runs;
    for (int Y = 0; Y < dst.Height; ++Y) {
        const double k = 2.0 * Y - 2.0 * y + 1;
        const RowSpan span = CandidateColumns(rot, src, dst, x, k);
        if (span.first > span.last) continue;
        // u = C·X + ub, t = S·X + tb, as in CandidateColumns.
        const double ub = (rot.C * (1 - 2.0 * x) - rot.S * k - 1) / 2 + rot.du;
        const double tb = (rot.S * (1 - 2.0 * x) + rot.C * k - 1) / 2 + rot.dv;
        InkRuns(rot.C, ub, ink.col0, ink.col1, src.pitch_x, span, along_u);
        InkRuns(rot.S, tb, ink.row0, ink.row1, src.pitch_y, span, along_t);
        IntersectRuns(along_u, along_t, runs);
        uint8_t* out = dst.row(Y);
        for (const RowSpan run : runs) {
            for (int X = run.first; X <= run.last; ++X) {
                const double l = 2.0 * X - 2.0 * x + 1;
                const double t = (rot.S * l + rot.C * k - 1) / 2 + rot.dv;
                const double u = (rot.C * l - rot.S * k - 1) / 2 + rot.du;
                // |u| and |t| stay far below 2^51: X, Y, x and y are ints and the grid's sides are too.
                const int64_t v = RoundNear(u);
                if (v < 0 || v >= src.Width) continue;
                const int64_t r = RoundNear(t);
                if (r < 0 || r >= src.Height) continue;
                const int vi = static_cast<int>(v), ri = static_cast<int>(r);
                const int rn = ClampRange(ri + 1, 0, src.Height - 1);
                const int vn = ClampRange(vi + 1, 0, src.Width - 1);
                const int pi = src.col[static_cast<size_t>(vi)], pn = src.col[static_cast<size_t>(vn)];
                const uint8_t* q0 = src.peak_rows[static_cast<size_t>(ri)];
                const uint8_t* q1 = src.peak_rows[static_cast<size_t>(rn)];
                const int largest = std::max(std::max(q0[pi], q0[pn]), std::max(q1[pi], q1[pn]));
                if (5 * largest < keep_limit) continue;
                const int ci = 3 * pi, cn = 3 * pn;
                const uint8_t* m0 = src.mask_rows[static_cast<size_t>(ri)];
                const uint8_t* m1 = src.mask_rows[static_cast<size_t>(rn)];
                const double fu = u - static_cast<double>(v);
                const double ft = t - static_cast<double>(r);
                const uint8_t* s0 = src.pic_rows[static_cast<size_t>(ri)];
                const uint8_t* s1 = src.pic_rows[static_cast<size_t>(rn)];
                uint8_t* o = out + 3 * X;
                for (int c = 0; c < 3; ++c) {
                    const auto sample = [&](const uint8_t* a, const uint8_t* b) -> uint8_t {
                        const uint8_t q00 = a[ci + c], q01 = a[cn + c], q10 = b[ci + c], q11 = b[cn + c];
                        // Four equal neighbours sample to their value exactly (each difference is 0): the
                        // inside of letters and the solid colour of text skip the arithmetic.
                        if (q00 == q01 && q10 == q11 && q00 == q10) return q00;
                        const double p00 = q00, p01 = q01, p10 = q10, p11 = q11;
                        const double top = p00 + fu * (p01 - p00);
                        const double bottom = p10 + fu * (p11 - p10);
                        return ClampByte(static_cast<int>(RoundNear(top + ft * (bottom - top))));
                    };
                    // The mask first: where the opacity cut takes it to 0 the byte stays as it is (BlendByte
                    // adds nothing), so the picture's sample is not needed. Most of the anti-aliased rim
                    // of a faint watermark is such.
                    const int weight = cut[sample(m0, m1)];
                    if (weight != 0) o[c] = BlendByte(o[c], sample(s0, s1), weight);
                }
            }
        }
    }
}

}  // namespace

void BlendMasked(const Bitmap& src, const Bitmap& mask, Bitmap& dst, int x, int y, int opacity) {
    if (opacity <= 0) return;
    const auto cut = CutTable(opacity);
    const int i0 = std::max(0, -x);
    const int i1 = std::min(src.Width, dst.Width - x);
    const int j0 = std::max(0, -y);
    const int j1 = std::min(src.Height, dst.Height - y);
    if (i0 >= i1) return;
    for (int j = j0; j < j1; ++j) {
        const uint8_t* s = src.row(j) + 3 * i0;
        const uint8_t* m = mask.row(j) + 3 * i0;
        uint8_t* t = dst.row(y + j) + 3 * (x + i0);
        const int n = 3 * (i1 - i0);
        for (int c = 0; c < n; ++c) t[c] = BlendByte(t[c], s[c], cut[m[c]]);
    }
}

void BlendRotatedSmooth(const Bitmap& src, const Bitmap& mask, Bitmap& dst, int x, int y, int opacity,
                        double angle, bool tiled) {
    if (opacity <= 0 || src.empty() || dst.empty()) return;
    SampleGrid grid;
    grid.Width = src.Width;
    grid.Height = src.Height;
    const uint8_t* peak = FillPeaks(grid, mask);
    grid.pic_rows.resize(static_cast<size_t>(src.Height));
    grid.mask_rows.resize(static_cast<size_t>(src.Height));
    grid.peak_rows.resize(static_cast<size_t>(src.Height));
    for (int r = 0; r < src.Height; ++r) {
        grid.pic_rows[static_cast<size_t>(r)] = src.row(r);
        grid.mask_rows[static_cast<size_t>(r)] = mask.row(r);
        grid.peak_rows[static_cast<size_t>(r)] = peak + static_cast<size_t>(r) * static_cast<size_t>(src.Width);
    }
    grid.col.resize(static_cast<size_t>(src.Width));
    for (int v = 0; v < src.Width; ++v) grid.col[static_cast<size_t>(v)] = v;
    BlendRotatedSmoothGrid(grid, dst, x, y, opacity, angle, tiled);
}

void BlendRotatedSmoothTiled(const Bitmap& src, const Bitmap& mask, int space, int side, Bitmap& dst, int x,
                             int y, int opacity, double angle) {
    if (opacity <= 0 || src.empty() || dst.empty() || side <= 0) return;
    if (space < 0) throw Error("BlendRotatedSmoothTiled needs a spacing of 0 or more.");
    // One copy with a black row and column beyond it: every spacing pixel of the square reads those.
    Bitmap pic(src.Width + 1, src.Height + 1), msk(src.Width + 1, src.Height + 1);
    src.CopyRect(pic, 0, 0, 0, 0, src.Width, src.Height);
    mask.CopyRect(msk, 0, 0, 0, 0, src.Width, src.Height);
    const int64_t pitch_x = int64_t{src.Width} + space, pitch_y = int64_t{src.Height} + space;
    SampleGrid grid;
    grid.Width = grid.Height = side;
    grid.pitch_x = pitch_x;
    grid.pitch_y = pitch_y;
    const uint8_t* peak = FillPeaks(grid, msk);
    grid.pic_rows.resize(static_cast<size_t>(side));
    grid.mask_rows.resize(static_cast<size_t>(side));
    grid.peak_rows.resize(static_cast<size_t>(side));
    grid.col.resize(static_cast<size_t>(side));
    for (int i = 0; i < side; ++i) {
        const int64_t r = i % pitch_y, v = i % pitch_x;
        const int rr = r < src.Height ? static_cast<int>(r) : src.Height;
        grid.pic_rows[static_cast<size_t>(i)] = pic.row(rr);
        grid.mask_rows[static_cast<size_t>(i)] = msk.row(rr);
        grid.peak_rows[static_cast<size_t>(i)] = peak + static_cast<size_t>(rr) * static_cast<size_t>(msk.Width);
        grid.col[static_cast<size_t>(i)] = v < src.Width ? static_cast<int>(v) : src.Width;
    }
    BlendRotatedSmoothGrid(grid, dst, x, y, opacity, angle, true);
}

void BlendRotatedFast(const Bitmap& src, const Bitmap& mask, Bitmap& dst, int x, int y, int opacity,
                      double angle, bool tiled) {
    if (opacity <= 0 || src.empty() || dst.empty()) return;
    const auto cut = CutTable(opacity);
    const Rotation rot = MakeRotation(src, dst, angle, tiled);
    const int64_t du = static_cast<int64_t>(rot.du), dv = static_cast<int64_t>(rot.dv);
    for (int Y = 0; Y < dst.Height; ++Y) {
        const double k = 2.0 * Y - 2.0 * y + 1;
        const RowSpan span = CandidateColumns(rot, src, dst, x, k);
        uint8_t* out = dst.row(Y);
        for (int X = span.first; X <= span.last; ++X) {
            const double l = 2.0 * X - 2.0 * x + 1;
            // div truncates toward zero, so a rounded −1 still maps to column 0.
            const int64_t v = (Round(rot.C * l - rot.S * k) - 1) / 2 + du;
            const int64_t r = (Round(rot.S * l + rot.C * k) - 1) / 2 + dv;
            if (v < 0 || v >= src.Width || r < 0 || r >= src.Height) continue;
            const uint8_t* s = src.row(static_cast<int>(r)) + 3 * v;
            const uint8_t* m = mask.row(static_cast<int>(r)) + 3 * v;
            uint8_t* o = out + 3 * X;
            for (int c = 0; c < 3; ++c) o[c] = BlendByte(o[c], s[c], cut[m[c]]);
        }
    }
}

}  // namespace lumetra
