#include <gtest/gtest.h>

#include <cmath>

#include "core/editor/panel_numbers.h"
#include "core/editor/crop_panel.h"

namespace lumetra::editor {
namespace {

// Every panel's opacity box and slider agree: one rounding (half to even) for all of them.
TEST(PanelNumbers, OpacityPercentAndSlider) {
    struct Case {
        int percent, opacity;
    };
    const Case cases[] = {
        {0, 0}, {10, 26}, {30, 76}, {50, 127}, {70, 178}, {90, 229}, {100, 255},
        {-5, 0}, {140, 255},  // out of range stays within the slider
    };
    for (const Case& c : cases) EXPECT_EQ(OpacityFromPercent(c.percent), c.opacity) << c.percent;
    for (int percent = 0; percent <= 100; ++percent)
        EXPECT_EQ(PercentFromOpacity(OpacityFromPercent(percent)), percent) << percent;
    EXPECT_EQ(PercentFromOpacity(128), 50);
    EXPECT_EQ(PercentFromOpacity(255), 100);
}

TEST(PanelNumbers, PositionAndScaleFields) {
    struct Position {
        double fraction;
        int percent;
    };
    for (const Position& c : {Position{0.0, 0}, Position{0.5, 50}, Position{-0.1, -10}, Position{1.1, 110},
                              Position{0.125, 12}, Position{0.135, 14}})
        EXPECT_EQ(PositionPercent(c.fraction), c.percent) << c.fraction;
    EXPECT_DOUBLE_EQ(PositionFraction(37), 0.37);

    struct Scale {
        int slider;
        const char* shown;
    };
    for (const Scale& c : {Scale{100, "1"}, Scale{50, "0.5"}, Scale{125, "1.25"}, Scale{7, "0.07"}, Scale{300, "3"}})
        EXPECT_EQ(ScaleReadout(c.slider), c.shown) << c.slider;
    EXPECT_EQ(ScaleSliderValue(1.25), 125);
    EXPECT_EQ(ScaleSliderValue(0.3), 30);
    EXPECT_EQ(ScaleSliderValue(std::nan("")), 100);
    EXPECT_EQ(ScaleSliderValue(1e300), ScaleSliderValue(1e7));
}

TEST(PanelNumbers, LogoRatiosAndItsSizeOnThePhoto) {
    // A 240 × 120 logo at 100 % on a 1600 × 1200 photo previewed at 800 × 600: 120 preview pixels wide.
    const LogoRatios r = LogoAutoSizeRatios(240, 120, 100, 100, 1600, 1200, 800, 600);
    EXPECT_DOUBLE_EQ(r.x, 120.0 / 800);
    EXPECT_DOUBLE_EQ(r.y, 0.5);
    EXPECT_DOUBLE_EQ(LogoAutoSizeRatios(0, 120, 100, 100, 1600, 1200, 800, 600).x, 0);

    // "Size on this photo": the preview measurement in the photo's pixels, not the preview's (a logo about
    // 240 pixels wide on a 1704-pixel photo was shown as 33 wide).
    struct Case {
        layers::BoxSize on_preview;
        int preview_w, preview_h, photo_w, photo_h;
        layers::BoxSize want;
    };
    const Case cases[] = {
        {{113, 57}, 800, 600, 1704, 1278, {241, 121}},
        {{120, 60}, 800, 600, 1600, 1200, {240, 120}},
        {{240, 120}, 640, 480, 640, 480, {240, 120}},  // not reduced
        {{50, 20}, 0, 0, 0, 0, {50, 20}},              // no photo yet
    };
    for (const Case& c : cases) {
        const layers::BoxSize got = SizeOnPhoto(c.on_preview, c.preview_w, c.preview_h, c.photo_w, c.photo_h);
        EXPECT_EQ(got.width, c.want.width) << c.photo_w;
        EXPECT_EQ(got.height, c.want.height) << c.photo_w;
    }
    const layers::PreviewScales s = PreviewScalesOf(1600, 1200, 800, 600);
    EXPECT_DOUBLE_EQ(s.x, 0.5);
    EXPECT_DOUBLE_EQ(PreviewScalesOf(0, 0, 800, 600).y, 1.0);
}

TEST(PanelNumbers, CropPixelEdgesOnThePreview) {
    const editor::CropArea a = editor::CropPixelPreviewArea({200, 100, 1000, 700}, 1600, 1200, 800, 600);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 50);
    EXPECT_EQ(a.width, 400);
    EXPECT_EQ(a.height, 300);
    // Edges given the wrong way round still make a box.
    const editor::CropArea b = editor::CropPixelPreviewArea({1000, 700, 200, 100}, 1600, 1200, 800, 600);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.width, 400);
    EXPECT_EQ(b.height, 300);
}

}  // namespace
}  // namespace lumetra::editor
