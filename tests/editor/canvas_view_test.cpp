#include "core/editor/canvas_view.h"

#include <gtest/gtest.h>

#include "core/editor/logo_preview_fit.h"

namespace lumetra::editor {
namespace {

TEST(CanvasFit, FitRectangleSplitsTheSparePixels) {
    struct Case {
        int cw, ch, W, H;
        IntRect want;
    };
    const Case cases[] = {
        {450, 337, 800, 600, {0, 0, 449, 337}},     // 449.33 wide: one spare pixel, left keeps 0
        {450, 337, 600, 800, {98, 0, 351, 337}},    // 252.75 wide: 197 spare, 98 left
        {450, 337, 1600, 400, {0, 112, 450, 224}},  // 112.5 high: halves to even on both sides
        {450, 337, 450, 337, {0, 0, 450, 337}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectangle(c.cw, c.ch, double(c.W) / c.H), c.want) << c.W << "x" << c.H;
    EXPECT_EQ(FitRectangle(450, 337, 0), IntRect{});
    EXPECT_EQ(LogoPreviewRect(270, 136, 100, 100), (IntRect{67, 0, 203, 136}));
    EXPECT_EQ(LogoPreviewRect(270, 136, 0, 100), IntRect{});
}

TEST(CanvasFit, ZoomReadsDisplayedPixelsPerComposedPixel) {
    struct Case {
        ViewMode mode;
        int W, H;  // the composition
        int zoom;
    };
    const Case cases[] = {
        {ViewMode::kFit, 300, 200, 100},      // small: true size, never enlarged
        {ViewMode::kFit, 900, 674, 50},       // fitted to half
        {ViewMode::kFit, 640, 480, 70},       // 449 of 640 pixels across
        {ViewMode::kTrueSize, 640, 480, 100},
        {ViewMode::kFit, 4000, 1000, 11},     // a panorama enlarged by a resize still fits: 450 of 4000
        {ViewMode::kTrueSize, 4000, 1000, 100},
        {ViewMode::kFit, 90000, 10, 1},       // never below one percent
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomPercent(LayOutCanvas(c.mode, 450, 337, c.W, c.H)), c.zoom) << c.W << "x" << c.H;
}

TEST(CanvasFit, SmallPicturesShowAtTrueSizeCentredAndLargeOnesScroll) {
    const CanvasLayout small = LayOutCanvas(ViewMode::kFit, 450, 337, 300, 200);
    EXPECT_EQ(small.mode, ViewMode::kTrueSize);
    EXPECT_EQ(small.picture, (IntRect{75, 68, 375, 268}));
    EXPECT_EQ(small.margin_right, 75);
    EXPECT_EQ(small.margin_bottom, 69);
    EXPECT_EQ(small.display_scale_x, 1.0);

    const CanvasLayout big = LayOutCanvas(ViewMode::kTrueSize, 450, 337, 800, 300);
    EXPECT_TRUE(big.scroll_x);
    EXPECT_FALSE(big.scroll_y);
    EXPECT_EQ(big.margin_top, 0);  // not centred where it fits once it is larger the other way

    const CanvasLayout fit = LayOutCanvas(ViewMode::kFit, 450, 337, 800, 600);
    EXPECT_EQ(fit.mode, ViewMode::kFit);
    EXPECT_DOUBLE_EQ(fit.display_scale_x, 449.0 / 800);
    EXPECT_DOUBLE_EQ(fit.display_scale_y, 337.0 / 600);
}

TEST(CanvasMapping, CanvasComposedAndPhotoPixels) {
    const CanvasLayout fit = LayOutCanvas(ViewMode::kFit, 450, 337, 600, 800);  // picture at x 98 … 351
    const PointD c = CanvasToComposed(fit, 98 + 253, 337, 0, 0);
    EXPECT_DOUBLE_EQ(c.x, 600.0);
    EXPECT_DOUBLE_EQ(c.y, 800.0);
    const PointD photo = ComposedToPhoto({300, 400}, 0.25, 0.25);
    EXPECT_DOUBLE_EQ(photo.x, 1200);
    EXPECT_DOUBLE_EQ(photo.y, 1600);
    const IntPoint2 back = ComposedToCanvas(fit, {300, 400}, 5, 5);  // scroll ignored when fitted
    EXPECT_EQ(back.x, 98 + 126);                                     // round(126.5) halves to even
    EXPECT_EQ(back.y, 168);

    // At true size the scroll position shifts both ways.
    const CanvasLayout wide = LayOutCanvas(ViewMode::kTrueSize, 450, 337, 1000, 800);
    const PointD s = CanvasToComposed(wide, 10, 20, 100, 50);
    EXPECT_DOUBLE_EQ(s.x, 110);
    EXPECT_DOUBLE_EQ(s.y, 70);
    const IntPoint2 o = ComposedToCanvas(wide, {110, 70}, 100, 50);
    EXPECT_EQ(o.x, 10);
    EXPECT_EQ(o.y, 20);

    const PointD d = DragFraction(fit, 253, -337, 600, 800);
    EXPECT_DOUBLE_EQ(d.x, 1.0);
    EXPECT_DOUBLE_EQ(d.y, -1.0);
}

}  // namespace
}  // namespace lumetra::editor
