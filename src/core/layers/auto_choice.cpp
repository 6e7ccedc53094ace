/*
 * Picks, per photo, where an anchored watermark goes and which of its two colour variants it
 * takes. ChooseAnchor places the box at each allowed anchor through ShortSideShare and
 * PlaceAnchored and measures the detail beneath with MeasureArea. ChooseColor compares the
 * contrast of each variant against the mean luminance of the area.
 */
#include "core/layers/auto_choice.h"

#include <cmath>

#include "core/imaging/area_measure.h"

namespace lumetra::layers {

AnchorChoice ChooseAnchor(const Bitmap& picture, const AnchoredPlacement& placement, int width, int height) {
    const int W = picture.Width, H = picture.Height;
    const int margin = ShortSideShare(placement.margin_percent, W, H);
    const auto place = [&](Anchor anchor) { return PlaceAnchored(anchor, margin, W, H, width, height); };
    // Bits above the nine anchors are masked off, so a set holding only such bits falls back to
    // the fixed anchor.
    if ((placement.auto_anchors & kAllAnchors) == 0) return {placement.anchor, place(placement.anchor)};
    AnchorChoice best;
    double best_detail = 0.0;
    bool found = false;
    for (const Anchor anchor : AnchorPreferenceOrder()) {
        if ((placement.auto_anchors & AnchorBit(anchor)) == 0) continue;
        const PlacedBox box = place(anchor);
        const double detail = MeasureArea(picture, box.x, box.y, box.width, box.height).detail;
        // Strictly less: on a tie the anchor earlier in the order keeps its place.
        if (!found || detail < best_detail) {
            best = {anchor, box};
            best_detail = detail;
            found = true;
        }
    }
    return best;
}

double ColorThreshold(const AutoColor& colors) {
    const double light = RelativeLuminance(ToFColor(colors.light));
    const double dark = RelativeLuminance(ToFColor(colors.dark));
    // Solves (light+0.05)/(L+0.05) = (L+0.05)/(dark+0.05) for L. For white (1) and black (0):
    // sqrt(1.05·0.05) − 0.05 ≈ 0.229 − 0.05 = 0.179.
    return std::sqrt((light + 0.05) * (dark + 0.05)) - 0.05;
}

Color ChooseColor(const Bitmap& picture, const AutoColor& colors, int x, int y, int width, int height) {
    const double background = MeasureArea(picture, x, y, width, height).luminance;
    const double light = ContrastRatio(RelativeLuminance(ToFColor(colors.light)), background);
    const double dark = ContrastRatio(RelativeLuminance(ToFColor(colors.dark)), background);
    return dark > light ? colors.dark : colors.light;
}

}  // namespace lumetra::layers
