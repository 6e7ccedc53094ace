// The pixel buffer: layout, construction limits, nearest and bilinear resampling, rectangle copies, tiling.

#include "core/imaging/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/base/error.h"
#include "test_pictures.h"

namespace lumetra {
namespace {

using test::Gradient;
using test::SamePixel;

TEST(FastBmp, LayoutMatchesBgr888RowsPaddedToFourBytes) {
    for (int w : {1, 2, 3, 4, 5, 7}) {
        Bitmap bmp(w, 3);
        EXPECT_EQ(bmp.Gap, w % 4);
        EXPECT_EQ(bmp.RowInc, 3 * w + w % 4);
        EXPECT_EQ(bmp.RowInc % 4, 0);
        EXPECT_EQ(bmp.Size, int64_t{bmp.RowInc} * 3);
        for (int y = 0; y < 3; ++y) EXPECT_EQ(reinterpret_cast<uint8_t*>(bmp.Pixels[y]), bmp.Bits + y * bmp.RowInc);
        for (int64_t i = 0; i < bmp.Size; ++i) ASSERT_EQ(bmp.Bits[i], 0) << "new buffers are black";
    }
    Bitmap empty(0, 5);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.Size, 0);
}

TEST(FastBmp, RefusesAbsurdSizesInsteadOfOverflowing) {
    EXPECT_THROW(Bitmap(Bitmap::kMaxSide + 1, 1), Error);
    EXPECT_THROW(Bitmap(65536, 65536), Error);  // RowInc·Height would pass 2^32
}

TEST(FastBmp, CreateCopyAndMoveKeepPixels) {
    Bitmap a = Gradient(5, 4);
    Bitmap b = Bitmap::CreateCopy(a);
    EXPECT_TRUE(test::SamePixels(a, b));
    EXPECT_NE(a.Bits, b.Bits);
    Bitmap c = std::move(b);
    EXPECT_TRUE(test::SamePixels(a, c));
    EXPECT_TRUE(b.empty());
}

// Photo-sized pictures come from mappings a batch hands back and forth; a new picture must still start black
// wherever the last one left its pixels: one of the same size, a smaller one served by a larger mapping, and
// a larger one grown from a smaller mapping.
TEST(FastBmp, LargePicturesStartBlackWhenTheirMemoryIsReused) {
    const std::pair<int, int> sizes[] = {{1500, 1000}, {1500, 1000}, {1499, 1001}, {3000, 2000},
                                         {1500, 1000}, {2500, 1000}, {3100, 2100}, {1500, 1000}};
    for (auto [w, h] : sizes) {
        Bitmap pic(w, h);
        ASSERT_EQ(pic.Width, w);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = pic.row(y);
            ASSERT_TRUE(std::all_of(row, row + pic.RowInc, [](uint8_t b) { return b == 0; }))
                << w << "x" << h << " row " << y;
        }
        std::memset(pic.Bits, 0xA5, static_cast<size_t>(pic.Size));
        Bitmap moved = std::move(pic);  // the mapping travels with the pixels and is given back once
        EXPECT_EQ(moved.row(h - 1)[0], 0xA5);
    }
}

TEST(FastBmp, ClampRangeTestsMaxFirst) {
    EXPECT_EQ(ClampRange(5, 0, -1), -1);
    EXPECT_EQ(ClampRange(-3, 0, 10), 0);
    EXPECT_EQ(ClampByte(300), 255);
    EXPECT_EQ(ClampByte(-1), 0);
}

TEST(FastBmpResize, EnlargingDoublesIntoTwoByTwoBlocks) {
    Bitmap src = Gradient(10, 10), dst(20, 20);
    src.Resize(dst);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_TRUE(SamePixel(dst.at(x, y), src.at(x / 2, y / 2))) << x << "," << y;
}

