#include <gtest/gtest.h>

#include "core/editor/anchored_drag.h"

namespace lumetra::editor {
namespace {

using layers::Anchor;
using layers::AnchoredPlacement;

TEST(AnchoredDrag, TheCentreRoundTripsThroughTheMargin) {
    // A 100 × 40 box on 1000 × 500, margin 4 % of 500 = 20 pixels.
    for (const Anchor anchor : {Anchor::kBottomRight, Anchor::kTopLeft, Anchor::kTop, Anchor::kLeft}) {
        const AnchoredPlacement p{anchor, 4.0, 5.0};
        const CentreFraction c = AnchoredCentre(p, 1000, 500, 100, 40);
        EXPECT_NEAR(MarginFromCentre(p, 1000, 500, 100, 40, c), 4.0, 0.2) << int(anchor);
    }
    const AnchoredPlacement corner{Anchor::kBottomRight, 4.0, 5.0};
    const CentreFraction c = AnchoredCentre(corner, 1000, 500, 100, 40);
    EXPECT_DOUBLE_EQ(c.x, (1000 - 20 - 50) / 1000.0);
    EXPECT_DOUBLE_EQ(c.y, (500 - 20 - 20) / 500.0);
    // Dragged 30 pixels further in on both axes: the margin grows by 30 pixels = 6 %.
    EXPECT_NEAR(MarginFromCentre(corner, 1000, 500, 100, 40, {c.x - 0.03, c.y - 0.06}), 10.0, 1e-9);
    // Past the edge or far inside: held within 0 … 50 %.
    EXPECT_EQ(MarginFromCentre(corner, 1000, 500, 100, 40, {1.0, 1.0}), 0.0);
    EXPECT_EQ(MarginFromCentre(corner, 1000, 500, 100, 40, {0.0, 0.0}), 50.0);
    // The centre anchor has no margin to drag.
    EXPECT_EQ(MarginFromCentre({Anchor::kCentre, 7.0, 5.0}, 1000, 500, 100, 40, {0.1, 0.1}), 7.0);
}

}  // namespace
}  // namespace lumetra::editor
