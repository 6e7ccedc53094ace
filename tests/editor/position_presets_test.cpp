/*
 * Checks how the nine position buttons turn a picture size and a measured box into a centre
 * position, given as fractions of the picture. It also checks the limits the position fields keep.
 * ApplyPreset places image and text layers by their measured boxes, and kNone returns the current
 * position unchanged. Text layers need a RenderContext with fonts so their box can be measured.
 */
#include "core/editor/position_presets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/text/font_library.h"

namespace lumetra::editor {
namespace {

TEST(PositionPresets, NineButtonsAgainstEdgesAndCorners) {
    // A 100 × 40 box on a 400 × 200 picture.
    const struct {
        PositionPreset preset;
        double x, y;
    } cases[] = {
        {PositionPreset::kCenter, 0.5, 0.5},      {PositionPreset::kTop, 0.5, 0.1},
        {PositionPreset::kTopRight, 0.875, 0.1},  {PositionPreset::kRight, 0.875, 0.5},
        {PositionPreset::kBottomRight, 0.875, 0.9}, {PositionPreset::kBottom, 0.5, 0.9},
        {PositionPreset::kBottomLeft, 0.125, 0.9}, {PositionPreset::kLeft, 0.125, 0.5},
        {PositionPreset::kTopLeft, 0.125, 0.1},   {PositionPreset::kNone, 0.3, 0.7},
    };
    for (const auto& c : cases) {
        // Edge presets put the box's centre half a box in from the edge: 50 / 400 = 0.125 and 20 /
        // 200 = 0.1. The far sides use 1 minus these.
        const Position p = PresetPosition(c.preset, 400, 200, 100, 40, {0.3, 0.7});
        EXPECT_DOUBLE_EQ(p.x, c.x) << int(c.preset);
        EXPECT_DOUBLE_EQ(p.y, c.y) << int(c.preset);
    }
    // An odd box measures to the half pixel.
    EXPECT_DOUBLE_EQ(PresetPosition(PositionPreset::kLeft, 400, 200, 101, 41, {}).x, 50.5 / 400);
    // No picture yet: the coordinates that need its size keep their values.
    const Position none = PresetPosition(PositionPreset::kBottomRight, 0, 200, 100, 40, {0.3, 0.7});
    // With width 0, x keeps 0.3, while y, whose height is known, still moves to 0.9.
    EXPECT_DOUBLE_EQ(none.x, 0.3);
    EXPECT_DOUBLE_EQ(none.y, 0.9);
}

TEST(PositionPresets, FieldLimits) {
    // Text positions stay within −0.5 … 1.5 and image positions within −0.1 … 1.1. A NaN image
    // position falls to the lower limit.
    EXPECT_EQ(ClampTextPosition(-0.7), -0.5);
    EXPECT_EQ(ClampTextPosition(1.6), 1.5);
    EXPECT_EQ(ClampTextPosition(0.25), 0.25);
    EXPECT_EQ(ClampImagePosition(-0.5), -0.1);
    EXPECT_EQ(ClampImagePosition(1.2), 1.1);
    EXPECT_EQ(ClampImagePosition(NAN), -0.1);
}

TEST(PositionPresets, LayersArePlacedByTheirMeasuredBox) {
    // A 20 × 10 logo at 100 % and preview scale 0.5 measures 10 × 5 on a 200 × 100 picture.
    layers::ImageLayer logo(Bitmap(20, 10), Bitmap(20, 10));
    logo.image_layer.width_scale = logo.image_layer.height_scale = 100;
    EXPECT_TRUE(ApplyPreset(logo, PositionPreset::kBottomRight, 200, 100, {0.5, 0.5}));
    // Bottom right of the 10 × 5 box is (200 − 5) / 200 and (100 − 2.5) / 100.
    EXPECT_DOUBLE_EQ(logo.image_layer.X, 195.0 / 200);
    EXPECT_DOUBLE_EQ(logo.image_layer.Y, 97.5 / 100);
    // kNone returns false and leaves the layer's position as it was.
    EXPECT_FALSE(ApplyPreset(logo, PositionPreset::kNone, 200, 100, {}));
    EXPECT_DOUBLE_EQ(logo.image_layer.X, 195.0 / 200);

    text::FontLibrary fonts;
    layers::RenderContext ctx;
    ctx.fonts = &fonts;
    layers::TMyTEXT_LAYER t;
    t.FontHeight = 30;
    t.line_number = 30;
    layers::TextLayer text({"Corner"}, t);
    text.Fontname = "DejaVu Sans";
    const layers::BoxSize box = text.MeasureBox(400, 200, {}, ctx);
    ASSERT_TRUE(ApplyPreset(text, PositionPreset::kTopLeft, 400, 200, {}, ctx));
    EXPECT_DOUBLE_EQ(text.text_layer.X, box.width / 2.0 / 400);
    EXPECT_DOUBLE_EQ(text.text_layer.Y, box.height / 2.0 / 200);
}

}  // namespace
}  // namespace lumetra::editor