TEST(FastBmpResize, OverlappingSpansLaterPixelWins) {
    // xs = 3: spans of Round(3.5) = 4 columns starting every 3; ys = 1.5: spans of Round(2.0) = 2 rows.
    Bitmap src = Gradient(10, 10), dst(30, 15);
    src.Resize(dst);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(dst.at(x, 0).b, x / 3) << "column " << x;
    // Rows start at Trunc(i·1.5) = 0, 1, 3, 4, 6 … and span 2 rows, the later row overwriting.
    const int expected_row[15] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9};
    for (int y = 0; y < 15; ++y) EXPECT_EQ(dst.at(0, y).g, expected_row[y]) << "row " << y;
}

TEST(FastBmpResize, ShrinkingEitherAxisStepsBothAxes) {
    Bitmap src = Gradient(10, 10), dst(20, 5);  // wider, but shorter
    src.Resize(dst);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 20; ++x) {
            // step_x = 10·65536 div 20 = 32768, step_y = 131072.
            ASSERT_TRUE(SamePixel(dst.at(x, y), src.at((x * 32768) >> 16, (y * 131072) >> 16)));
        }
}

TEST(FastBmpSmoothResize, OnePixelWideSourceIsNearestNeighbour) {
    Bitmap src = Gradient(1, 7), a(3, 20), b(3, 20);
    src.SmoothResize(a);
    src.Resize(b);
    EXPECT_TRUE(test::SamePixels(a, b));
}

TEST(FastBmpSmoothResize, InterpolatesWithFixedPointWeights) {
    // A single row 0, 100, 200 stretched to 5: step_x = (2 << 15) div 5 = 13107.
    Bitmap src(3, 1), dst(5, 1);
    for (int x = 0; x < 3; ++x) src.at(x, 0) = {static_cast<uint8_t>(100 * x), 0, 0};
    src.SmoothResize(dst);
    for (int x = 0; x < 5; ++x) {
        const int ax = x * 13107, c = ax >> 15, fx = ax & 32767;
        const int w2 = fx, w1 = 32768 - fx;
        const int expected = (src.at(c, 0).b * w1 + src.at(c + 1, 0).b * w2) >> 15;
        EXPECT_EQ(dst.at(x, 0).b, expected) << x;
    }
    EXPECT_EQ(dst.at(0, 0).b, 0);
    EXPECT_EQ(dst.at(4, 0).b, 159);  // 4·13107 = 52428 → column 1, fx 19660 → 100 + 100·19660/32768
}

TEST(FastBmpCopyRect, ClipsAtFarEdgesOnly) {
    Bitmap src = Gradient(6, 6), dst(5, 5);
    src.CopyRect(dst, 3, 2, 1, 1, 10, 10);  // reaches past both pictures' right and bottom edges
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 3 && y >= 2;
            const Bgr want = inside ? src.at(x - 3 + 1, y - 2 + 1) : Bgr{0, 0, 0};
            ASSERT_TRUE(SamePixel(dst.at(x, y), want)) << x << "," << y;
        }
}

TEST(FastBmpCopyRect, OverlappingCopyWithinOneBufferActsThroughATemporary) {
    Bitmap bmp = Gradient(8, 1), original = Bitmap::CreateCopy(bmp);
    bmp.CopyRect(bmp, 2, 0, 0, 0, 6, 1);
    for (int x = 2; x < 8; ++x) EXPECT_TRUE(SamePixel(bmp.at(x, 0), original.at(x - 2, 0))) << x;
}

TEST(FastBmpTile, RepeatsAtPitchAndKeepsSpacingStrips) {
    for (int space : {0, 10}) {
        Bitmap tile = Gradient(7, 5), dst(100, 61);
        dst.Fill({9, 9, 9});
        tile.Tile(dst, space);
        const int pw = 7 + space, ph = 5 + space;
        for (int y = 0; y < dst.Height; ++y)
            for (int x = 0; x < dst.Width; ++x) {
                const bool in_tile = x % pw < 7 && y % ph < 5;
                const Bgr want = in_tile ? tile.at(x % pw, y % ph) : Bgr{9, 9, 9};
                ASSERT_TRUE(SamePixel(dst.at(x, y), want)) << "space " << space << " at " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace lumetra
