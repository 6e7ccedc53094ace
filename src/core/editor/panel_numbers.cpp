/*
 * Converts between what panel fields show and what layers keep: opacity 0 … 255 and percent,
 * position fractions and percent, the scale slider and its typed factor, and sizes in preview and
 * photo pixels. Results are rounded and clamped to their ranges, so input outside them lands on an
 * edge.
 */
#include "core/editor/panel_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/editor/field_limits.h"
#include "core/imaging/rounding.h"

namespace lumetra::editor {

// 40 % gives 102. Clamping keeps a percent outside 0 … 100 within 0 … 255.
int OpacityFromPercent(int percent) { return int(std::clamp<int64_t>(Round(percent * 2.55), 0, 255)); }

// Opacity 128 gives 50 %.
int PercentFromOpacity(int opacity) { return int(std::clamp<int64_t>(Round(opacity / 2.55), 0, 100)); }

int PositionPercent(double fraction) {
    return int(std::clamp<int64_t>(Round(fraction * 100), INT32_MIN, INT32_MAX));
}

double PositionFraction(int percent) { return percent / 100.0; }

std::string ScaleReadout(int slider_percent) {
    char buffer[32];
    // to_chars writes the shortest text that reads back to the value: slider 150 gives '1.5' and
    // 100 gives '1'.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, slider_percent / 100.0).ptr;
    return std::string(buffer, end);
}

int ScaleSliderValue(double typed) {
    // A non-finite entry gives 100, a factor of 1.
    if (!std::isfinite(typed)) return 100;
    // A finite entry is first limited to ±1e7 so that ×100 stays within the int clamp. For
    // example, 2.5 gives 250.
    return int(std::clamp<int64_t>(Round(std::clamp(typed, -1e7, 1e7) * 100), INT32_MIN, INT32_MAX));
}

LogoRatios LogoAutoSizeRatios(int logo_width, int logo_height, int width_percent, int height_percent,
                              int photo_width, int photo_height, int preview_width, int preview_height) {
    // A logo with no area gives the default ratios.
    if (logo_width <= 0 || logo_height <= 0) return {};
    const layers::PreviewScales s = PreviewScalesOf(photo_width, photo_height, preview_width, preview_height);
    const double sx = s.x, sy = s.y;
    // The logo is scaled to the preview, then by the panel's percentages, at least 1 pixel a side.
    // For example, a 400 × 200 logo on a 4000 × 2000 photo previewed at 1000 × 500, at 50 % both
    // ways, gives w 50 and h 25. The ratios are then 0.05 and 0.5.
    const int64_t w = std::max<int64_t>(1, Round(logo_width * sx * width_percent / 100.0));
    const int64_t h = std::max<int64_t>(1, Round(logo_height * sy * height_percent / 100.0));
    // With no preview width, the logo's own width is the divisor of the first ratio.
    const int source = preview_width > 0 ? preview_width : logo_width;
    return {double(w) / source, double(h) / double(w)};
}

layers::PreviewScales PreviewScalesOf(int photo_width, int photo_height, int preview_width, int preview_height) {
    return {photo_width > 0 ? double(preview_width) / photo_width : 1.0,
            photo_height > 0 ? double(preview_height) / photo_height : 1.0};
}

layers::BoxSize SizeOnPhoto(layers::BoxSize on_preview, int preview_width, int preview_height, int photo_width,
                            int photo_height) {
    auto side = [](int measured, int preview, int photo) {
        // A side with an unknown preview or photo size stays as measured. Otherwise 100 on a
        // 1000-wide preview of a 4000-wide photo gives 400.
        if (preview <= 0 || photo <= 0) return measured;
        return int(std::clamp<int64_t>(Round(double(measured) * photo / preview), 0, INT32_MAX));
    };
    return {side(on_preview.width, preview_width, photo_width), side(on_preview.height, preview_height, photo_height)};
}

// A tiled logo starts at the position range's minimum, −10 %, which is −0.1 as a fraction. An
// untiled one starts at 0.
double LogoStartPosition(bool tiled) { return tiled ? PositionFraction(kLogoPositionRange.minimum) : 0.0; }

}  // namespace lumetra::editor
