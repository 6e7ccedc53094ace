#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/layers/crop_layer.h"
#include "core/editor/crop_panel.h"
#include "layer_fixtures.h"

namespace lumetra::layers {
namespace {

using namespace test;
using namespace lumetra::editor;  // the crop and resize panels' arithmetic

// The crop cuts only when composing for output; the editor draws a frame instead.
Bitmap Crop(const CropLayer& layer, Bitmap& image, double pws = 1.0, bool output = true) {
    RenderContext ctx;
    ctx.BatchRunning = output;
    return layer.Draw(std::move(image), {pws, pws}, ctx).image;
}

TEST(CropLayer, PercentagesCutDuringABatchRunOnly) {
    const Bitmap src = Gradient(1000, 500);
    CropLayer layer(0, 0, 0, 0, 20, 20, 80, 80);
    layer.Crop_layer.Mode_Bfb = true;
    Bitmap image = Bitmap::CreateCopy(src);
    Bitmap out = Crop(layer, image, 1.0, false);
    EXPECT_TRUE(SameBytes(out, src));  // the editor shows a frame instead

    image = Bitmap::CreateCopy(src);
    out = Crop(layer, image);
    // 20 … 80 % of 1000 × 500: columns 200 … 799 and rows 100 … 399.
    ASSERT_EQ(out.Width, 600);
    ASSERT_EQ(out.Height, 300);
    EXPECT_TRUE(Same(out.at(0, 0), src.at(200, 100)));
    EXPECT_TRUE(Same(out.at(599, 299), src.at(799, 399)));
    // 20 … 70 % vertically gives the 250 rows from row 100.
    layer.Crop_layer.rect_y1 = 70;
    image = Bitmap::CreateCopy(src);
    out = Crop(layer, image);
    EXPECT_EQ(out.Height, 250);
    EXPECT_TRUE(Same(out.at(599, 249), src.at(799, 349)));
}

TEST(CropLayer, PixelEdgesFollowThePreviewScaleAndOddEdgesAreSound) {
    const Bitmap src = Gradient(200, 100);
    CropLayer layer(20, 10, 120, 60, 0, 0, 0, 0);
    Bitmap image = Bitmap::CreateCopy(src);
    Bitmap out = Crop(layer, image, 0.5);  // a preview at half size
    ASSERT_EQ(out.Width, 50);
    ASSERT_EQ(out.Height, 25);
    EXPECT_TRUE(Same(out.at(0, 0), src.at(10, 5)));

    // Edges given the wrong way round mean the same rectangle; edges past the picture are clipped.
    CropLayer swapped(120, 60, 20, 10, 0, 0, 0, 0);
    image = Bitmap::CreateCopy(src);
    out = Crop(swapped, image);
    ASSERT_EQ(out.Width, 100);
    EXPECT_TRUE(Same(out.at(0, 0), src.at(20, 10)));
    CropLayer wide(150, 0, 5000, 4000, 0, 0, 0, 0);
    image = Bitmap::CreateCopy(src);
    out = Crop(wide, image);
    EXPECT_EQ(out.Width, 50);
    EXPECT_EQ(out.Height, 100);

    // Nothing of the picture inside the crop: an error for this photo, not an empty file.
    CropLayer outside(300, 0, 400, 50, 0, 0, 0, 0);
    image = Bitmap::CreateCopy(src);
    EXPECT_THROW(Crop(outside, image), Error);
}

TEST(CropPanel, EdgesStayOrderedAndBadEntriesAreAnswered) {
    struct Case {
        const char* what;
        CropEdge edge;
        const char* text;
        bool accepted;
        CropPercent expected;
    };
    const Case cases[] = {
        {"left past right", CropEdge::Left, "90", true, {80, 20, 80, 80}},
        {"left at 0", CropEdge::Left, "0", true, {0.0001, 20, 80, 80}},
        {"left not a number", CropEdge::Left, "abc", false, {1, 20, 80, 80}},
        {"left -1", CropEdge::Left, "-1", false, {1, 20, 80, 80}},
        {"decimal top", CropEdge::Top, " 12.5 ", true, {20, 12.5, 80, 80}},
        {"right over 100", CropEdge::Right, "130", true, {20, 20, 100, 80}},
        {"right below left", CropEdge::Right, "10", true, {20, 20, 20, 80}},
        {"bottom not a number", CropEdge::Bottom, "1,5", false, {20, 20, 80, 100}},
        {"infinity is no number", CropEdge::Bottom, "inf", false, {20, 20, 80, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CropPercent crop;
        EXPECT_EQ(EditCropPercent(crop, c.edge, c.text, false, 400, 300), c.accepted);
        EXPECT_EQ(crop, c.expected);
    }
}

TEST(CropPanel, LockKeepsTheCanvasProportion) {
    // 400 × 300 canvas; left 10 → the crop is 280 wide, so 210 high from its top at 60.
    CropPercent crop;
    EditCropPercent(crop, CropEdge::Left, "10", true, 400, 300);
    EXPECT_DOUBLE_EQ(crop.left, 10);
    EXPECT_DOUBLE_EQ(crop.bottom, (60.0 + 210) / 300 * 100);
    // Too tall to fit below the top: it ends at the old bottom; taller than that too: it fills from the top.
    crop = {0.0001, 200.0 / 3, 50, 95};
    EditCropPercent(crop, CropEdge::Left, "0", true, 400, 300);
    EXPECT_DOUBLE_EQ(crop.top, 45);
    EXPECT_DOUBLE_EQ(crop.bottom, 95);
    crop = {0.0001, 50, 100, 90};
    EditCropPercent(crop, CropEdge::Left, "0", true, 400, 300);
    EXPECT_DOUBLE_EQ(crop.top, 0.0001);  // the top "0" written by the follow is kept just inside
    EXPECT_DOUBLE_EQ(crop.bottom, 100);
    // Vertical edits move the horizontal edges.
    crop = {20, 20, 80, 80};
    EditCropPercent(crop, CropEdge::Bottom, "50", true, 400, 300);
    EXPECT_DOUBLE_EQ(crop.right, (80.0 + 120) / 400 * 100);
}

TEST(CropPanel, PixelFieldsReadOutsResetAndTheLayerMade) {
    CropPixels px{10, 10, 100, 100};
    EXPECT_FALSE(EditCropPixels(px, CropEdge::Right, "12.5", false, 400, 300));
    EXPECT_EQ(px.right, 100);  // the last good value stays
    EXPECT_TRUE(EditCropPixels(px, CropEdge::Left, "150", false, 400, 300));
    EXPECT_EQ(px.left, 100);
    EXPECT_TRUE(EditCropPixels(px, CropEdge::Right, "300", true, 400, 300));
    EXPECT_EQ(px.bottom, 10 + 150);  // 200 wide at 4 : 3

    EXPECT_EQ(CropSizeReadout(400, 300), "[Size:400*300]   Proportion 1:0.75");
    EXPECT_EQ(CropSizeReadout(300, 100), "[Size:300*100]   Proportion 1:0.333");
    EXPECT_EQ(CropSizeReadout(5, 5), "[Size:5*5]   Proportion 1:1");

    const CropReset r = CropPanelReset(805, 600);
    EXPECT_EQ(r.percent, (CropPercent{10, 10, 90, 90}));
    EXPECT_EQ(r.pixels, (CropPixels{80, 60, 724, 540}));  // Round(80.5) = 80, Round(724.5) = 724

    const CropArea a = CropPreviewArea({20, 20, 80, 80}, 1000, 500);
    EXPECT_EQ(a.x, 200);
    EXPECT_EQ(a.y, 100);
    EXPECT_EQ(a.width, 600);
    EXPECT_EQ(a.height, 300);

    auto layer = MakeCropLayer({1, 2, 3, 4}, {5, 6, 7, 8}, true, true);
    EXPECT_TRUE(layer->Crop_layer.Mode_Bfb);
    EXPECT_FALSE(layer->Crop_layer.Mode_pels);
    EXPECT_TRUE(layer->Crop_layer.lock);
    EXPECT_EQ(layer->Crop_layer.trim_y1_old, 4);
    EXPECT_EQ(layer->Crop_layer.rect_x, 5);
}

TEST(CropPanel, EdgesSetTogetherNeverRunIntoEachOther) {
    // A 20 … 30 box moved 15 to the right: the right edge goes first, or the left would stop at the old right.
    CropPercent crop{20, 20, 30, 80};
    SetCropPercent(crop, {35, 20, 45, 80}, false, 400, 300);
    EXPECT_EQ(crop, (CropPercent{35, 20, 45, 80}));
    SetCropPercent(crop, {5, 60, 15, 70}, false, 400, 300);  // back left and down
    EXPECT_EQ(crop, (CropPercent{5, 60, 15, 70}));
    // Edges still obey their fields: past 100 and below 0.
    SetCropPercent(crop, {-5, 60, 120, 70}, false, 400, 300);
    EXPECT_EQ(crop, (CropPercent{0.0001, 60, 100, 70}));
    // With the lock a handle drag on the left edge makes the bottom follow (400 × 300: 280 wide → 210 high).
    crop = {20, 20, 80, 80};
    SetCropPercent(crop, {10, 20, 80, 80}, true, 400, 300);
    EXPECT_DOUBLE_EQ(crop.bottom, (60.0 + 210) / 300 * 100);

    CropPixels px{100, 100, 200, 200};
    SetCropPixels(px, {250, 100, 350, 200}, false, 4000, 3000);
    EXPECT_EQ(px, (CropPixels{250, 100, 350, 200}));
    SetCropPixels(px, {250, 100, 650, 200}, true, 4000, 3000);  // 400 wide at 4 : 3 → 300 high
    EXPECT_EQ(px, (CropPixels{250, 100, 650, 400}));
}

}  // namespace
}  // namespace lumetra::layers
