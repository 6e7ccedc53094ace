#pragma once
// Dragging an anchored watermark on the preview: where its centre stands (the point the canvas drags) and
// the margin a dropped centre gives. The anchor stays; only the margin follows the pointer.

#include "core/layers/anchored_placement.h"

namespace lumetra::editor {

struct CentreFraction {
    double x = 0.5;  // of the picture's width
    double y = 0.5;  // of its height
};

// The centre of a box_w × box_h box placed by `placement` on a W × H picture, as fractions.
CentreFraction AnchoredCentre(const layers::AnchoredPlacement& placement, int W, int H, int box_w, int box_h);

// The margin, in percent of the shorter side, that puts the box's centre nearest `centre`: measured from
// the anchored edges (the mean of the two for a corner), within 0 … kMaxAnchoredMargin. The centre anchor
// has no margin to drag and keeps `placement`'s.
double MarginFromCentre(const layers::AnchoredPlacement& placement, int W, int H, int box_w, int box_h,
                        CentreFraction centre);

}  // namespace lumetra::editor

#include "core/editor/position_presets.h"

namespace lumetra::editor {

// The nine position buttons name the anchors when a layer is anchored.
layers::Anchor AnchorOfPreset(PositionPreset preset);
PositionPreset PresetOfAnchor(layers::Anchor anchor);

}  // namespace lumetra::editor
