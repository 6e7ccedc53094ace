#pragma once
// The choices an anchored watermark may leave to each photo: the quietest of its allowed anchors, and the
// light or dark variant of its colour that stands out more from what lies beneath. The text and image
// layers call these while drawing, so the preview, the desktop batch and `lumetra run` decide alike.

#include "core/imaging/bitmap.h"
#include "core/layers/anchored_placement.h"

namespace lumetra::layers {

// The box the watermark gets at the anchor this photo calls for: the placement's own anchor, or with
// automatic anchors the allowed one whose area under a width × height box holds the least detail (ties go
// by AnchorPreferenceOrder). `picture` is the photo before the watermark is drawn.
struct AnchorChoice {
    Anchor anchor = Anchor::kBottomRight;
    PlacedBox box;
};
AnchorChoice ChooseAnchor(const Bitmap& picture, const AnchoredPlacement& placement, int width, int height);

// The variant with the higher WCAG contrast against the mean luminance of the area; the light one on a tie.
// So whenever either variant reaches a contrast of 3:1, the chosen one does.
Color ChooseColor(const Bitmap& picture, const AutoColor& colors, int x, int y, int width, int height);

// The luminance of the background at which both variants contrast equally: darker areas take the light
// variant, lighter ones the dark (documented threshold; 0.179 for white and black).
double ColorThreshold(const AutoColor& colors);

}  // namespace lumetra::layers
