/*
 * Checks FitInsideImage, which centres a w×h copy at fractions X, Y of a W×H image and shrinks it
 * proportionally when it crosses an edge. It also checks the diagonal-square tiling helpers.
 */
#include <gtest/gtest.h>

#include "core/layers/placement.h"

namespace lumetra::layers {
namespace {

TEST(FitInsideImage, KeepsSingleCopiesInsideTheImage) {
    struct Case {
        const char* what;
        int W, H;
        double X, Y;
        int w, h;
        Fit expected;
    };
    // X and Y give the centre: 0.5 × 400 − 100 / 2 = 150. On the right edge the centre is at 380,
    // so a 200-wide copy overflows by 80 and shrinks to 120×60 at 400 − 120 = 280. Far outside,
    // the width stops at 20.
    const Case cases[] = {
        {"inside: untouched", 400, 300, 0.5, 0.5, 100, 50, {150, 125, false, 100, 50}},
        {"past the right edge", 400, 300, 0.95, 0.5, 200, 100, {280, 120, true, 120, 60}},
        {"past the bottom edge", 400, 300, 0.5, 0.9, 100, 100, {160, 220, true, 80, 80}},
        // Both: the larger overflow (right, 80 > 20) decides.
        {"right and bottom", 400, 300, 0.95, 0.9, 200, 100, {280, 240, true, 120, 60}},
        {"far outside: 20 px", 400, 300, 1.5, 0.5, 200, 100, {380, 145, true, 20, 10}},
        {"past the left edge", 400, 300, 0.05, 0.5, 200, 100, {0, 120, true, 120, 60}},
        {"past the top edge", 400, 300, 0.5, 0.05, 100, 100, {168, 0, true, 65, 65}},
        // Crossing only the left edge with the top exactly on 0 still fits the width, not a 20-px sliver.
        {"left edge, top on 0", 400, 300, 0.05, 0.25, 200, 150, {0, 30, true, 120, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Fit f = FitInsideImage(c.W, c.H, c.X, c.Y, c.w, c.h);
        EXPECT_EQ(f.resized, c.expected.resized);
        EXPECT_EQ(f.width, c.expected.width);
        EXPECT_EQ(f.height, c.expected.height);
        EXPECT_EQ(f.p, c.expected.p);
        EXPECT_EQ(f.q, c.expected.q);
        // The edge bounds are checked only where the expected width lies between 20 and W.
        if (c.expected.width >= 20 && c.expected.width <= c.W) {
            EXPECT_LE(f.p + f.width, c.W);
            EXPECT_LE(f.q + f.height, c.H);
        }
    }
}

TEST(Tiling, SquareIsTheDiagonalAndCopiesRepeatWithBlackStrips) {
    // The side is the rounded diagonal: √(300² + 400²) = 500, and √2 ≈ 1.414 rounds to 1.
    EXPECT_EQ(DiagonalSide(300, 400), 500);
    EXPECT_EQ(DiagonalSide(1, 1), 1);  // Round(1.414)
    Bitmap pic(2, 2);
    pic.Fill(Bgr{1, 2, 3});
    const Bitmap t = TileSquare(pic, 7, 1);
    ASSERT_EQ(t.Width, 7);
    // The period of 3 columns is the picture's 2 columns plus a black strip one column wide, so
    // every third column reads 0.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(t.at(x, 0).b, x % 3 == 2 ? 0 : 1) << x;
}

}  // namespace
}  // namespace lumetra::layers
