/*
 * Converts between an anchored placement's margin and the box centre that the canvas drags, and
 * maps the nine position buttons to anchors. AnchoredCentre runs the layer placement forward to
 * find the centre. MarginFromCentre goes backwards from a dropped centre to a margin, using only
 * the anchored edges.
 */
#include "core/editor/anchored_drag.h"

#include <algorithm>

namespace lumetra::editor {

CentreFraction AnchoredCentre(const layers::AnchoredPlacement& placement, int W, int H, int box_w, int box_h) {
    // An empty picture yields CentreFraction's default, the middle (0.5, 0.5).
    if (W <= 0 || H <= 0) return {};
    const int margin = layers::ShortSideShare(placement.margin_percent, W, H);
    const layers::PlacedBox box = layers::PlaceAnchored(placement.anchor, margin, W, H, box_w, box_h);
    return {(box.x + box.width / 2.0) / W, (box.y + box.height / 2.0) / H};
}

double MarginFromCentre(const layers::AnchoredPlacement& placement, int W, int H, int box_w, int box_h,
                        CentreFraction centre) {
    const int shorter = std::min(W, H);
    if (shorter <= 0) return placement.margin_percent;
    // The anchor's value is read as a row-major 3 × 3 grid position; column 0 or 2 means the left
    // or right edge is anchored, and row 0 or 2 means the top or bottom.
    const int index = static_cast<int>(placement.anchor);
    const int column = index % 3, row = index / 3;
    double sum = 0;
    int axes = 0;
    const double cx = centre.x * W, cy = centre.y * H;
    // Each anchored edge contributes the gap between the box side and that picture edge; with W =
    // 1000, centre.x = 0.1 and box_w = 100, cx = 100 and the gap is 50.
    if (column == 0) sum += cx - box_w / 2.0, ++axes;
    if (column == 2) sum += W - (cx + box_w / 2.0), ++axes;
    if (row == 0) sum += cy - box_h / 2.0, ++axes;
    if (row == 2) sum += H - (cy + box_h / 2.0), ++axes;
    if (axes == 0) return placement.margin_percent;
    // The gaps are averaged over the anchored axes and given as a percentage of the shorter side;
    // one gap of 50 on an 800-pixel shorter side gives 6.25.
    const double percent = sum / axes / shorter * 100.0;
    return std::clamp(percent, 0.0, layers::kMaxAnchoredMargin);
}

}  // namespace lumetra::editor

namespace lumetra::editor {

layers::Anchor AnchorOfPreset(PositionPreset preset) {
    using layers::Anchor;
    switch (preset) {
        case PositionPreset::kTopLeft: return Anchor::kTopLeft;
        case PositionPreset::kTop: return Anchor::kTop;
        case PositionPreset::kTopRight: return Anchor::kTopRight;
        case PositionPreset::kLeft: return Anchor::kLeft;
        case PositionPreset::kRight: return Anchor::kRight;
        case PositionPreset::kBottomLeft: return Anchor::kBottomLeft;
        case PositionPreset::kBottom: return Anchor::kBottom;
        case PositionPreset::kBottomRight: return Anchor::kBottomRight;
        case PositionPreset::kCenter:
        case PositionPreset::kNone: break;
    }
    return Anchor::kCentre;
}

PositionPreset PresetOfAnchor(layers::Anchor anchor) {
    // Tries preset values 0 to 8 in order and returns the first one that maps to the anchor; any
    // anchor that no tried value maps to falls back to kCenter.
    for (int p = 0; p <= 8; ++p) {
        if (AnchorOfPreset(PositionPreset(p)) == anchor) return PositionPreset(p);
    }
    return PositionPreset::kCenter;
}

}  // namespace lumetra::editor
