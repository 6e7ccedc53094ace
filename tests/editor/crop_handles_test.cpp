#include "core/editor/crop_handles.h"
#include "core/editor/crop_panel.h"

#include <gtest/gtest.h>

namespace lumetra::editor {
namespace {

TEST(CropHandles, ToleranceFollowsThePhotoSize) {
    EXPECT_EQ(HandleTolerance(1024, 10), 16);
    EXPECT_EQ(HandleTolerance(10, 768), 16);
    EXPECT_EQ(HandleTolerance(1023, 767), 8);
}

TEST(CropHandles, ZonesCornersWinOverEdges) {
    const CropBox box{100, 100, 300, 200};
    struct Case {
        double x, y;
        CropZone want;
    };
    const Case cases[] = {
        {100, 100, CropZone::kTopLeft},     {107, 107, CropZone::kTopLeft},  // corner within s = 8
        {300, 100, CropZone::kTopRight},    {295, 205, CropZone::kBottomRight},
        {93, 200, CropZone::kBottomLeft},   {100, 107.5, CropZone::kTopLeft},  // corner before the left edge
        {100, 150, CropZone::kLeft},        {307, 150, CropZone::kRight},
        {200, 93, CropZone::kTop},          {200, 207, CropZone::kBottom},
        {108, 150, CropZone::kNone},        {200, 150, CropZone::kNone},
        {100, 108, CropZone::kNone},        // neither the corner's reach nor past it on the edge
    };
    for (const Case& c : cases) EXPECT_EQ(HandleAt(box, c.x, c.y, 8), c.want) << c.x << "," << c.y;
    EXPECT_EQ(HandleAt(box, 115, 150, 16), CropZone::kLeft);

    EXPECT_TRUE(InMoveZone(box, 106, 106));
    EXPECT_FALSE(InMoveZone(box, 105, 150));  // within 5 of the left edge
    EXPECT_FALSE(InMoveZone(box, 200, 196));
}

TEST(CropHandles, HandlesMoveOnlyTheirEdges) {
    const CropBox box{10, 20, 80, 90};
    EXPECT_EQ(DragHandle(box, CropZone::kTopLeft, 1.5, -2.25), (CropBox{11.5, 17.75, 80, 90}));
    EXPECT_EQ(DragHandle(box, CropZone::kRight, 3, 99), (CropBox{10, 20, 83, 90}));
    EXPECT_EQ(DragHandle(box, CropZone::kBottom, 99, -4), (CropBox{10, 20, 80, 86}));
    EXPECT_EQ(DragHandlePixels(box, CropZone::kBottomLeft, 2.5, 0.5), (CropBox{12, 20, 80, 90}));
    EXPECT_EQ(DragHandle(box, CropZone::kNone, 5, 5), box);
}

TEST(CropHandles, PercentBoxKeepsItsWidthAgainstTheBorders) {
    const struct {
        double lo, hi, d, want_lo, want_hi;
    } cases[] = {
        {20, 90, 15, 30, 100},  // the right edge stops at 100, the left moves by what was left
        {20, 90, 5, 25, 95},
        {20, 90, -20, 0, 70},
        {20, 90, -25, 0, 70},   // past 0: the box moves to the border
        {0, 50, 0, 0, 50},
    };
    for (const auto& c : cases) {
        double lo = c.lo, hi = c.hi;
        MovePercentPair(lo, hi, c.d);
        EXPECT_DOUBLE_EQ(lo, c.want_lo) << c.d;
        EXPECT_DOUBLE_EQ(hi, c.want_hi) << c.d;
    }
    EXPECT_EQ(MovePercentBox({20, 20, 80, 80}, 30, -30), (CropBox{40, 0, 100, 60}));
}

TEST(CropHandles, PixelBoxMovesStepByStepInsideThePhoto) {
    const CropBox box{10, 10, 50, 40};
    const PixelMove inside = MovePixelBox(box, 4.6, -2.4, 100, 80);
    EXPECT_TRUE(inside.complete);
    EXPECT_EQ(inside.box, (CropBox{15, 8, 55, 38}));
    // The right edge would leave the photo: nothing moves.
    const PixelMove right = MovePixelBox(box, 50, 0, 100, 80);
    EXPECT_FALSE(right.complete);
    EXPECT_EQ(right.box, box);
    // Horizontal fine, vertical refused: the horizontal move stays.
    const PixelMove down = MovePixelBox(box, 2, 45, 100, 80);
    EXPECT_FALSE(down.complete);
    EXPECT_EQ(down.box, (CropBox{12, 10, 52, 40}));
}

}  // namespace
}  // namespace lumetra::editor

namespace lumetra::editor {
namespace {

// The frame the canvas draws: percentages of the composed picture and pixel edges scaled to a reduced
// preview, both rounded half to even like every rounding of the engine.
TEST(CropFrame, OnTheComposedPicture) {
    const CropPercent percent{20, 20, 80, 80};
    const CropPixels pixels{3, 4, 5, 7};
    EXPECT_EQ(CropFrameOnComposed(true, percent, pixels, 333, 200, 0.5, 0.5), (CropBox{67, 40, 266, 160}));
    EXPECT_EQ(CropFrameOnComposed(false, percent, pixels, 333, 200, 0.5, 0.5), (CropBox{2, 2, 2, 4}));
    EXPECT_EQ(CropFrameOnComposed(false, percent, pixels, 333, 200, 1.0, 1.0), (CropBox{3, 4, 5, 7}));
    // The handles work on unrounded edges.
    EXPECT_EQ(CropBoxForHandles(true, percent, pixels, 333, 200), (CropBox{66.6, 40, 266.4, 160}));
}

// A drag in composed pixels changes the panel's edges in their own units, or nothing.
TEST(CropFrame, DraggedEdges) {
    const CropPercent percent{20, 20, 80, 80};
    // 10 composed pixels of 200 are 5 %; the whole box moves, and stops at the edge.
    EXPECT_EQ(DraggedPercentCrop(percent, true, CropZone::kNone, 10, 0, 200, 100), (CropPercent{25, 20, 85, 80}));
    EXPECT_EQ(DraggedPercentCrop(percent, true, CropZone::kNone, 100, 0, 200, 100), (CropPercent{40, 20, 100, 80}));
    EXPECT_EQ(DraggedPercentCrop(percent, false, CropZone::kLeft, -20, 0, 200, 100), (CropPercent{10, 20, 80, 80}));
    EXPECT_FALSE(DraggedPercentCrop(percent, true, CropZone::kNone, 0, 0, 200, 100));

    // On a preview at half size, 3 composed pixels are 6 photo pixels.
    const CropPixels pixels{100, 100, 300, 200};
    EXPECT_EQ(DraggedPixelCrop(pixels, false, CropZone::kRight, 3, 0, 400, 300, 0.5, 0.5),
              (CropPixels{100, 100, 306, 200}));
    EXPECT_EQ(DraggedPixelCrop(pixels, true, CropZone::kNone, 0, 5, 400, 300, 0.5, 0.5),
              (CropPixels{100, 110, 300, 210}));
    EXPECT_FALSE(DraggedPixelCrop(pixels, false, CropZone::kNone, 3, 3, 400, 300, 0.5, 0.5));
}

}  // namespace
}  // namespace lumetra::editor
