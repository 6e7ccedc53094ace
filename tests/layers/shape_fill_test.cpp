#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/layers/shape_fill.h"
#include "layer_fixtures.h"

namespace lumetra::layers {
namespace {

using namespace test;

constexpr Bgr kInk{0, 0, 0};

Bitmap Paper(int w, int h) { return Solid(w, h, kWhiteC); }

TEST(ShapeFill, RectanglesAreRightAndBottomExclusiveAndClipped) {
    Bitmap b = Paper(20, 10);
    FillRect(b, 3, 2, 8, 6, kInk);
    EXPECT_EQ(CountOf(b, kInk), 5 * 4);
    const Box box = BoundsOf(b, kInk);
    EXPECT_EQ(box.x, 3);
    EXPECT_EQ(box.w, 5);
    EXPECT_EQ(box.y, 2);
    EXPECT_EQ(box.h, 4);
    // A polygon through the same corners covers exactly the same pixels.
    Bitmap p = Paper(20, 10);
    const std::array<IntPoint, 4> corners{{{3, 2}, {8, 2}, {8, 6}, {3, 6}}};
    FillPolygon(p, corners, kInk);
    EXPECT_TRUE(SameBytes(b, p));
    // Clipping and empty shapes.
    Bitmap c = Paper(5, 5);
    FillRect(c, -10, -10, 100, 100, kInk);
    EXPECT_EQ(CountOf(c, kInk), 25);
    Bitmap e = Paper(5, 5);
    FillRect(e, 3, 3, 3, 5, kInk);
    FillPolygon(e, std::array<IntPoint, 2>{{{0, 0}, {4, 4}}}, kInk);
    EXPECT_EQ(CountOf(e, kInk), 0);
}

TEST(ShapeFill, AdjacentPolygonsShareNoPixelAndLeaveNoGap) {
    // A square cut along its diagonal: the two triangles together paint every pixel exactly once.
    const std::array<IntPoint, 3> upper{{{0, 0}, {10, 0}, {10, 10}}}, lower{{{0, 0}, {10, 10}, {0, 10}}};
    Bitmap a = Paper(10, 10), b = Paper(10, 10);
    FillPolygon(a, upper, kInk);
    FillPolygon(b, lower, kInk);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_NE(Same(a.at(x, y), kInk), Same(b.at(x, y), kInk)) << x << "," << y;
}

TEST(ShapeFill, DiamondAndEllipseAreSymmetricInsideTheirBox) {
    Bitmap d = Paper(40, 20);
    const std::array<IntPoint, 5> diamond{{{20, 0}, {40, 10}, {20, 20}, {0, 10}, {20, 0}}};
    FillPolygon(d, diamond, kInk);
    EXPECT_EQ(CountOf(d, kInk), 400);  // half of the 40 × 20 box, exactly
    Bitmap e = Paper(40, 20);
    FillEllipse(e, 0, 0, 40, 20, kInk);
    const Box box = BoundsOf(e, kInk);
    EXPECT_EQ(box.x, 0);
    EXPECT_EQ(box.w, 40);
    EXPECT_EQ(box.y, 0);
    EXPECT_EQ(box.h, 20);
    EXPECT_NEAR(CountOf(e, kInk), 3.14159265 * 20 * 10, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            EXPECT_EQ(Same(e.at(x, y), kInk), Same(e.at(39 - x, y), kInk));
            EXPECT_EQ(Same(e.at(x, y), kInk), Same(e.at(x, 19 - y), kInk));
        }
}

TEST(ShapeFill, OutlinesFollowTheShapes) {
    Bitmap r = Paper(10, 10);
    FrameRect(r, 1, 1, 9, 9, kInk);
    EXPECT_EQ(CountOf(r, kInk), 4 * 7);
    EXPECT_TRUE(Same(r.at(8, 8), kInk));
    EXPECT_TRUE(Same(r.at(2, 2), kWhiteC));
    EXPECT_TRUE(Same(r.at(9, 9), kWhiteC));

    // A 4-pixel pen on an ellipse: a ring that leaves the centre and the corners alone.
    Bitmap e = Paper(60, 40);
    FrameEllipse(e, 10, 10, 50, 30, 4, kInk);
    EXPECT_TRUE(Same(e.at(30, 20), kWhiteC));
    EXPECT_TRUE(Same(e.at(0, 0), kWhiteC));
    EXPECT_TRUE(Same(e.at(10, 20), kInk));  // left end of the curve
    EXPECT_TRUE(Same(e.at(30, 10), kInk));  // top of the curve
    EXPECT_TRUE(Same(e.at(15, 20), kWhiteC));

    // Straight pens are exactly as wide as asked, with round ends.
    for (int pen : {1, 2, 3}) {
        Bitmap l = Paper(30, 10);
        const std::array<IntPoint, 2> seg{{{5, 5}, {25, 5}}};
        FramePolyline(l, seg, pen, kInk);
        const Box box = BoundsOf(l, kInk);
        EXPECT_EQ(box.h, pen) << pen;
        EXPECT_EQ(box.y, pen == 3 ? 4 : 5 - pen / 2) << pen;
    }
    // A 1-pixel pen from (2, 2) to (6, 6) paints exactly the diagonal pixels.
    Bitmap diag = Paper(10, 10);
    FramePolyline(diag, std::array<IntPoint, 2>{{{2, 2}, {6, 6}}}, 1, kInk);
    EXPECT_EQ(CountOf(diag, kInk), 5);
    for (int i = 2; i <= 6; ++i) EXPECT_TRUE(Same(diag.at(i, i), kInk));
}

}  // namespace
}  // namespace lumetra::layers
