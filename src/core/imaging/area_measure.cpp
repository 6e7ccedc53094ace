#include "core/imaging/area_measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumetra {

namespace {

// Samples per cell along each axis: enough to average out noise and single-pixel texture, few enough that a
// 24-megapixel photo costs no more than a thumbnail.
constexpr int kSamplesPerSide = 2;

// sRGB level → linear light, as WCAG 2 defines it.
const std::array<double, 256>& LinearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double Luminance(const std::array<double, 256>& lin, Bgr p) {
    return 0.2126 * lin[p.r] + 0.7152 * lin[p.g] + 0.0722 * lin[p.b];
}

// Where the k-th of n samples lies in a span of `length` pixels starting at `start`: the centres of n equal
// parts.
int SampleAt(int start, int length, int k, int n) { return start + ((2 * k + 1) * length) / (2 * n); }

}  // namespace

int MeasureCellSide(int W, int H) { return std::max(1, std::min(W, H) / 256); }

double RelativeLuminance(Bgr color) { return Luminance(LinearTable(), color); }

double ContrastRatio(double a, double b) {
    const double lighter = std::max(a, b), darker = std::min(a, b);
    return (lighter + 0.05) / (darker + 0.05);
}

AreaMeasure MeasureArea(const Bitmap& picture, int x, int y, int width, int height) {
    const int left = std::clamp(x, 0, picture.Width), top = std::clamp(y, 0, picture.Height);
    const int right = std::clamp(x + std::max(width, 0), left, picture.Width);
    const int bottom = std::clamp(y + std::max(height, 0), top, picture.Height);
    if (right <= left || bottom <= top) return {};
    const int cell = MeasureCellSide(picture.Width, picture.Height);
    const int cols = (right - left + cell - 1) / cell, rows = (bottom - top + cell - 1) / cell;
    const auto& lin = LinearTable();

    // The reduced copy: each cell's mean luma (Rec. 709 weights on the encoded levels, 0 … 255).
    std::vector<double> luma(static_cast<size_t>(cols) * rows);
    double luminance_sum = 0.0;
    long long samples = 0;
    for (int r = 0; r < rows; ++r) {
        const int cy = top + r * cell, ch = std::min(cell, bottom - cy), ny = std::min(kSamplesPerSide, ch);
        for (int c = 0; c < cols; ++c) {
            const int cx = left + c * cell, cw = std::min(cell, right - cx), nx = std::min(kSamplesPerSide, cw);
            long long weighted = 0;
            for (int j = 0; j < ny; ++j) {
                const Bgr* row = picture.Pixels[SampleAt(cy, ch, j, ny)];
                for (int i = 0; i < nx; ++i) {
                    const Bgr p = row[SampleAt(cx, cw, i, nx)];
                    weighted += 54 * p.r + 183 * p.g + 19 * p.b;
                    luminance_sum += Luminance(lin, p);
                }
            }
            luma[static_cast<size_t>(r) * cols + c] = static_cast<double>(weighted) / (256.0 * nx * ny);
            samples += nx * ny;
        }
    }

    // Forward differences to the right and downwards; a cell on the far edge has none on that axis.
    double gradient_sum = 0.0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double here = luma[static_cast<size_t>(r) * cols + c];
            const double dx = c + 1 < cols ? luma[static_cast<size_t>(r) * cols + c + 1] - here : 0.0;
            const double dy = r + 1 < rows ? luma[static_cast<size_t>(r + 1) * cols + c] - here : 0.0;
            gradient_sum += std::sqrt(dx * dx + dy * dy);
        }
    }
    return AreaMeasure{gradient_sum / (static_cast<double>(cols) * rows), luminance_sum / static_cast<double>(samples)};
}

}  // namespace lumetra
