// Masked and rotated blends, blur, channel offsets, the geometry helpers and the gallery blend.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "core/base/error.h"
#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/color_mask.h"
#include "core/imaging/geometry.h"
#include "core/imaging/rounding.h"
#include "test_pictures.h"

namespace lumetra {
namespace {

using test::Gradient;
using test::SamePixels;
using test::Solid;

// What a fully opaque blend of s makes of t.
Bgr Opaque(Bgr t, Bgr s) { return {BlendByte(t.b, s.b, 255), BlendByte(t.g, s.g, 255), BlendByte(t.r, s.r, 255)}; }

struct AlphaCase {
    int t, s, mask, opacity, expected;
};

TEST(BlendMasked, AlphaRuleCutsTheMaskByOpacity) {
    const AlphaCase cases[] = {
        // A white mask at full opacity gives a = 255, so the picture lands within one level of itself:
        // t + ⌊255·(s − t)/256⌋. This is the table blend stored designs were made with.
        {10, 200, 255, 255, 10 + 255 * 190 / 256},
        {0, 255, 255, 255, 254},
        {255, 0, 255, 255, 0},                    // ⌊255·(−255)/256⌋ = −255
        {10, 200, 128, 255, 10 + 128 * 190 / 256},  // t + ⌊a(s − t)/256⌋
        {200, 10, 128, 255, 200 - 95},            // negative difference floors downwards: ⌊−95⌋
        {50, 150, 127, 128, 50},                  // a = max(0, 127 − 127) = 0
        {50, 150, 255, 128, 50 + 128 * 100 / 256},  // a = 128
        {50, 150, 255, 0, 50},                    // opacity 0 leaves dst alone
        {50, 150, 255, -50, 50},                  // shadows may pass negative opacities
        {50, 150, 255, 400, 50 + 255 * 100 / 256},  // above 255 acts as 255
    };
    for (const auto& c : cases) {
        Bitmap dst = Solid(1, 1, {uint8_t(c.t), uint8_t(c.t), uint8_t(c.t)});
        Bitmap src = Solid(1, 1, {uint8_t(c.s), uint8_t(c.s), uint8_t(c.s)});
        Bitmap mask = Solid(1, 1, {uint8_t(c.mask), uint8_t(c.mask), uint8_t(c.mask)});
        BlendMasked(src, mask, dst, 0, 0, c.opacity);
        EXPECT_EQ(dst.at(0, 0).g, c.expected) << "t=" << c.t << " s=" << c.s << " m=" << c.mask << " o=" << c.opacity;
    }
}

TEST(BlendMasked, MaskChannelsActOnTheirOwnChannel) {
    Bitmap dst = Solid(1, 1, {0, 0, 0}), src = Solid(1, 1, {200, 200, 200});
    Bitmap mask = Solid(1, 1, {255, 0, 128});
    BlendMasked(src, mask, dst, 0, 0, 255);
    EXPECT_EQ(dst.at(0, 0).b, 255 * 200 / 256);
    EXPECT_EQ(dst.at(0, 0).g, 0);
    EXPECT_EQ(dst.at(0, 0).r, 100);
}

TEST(BlendMasked, ClipsOnEveryEdge) {
    Bitmap src = Gradient(4, 4), mask = Solid(4, 4, {255, 255, 255});
    for (auto [x, y] : {std::pair{-2, -1}, std::pair{8, 7}, std::pair{-10, 0}, std::pair{20, 20}}) {
        Bitmap dst = Solid(10, 9, {7, 7, 7});
        BlendMasked(src, mask, dst, x, y, 255);
        for (int Y = 0; Y < 9; ++Y)
            for (int X = 0; X < 10; ++X) {
                const bool covered = X - x >= 0 && X - x < 4 && Y - y >= 0 && Y - y < 4;
                const Bgr want = covered ? Opaque({7, 7, 7}, src.at(X - x, Y - y)) : Bgr{7, 7, 7};
                ASSERT_TRUE(test::SamePixel(dst.at(X, Y), want)) << x << "," << y << " at " << X << "," << Y;
            }
    }
}

// The rotated blends skip most of each row; this is the plain per-pixel definition over every pixel, to show
// the skipping changes nothing.
Bitmap ReferenceRotated(const Bitmap& src, const Bitmap& mask, const Bitmap& dst0, int x, int y,
                          int opacity, double angle, bool tiled, bool smooth) {
    Bitmap dst = Bitmap::CreateCopy(dst0);
    const double S = std::sin(-angle * M_PI / 180), C = std::cos(-angle * M_PI / 180);
    const int g = tiled ? (dst.Height - src.Height) / 2 : 0, f = tiled ? (dst.Width - src.Width) / 2 : 0;
    auto blend = [&](Bgr& o, const uint8_t s[3], const uint8_t m[3]) {
        uint8_t* ob = &o.b;
        for (int c = 0; c < 3; ++c) ob[c] = BlendByte(ob[c], s[c], std::max(0, m[c] - (255 - opacity)));
    };
    for (int Y = 0; Y < dst.Height; ++Y)
        for (int X = 0; X < dst.Width; ++X) {
            const double l = 2.0 * X - 2 * x + 1, k = 2.0 * Y - 2 * y + 1;
            if (smooth) {
                double t = (S * l + C * k - 1) / 2, u = (C * l - S * k - 1) / 2;
                if (tiled) t += dst.Height / 2 - g, u += dst.Width / 2 - f;
                const int64_t v = Round(u), r = Round(t);
                if (v < 0 || v >= src.Width || r < 0 || r >= src.Height) continue;
                const int rn = ClampRange(int(r) + 1, 0, src.Height - 1), vn = ClampRange(int(v) + 1, 0, src.Width - 1);
                const double fu = u - v, ft = t - r;
                uint8_t s[3], m[3];
                for (int c = 0; c < 3; ++c) {
                    auto P = [&](const Bitmap& b, int rr, int vv) { return double((&b.at(vv, rr).b)[c]); };
                    for (auto [pic, out] : {std::pair{&src, s}, std::pair{&mask, m}}) {
                        const double top = P(*pic, r, v) + fu * (P(*pic, r, vn) - P(*pic, r, v));
                        const double bottom = P(*pic, rn, v) + fu * (P(*pic, rn, vn) - P(*pic, rn, v));
                        out[c] = ClampByte(int(Round(top + ft * (bottom - top))));
                    }
                }
                blend(dst.at(X, Y), s, m);
            } else {
                int64_t v = (Round(C * l - S * k) - 1) / 2, r = (Round(S * l + C * k) - 1) / 2;
                if (tiled) v += dst.Width / 2 - f, r += dst.Height / 2 - g;
                if (v < 0 || v >= src.Width || r < 0 || r >= src.Height) continue;
                blend(dst.at(X, Y), &src.at(int(v), int(r)).b, &mask.at(int(v), int(r)).b);
            }
        }
    return dst;
}

TEST(BlendRotated, MatchesThePerPixelDefinitionAtManyAngles) {
    Bitmap src = Gradient(23, 11);
    Bitmap mask = Gradient(23, 11);
    mask.Fill({255, 200, 90});
    Bitmap dst0 = Gradient(64, 48);
    std::mt19937 rng(7);
    for (double angle : {0.0, 30.0, 45.0, 90.0, 135.5, 180.0, 270.0, 333.3, 360.0, -17.0}) {
        for (bool tiled : {false, true}) {
            const int x = tiled ? 32 : int(rng() % 60) - 5, y = tiled ? 24 : int(rng() % 40) - 5;
            for (bool smooth : {true, false}) {
                Bitmap dst = Bitmap::CreateCopy(dst0);
                if (smooth)
                    BlendRotatedSmooth(src, mask, dst, x, y, 230, angle, tiled);
                else
                    BlendRotatedFast(src, mask, dst, x, y, 230, angle, tiled);
                EXPECT_TRUE(SamePixels(dst, ReferenceRotated(src, mask, dst0, x, y, 230, angle, tiled, smooth)))
                    << "angle " << angle << (tiled ? " tiled" : "") << (smooth ? " smooth" : " fast");
            }
        }
    }
}

// Watermark masks are mostly empty with hard edges: pixels whose mask neighbours are all faint are left alone
// without sampling. Sharp steps make the bilinear samples overshoot their neighbours, so masks of random
// faint, strong and empty pixels at several opacities check that the shortcut never drops a visible pixel.
// Tiled, the picture's centre lands on (x, y) and turns about it: moving (x, y) moves the whole turned
// picture by as much (a shadow sits its distance from the picture at every angle).
TEST(BlendRotated, TiledPictureMovesWithItsCentre) {
    const Bitmap src = Gradient(23, 11), mask = Solid(23, 11, {255, 255, 255});
    for (double angle : {30.0, 90.0, 180.0, 270.0}) {
        for (bool smooth : {true, false}) {
            Bitmap centred = Solid(64, 48, {9, 9, 9}), moved = Solid(64, 48, {9, 9, 9});
            const int d = 7;
            (smooth ? BlendRotatedSmooth : BlendRotatedFast)(src, mask, centred, 32, 24, 255, angle, true);
            (smooth ? BlendRotatedSmooth : BlendRotatedFast)(src, mask, moved, 32 + d, 24 - d, 255, angle, true);
            for (int Y = d; Y < 48 - d; ++Y)
                for (int X = d; X < 64 - d; ++X)
                    ASSERT_TRUE(test::SamePixel(moved.at(X + d, Y - d), centred.at(X, Y)))
                        << angle << (smooth ? " smooth " : " fast ") << X << "," << Y;
        }
    }
}

TEST(BlendRotated, FaintMaskShortcutMatchesThePerPixelDefinition) {
    std::mt19937 rng(11);
    Bitmap src = Gradient(31, 17);
    Bitmap mask(31, 17);
    for (int j = 0; j < mask.Height; ++j)
        for (int i = 0; i < mask.Width; ++i) {
            uint8_t* m = &mask.at(i, j).b;
            for (int c = 0; c < 3; ++c) {
                const unsigned pick = rng() % 4;
                m[c] = static_cast<uint8_t>(pick == 0 ? 0 : pick == 1 ? rng() % 80 : pick == 2 ? 255 : rng() % 256);
            }
        }
    Bitmap dst0 = Gradient(70, 50);
    for (int opacity : {1, 60, 102, 180, 254, 255, 400})
        for (double angle : {30.0, 211.0})
            for (bool tiled : {false, true}) {
                const int x = tiled ? 35 : 20, y = tiled ? 25 : 10;
                Bitmap dst = Bitmap::CreateCopy(dst0);
                BlendRotatedSmooth(src, mask, dst, x, y, opacity, angle, tiled);
                EXPECT_TRUE(SamePixels(dst, ReferenceRotated(src, mask, dst0, x, y, std::min(opacity, 255), angle,
                                                             tiled, true)))
                    << "opacity " << opacity << " angle " << angle << (tiled ? " tiled" : "");
            }
}

// The tiled text layer no longer builds the tiled square; reading the one copy must give the same bytes as
// blending the square Tile builds, spacing strips and far edges included.
TEST(BlendRotated, TiledFromOneCopyMatchesTheBuiltSquare) {
    std::mt19937 rng(5);
    Bitmap src = Gradient(13, 7);
    Bitmap mask(13, 7);
    for (int j = 0; j < mask.Height; ++j)
        for (int i = 0; i < mask.Width; ++i) {
            uint8_t* m = &mask.at(i, j).b;
            for (int c = 0; c < 3; ++c) m[c] = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : 255);
        }
    Bitmap dst0 = Gradient(40, 30);
    const int side = 50;
    for (int space : {0, 4, 60})
        for (double angle : {30.0, 90.0, 211.0})
            for (int opacity : {102, 255}) {
                Bitmap square_pic(side, side), square_mask(side, side);
                src.Tile(square_pic, space);
                mask.Tile(square_mask, space);
                Bitmap want = Bitmap::CreateCopy(dst0), got = Bitmap::CreateCopy(dst0);
                BlendRotatedSmooth(square_pic, square_mask, want, 20, 15, opacity, angle, true);
                BlendRotatedSmoothTiled(src, mask, space, side, got, 20, 15, opacity, angle);
                EXPECT_TRUE(SamePixels(got, want)) << "space " << space << " angle " << angle << " opacity " << opacity;
            }
    Bitmap dst = Bitmap::CreateCopy(dst0);
    EXPECT_THROW(BlendRotatedSmoothTiled(src, mask, -1, side, dst, 20, 15, 255, 30), Error);
}

// A tile's ink usually covers a small part of it (text inside its margins): rows of the photo are only
// visited where a sample can land next to ink. Ink on the tile's edges is the delicate case: a sample just
// before it reaches it through its right or lower neighbour, also across the wrap into the next tile.
TEST(BlendRotated, TiledInkInsideItsTileMatchesThePerPixelDefinition) {
    struct InkCase {
        const char* name;
        int col0, col1, row0, row1;  // the strong block; the rest of the mask is faint
    };
    const InkCase cases[] = {
        {"inside", 4, 7, 2, 4}, {"left and top edges", 0, 2, 0, 1}, {"right and bottom edges", 10, 12, 5, 6},
        {"one pixel", 6, 6, 3, 3}, {"whole width", 0, 12, 3, 3}};
    const Bitmap src = Gradient(13, 7);
    const Bitmap dst0 = Gradient(40, 30);
    const int side = 50;
    for (const InkCase& ink : cases) {
        Bitmap mask = Solid(13, 7, {20, 5, 30});  // faint: cut to nothing at these opacities
        for (int j = ink.row0; j <= ink.row1; ++j)
            for (int i = ink.col0; i <= ink.col1; ++i) mask.at(i, j) = {255, 140, 255};
        for (int space : {0, 3})
            for (double angle : {0.0, 30.0, 90.0, 180.0, 211.0, 270.0, 359.99})
                for (int opacity : {102, 255}) {
                    Bitmap square_pic(side, side), square_mask(side, side);
                    src.Tile(square_pic, space);
                    mask.Tile(square_mask, space);
                    Bitmap got = Bitmap::CreateCopy(dst0);
                    BlendRotatedSmoothTiled(src, mask, space, side, got, 20, 15, opacity, angle);
                    EXPECT_TRUE(SamePixels(got, ReferenceRotated(square_pic, square_mask, dst0, 20, 15, opacity,
                                                                 angle, true, true)))
                        << ink.name << ", space " << space << ", angle " << angle << ", opacity " << opacity;
                }
    }
}

TEST(BlendRotated, ZeroDegreesIsTheStraightBlend) {
    Bitmap src = Gradient(9, 5), mask = Solid(9, 5, {255, 128, 30});
    Bitmap a = Gradient(20, 20), b = Gradient(20, 20), c = Gradient(20, 20);
    BlendMasked(src, mask, a, 4, 6, 200);
    BlendRotatedSmooth(src, mask, b, 4, 6, 200, 0, false);
    BlendRotatedFast(src, mask, c, 4, 6, 200, 0, false);
    EXPECT_TRUE(SamePixels(a, b));
    EXPECT_TRUE(SamePixels(a, c));
}

TEST(BlendRotated, PositiveAngleTurnsClockwiseAboutTheCorner) {
    // 90°: the picture's top row ends up as the rightmost column, running downwards from the corner.
    Bitmap src = Gradient(3, 2), mask = Solid(3, 2, {255, 255, 255});
    Bitmap dst(20, 20);
    BlendRotatedFast(src, mask, dst, 10, 10, 255, 90, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(test::SamePixel(dst.at(9, 10 + i), Opaque({}, src.at(i, 0)))) << i;  // top row → right column
        EXPECT_TRUE(test::SamePixel(dst.at(8, 10 + i), Opaque({}, src.at(i, 1)))) << i;
    }
    EXPECT_TRUE(test::SamePixel(dst.at(10, 10), {0, 0, 0}));
}

TEST(Blur, PassIsInPlaceAndRunsDistancesDownToOne) {
    // One row 0, 100, 200 at distance 1: the second pixel already sees the rewritten first one.
    Bitmap row(3, 1);
    for (int x = 0; x < 3; ++x) row.at(x, 0).r = uint8_t(100 * x);
    BlurStep(row, 1);
    EXPECT_EQ(row.at(0, 0).r, 50);   // (100 + 100 + 0 + 0) >> 2
    EXPECT_EQ(row.at(1, 0).r, 125);  // (200 + 200 + 50 + 50) >> 2
    EXPECT_EQ(row.at(2, 0).r, 162);  // (200 + 200 + 125 + 125) >> 2

    Bitmap a = Gradient(17, 13), b = Bitmap::CreateCopy(a);
    Blur(a, 3);
    BlurStep(b, 3);
    BlurStep(b, 2);
    BlurStep(b, 1);
    EXPECT_TRUE(SamePixels(a, b));
    Bitmap c = Gradient(5, 5), d = Gradient(5, 5);
    Blur(c, 0);
    Blur(c, -2);
    EXPECT_TRUE(SamePixels(c, d));
}

// The pass by its definition: every pixel in turn, in place, neighbours clamped to the picture.
void PlainBlurStep(Bitmap& bmp, int r) {
    for (int y = 0; y < bmp.Height; ++y)
        for (int x = 0; x < bmp.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int xr = 3 * std::clamp(x + r, 0, bmp.Width - 1) + c, xl = 3 * std::clamp(x - r, 0, bmp.Width - 1) + c;
                const uint8_t* a = bmp.row(std::clamp(y + r, 0, bmp.Height - 1));
                const uint8_t* b = bmp.row(std::clamp(y - r, 0, bmp.Height - 1));
                bmp.row(y)[3 * x + c] = static_cast<uint8_t>((a[xr] + b[xr] + a[xl] + b[xl]) >> 2);
            }
}

TEST(Blur, ManyPixelsAtOnceGiveThePlainPassBytes) {
    // Widths around the 16-byte steps and distances wider than half the picture, where no column is free of
    // clamping; short pictures, where the rows read are the row written.
    struct Case {
        int w, h, r;
    };
    std::mt19937 rng(7);
    for (const Case k : {Case{1, 1, 1}, Case{5, 1, 2}, Case{6, 3, 3}, Case{7, 4, 3}, Case{11, 9, 5}, Case{17, 13, 1},
                         Case{21, 8, 4}, Case{37, 20, 6}, Case{64, 33, 2}, Case{129, 40, 10}, Case{3, 50, 1}}) {
        Bitmap a(k.w, k.h);
        for (int y = 0; y < k.h; ++y)
            for (int i = 0; i < 3 * k.w; ++i) a.row(y)[i] = static_cast<uint8_t>(rng());
        Bitmap b = Bitmap::CreateCopy(a);
        BlurStep(a, k.r);
        PlainBlurStep(b, k.r);
        EXPECT_TRUE(SamePixels(a, b)) << k.w << " x " << k.h << " at " << k.r;
    }
}

TEST(OffsetChannels, AddsPerChannelAndClamps) {
    Bitmap bmp = Solid(2, 2, {250, 5, 100});
    OffsetChannels(bmp, /*dR=*/-200, /*dG=*/-10, /*dB=*/10);
    EXPECT_EQ(bmp.at(1, 1).b, 255);
    EXPECT_EQ(bmp.at(1, 1).g, 0);
    EXPECT_EQ(bmp.at(1, 1).r, 0);
}

TEST(Geometry, PointAngleQuadrantsAndDistance) {
    EXPECT_NEAR(PointAngle(0, 0, 10, 10), 45, 1e-6);
    EXPECT_NEAR(PointAngle(0, 0, 10, -10), 135, 1e-6);
    EXPECT_NEAR(PointAngle(0, 0, -10, -10), 225, 1e-6);
    EXPECT_NEAR(PointAngle(0, 0, -10, 10), 315, 1e-6);
    EXPECT_NEAR(PointAngle(0, 0, 0, 10), 0, 1e-3);     // dx becomes 0.0001
    EXPECT_NEAR(PointAngle(0, 0, 0, -10), 180, 1e-3);  // and −0.0001 upwards
    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
}

TEST(Geometry, CornerTurnsClockwiseAboutTheCentre) {
    // A 100 × 100 picture turned 90°: its top-left corner goes to the top-right.
    EXPECT_EQ(RotateCorner(0, 0, 50, 50, 90), (IntPoint{100, 0}));
    EXPECT_EQ(RotateCorner(0, 0, 50, 50, 0), (IntPoint{0, 0}));
    EXPECT_EQ(RotateCorner(0, 0, 50, 50, 180), (IntPoint{100, 100}));
}

TEST(ColorMask, BlackMaskPixelsLeaveTheTargetAlone) {
    Bitmap src = Solid(2, 1, {200, 100, 50}), mask(2, 1);
    mask.at(1, 0) = {255, 255, 255};
    Bitmap target = Solid(4, 4, {10, 20, 30});
    color_mask(src, mask, ViewOf(target), 1, 1, 100);
    EXPECT_TRUE(test::SamePixel(target.at(1, 1), {10, 20, 30}));  // black mask, full power
    EXPECT_TRUE(test::SamePixel(target.at(2, 1), {200, 100, 50}));  // white mask, full power: a = 1

    // A 32-bit target at power 50: a is just under 0.5 (2.55·50 is not exact in binary), fourth byte untouched.
    uint8_t px[4] = {100, 100, 100, 77};
    color_mask(Solid(1, 1, {200, 0, 51}), Solid(1, 1, {255, 255, 255}), PixelView{px, 1, 1, 4, 4}, 0, 0, 50);
    EXPECT_EQ(px[0], 150);
    EXPECT_EQ(px[1], 50);
    EXPECT_EQ(px[2], 75);  // Round(25.49…) + Round(50.0…)
    EXPECT_EQ(px[3], 77);
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

TEST(BlendRotated, FarPlacementsDrawNothingAndStayDefined) {
    Bitmap src = test::Gradient(5, 5), mask = test::Solid(5, 5, {255, 255, 255});
    Bitmap dst = test::Gradient(16, 16), before = Bitmap::CreateCopy(dst);
    for (int far : {2'000'000'000, -2'000'000'000})
        for (double angle : {0.0, 0.5, 30.0, 89.9999, 1e9}) {
            BlendRotatedSmooth(src, mask, dst, far, far, 255, angle, false);
            BlendRotatedFast(src, mask, dst, far, -far, 255, angle, false);
        }
    EXPECT_TRUE(test::SamePixels(dst, before));
}

}  // namespace
}  // namespace lumetra
