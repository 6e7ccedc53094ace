/*
 * Checks the layer list's row helpers: which zone of a row a point falls in, where the caption
 * ends, what caption each layer kind shows, and how NewTextLayer builds a text layer with or
 * without a panel layer to copy. Each caption check fills one RowCaptionContext with the preview
 * size, preview scales and photo size. All layers in that test share it.
 */
#include "core/editor/layer_rows.h"

#include <gtest/gtest.h>

#include "core/editor/new_text_layer.h"
#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/name_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"

namespace lumetra::editor {
namespace {

// Each bound is checked one pixel inside and one pixel outside its zone. Moving any bound by a
// single pixel fails a case.
TEST(LayerRows, ZonesAtTheirEdges) {
    // The eye's zone is 9 … 44 × 4 … 39; the delete mark of a 300-pixel row lies at 274 … 288 × 15 … 29 and its
    // zone reaches 271 … 290 × 12 … 31.
    struct Case {
        int x, y, width;
        RowZone want;
    };
    const Case cases[] = {
        {9, 4, 300, RowZone::kEye},       {44, 39, 300, RowZone::kEye},     {8, 20, 300, RowZone::kNone},
        {45, 20, 300, RowZone::kNone},    {20, 3, 300, RowZone::kNone},     {20, 40, 300, RowZone::kNone},
        {271, 12, 300, RowZone::kDelete}, {290, 31, 300, RowZone::kDelete}, {281, 22, 300, RowZone::kDelete},
        {270, 20, 300, RowZone::kNone},   {291, 20, 300, RowZone::kNone},   {281, 11, 300, RowZone::kNone},
        {281, 32, 300, RowZone::kNone},   {150, 20, 300, RowZone::kNone},   {20, 44, 300, RowZone::kNone},
        // The mark follows the row's right end, and never lands on the eye of a very narrow row.
        {581, 22, 600, RowZone::kDelete}, {281, 22, 600, RowZone::kNone},   {30, 20, 50, RowZone::kEye},
    };
    // At width 600 the delete zone moves right by 300, to 571 … 590, so 581 hits it and 281 no
    // longer does. At width 50 the same offset would put the zone at 21 … 40, over the eye, yet
    // (30, 20) still reads as the eye.
    for (const Case& c : cases) EXPECT_EQ(LayerRowZoneAt(c.x, c.y, c.width), c.want) << c.x << "," << c.y << " in " << c.width;
    // The caption ends before the mark.
    EXPECT_LT(CaptionRight(300), DeleteMarkX(300) - 3);
}

TEST(LayerRows, CaptionsByKind) {
    RowCaptionContext c;
    c.composed_width = 800;
    c.composed_height = 600;
    c.preview_scale_x = 0.2;
    c.preview_scale_y = 0.2;
    c.photo_width = 4000;
    c.photo_height = 3000;

    layers::TextLayer text({"First line\r\nhidden", "second"}, {});
    EXPECT_EQ(LayerRowCaption(text, c), "First line");

    layers::FrameLayer frame({}, {}, -1, 0);
    frame.Frame_layer.Texture = true;
    frame.Frame_layer.Outline = true;
    EXPECT_EQ(LayerRowCaption(frame, c), "Texture Outer Line");

    // Percent mode: the edges on the 800 × 600 preview, back in photo pixels.
    layers::CropLayer crop(10, 20, 110, 70, 20, 20, 80, 80);
    crop.Crop_layer.Mode_Bfb = true;
    // The caption is the photo size, an arrow, a line break and the size kept. Here 2400 × 1800 is
    // 60 % of each side of 4000 × 3000.
    EXPECT_EQ(LayerRowCaption(crop, c), "4000x3000 -->\n2400x1800");
    crop.Crop_layer.Mode_Bfb = false;
    crop.Crop_layer.Mode_pels = true;
    crop.Crop_layer.trim_x_old = 110;
    crop.Crop_layer.trim_x1_old = 10;
    crop.Crop_layer.trim_y_old = 20;
    crop.Crop_layer.trim_y1_old = 70;
    // Pixel mode takes the size from the stored edges: 110 − 10 = 100 wide and 70 − 20 = 50 high.
    EXPECT_EQ(LayerRowCaption(crop, c), "4000x3000 -->\n100x50");

    layers::ResizeLayer resize;
    resize.Resize_layer = {.width = -1, .height = -1};  // percentages, which the plain layout does not keep
    EXPECT_EQ(LayerRowCaption(resize, c), "4000x3000 -->\n??? x ???");
    resize.Resize_layer = {.width = 1600, .height = 1200};
    EXPECT_EQ(LayerRowCaption(resize, c), "4000x3000 -->\n1600x1200");  // a record of the plain layout
    // Once panel_state is set, its picture size takes over from the 1600 × 1200 held in
    // Resize_layer.
    resize.panel_state = layers::ResizePanelState{.pic_width = 1024, .pic_height = 768};
    EXPECT_EQ(LayerRowCaption(resize, c), "4000x3000 -->\n1024x768");

    layers::RenameLayer name;
    EXPECT_EQ(LayerRowCaption(name, c), "Rename...");
}

TEST(NewTextLayer, TakesThePanelsFaceAndPlacesWithinTheRanges) {
    // Without a panel layer the new layer gets the stock text, font and placement. The last two
    // arguments move X: 0 here gives 0.01, and 59 below gives 0.60.
    auto plain = NewTextLayer(nullptr, 0, 200);
    EXPECT_EQ(plain->text, std::vector<std::string>{"New Text Layer"});
    EXPECT_EQ(plain->Fontname, "Arial");
    EXPECT_DOUBLE_EQ(plain->text_layer.X, 0.01);
    EXPECT_DOUBLE_EQ(plain->text_layer.Y, 0.70);
    EXPECT_EQ(plain->text_layer.opacity, 255);
    EXPECT_TRUE(plain->text_layer.isLeft);

    layers::TMyTEXT_LAYER p{};
    p.FontWidth = 40;
    p.FontHeight = 80;
    p.FontColor = 0x0000FF;
    p.isShadow = true;  // not taken: a new layer starts plain
    p.isTile = true;
    layers::TextLayer panel({"typed"}, p);
    panel.Fontname = "DejaVu Sans";
    auto from_panel = NewTextLayer(&panel, 59, 0);
    EXPECT_EQ(from_panel->Fontname, "DejaVu Sans");
    EXPECT_EQ(from_panel->text_layer.FontHeight, 80);
    EXPECT_EQ(from_panel->text_layer.FontColor, 0x0000FF);
    EXPECT_FALSE(from_panel->text_layer.isShadow);
    EXPECT_FALSE(from_panel->text_layer.isTile);
    EXPECT_DOUBLE_EQ(from_panel->text_layer.X, 0.60);
}

}  // namespace
}  // namespace lumetra::editor
