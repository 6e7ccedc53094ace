// The fixed colour reductions: black and white by nearest colour and by Stucki diffusion, the web palette
// with Floyd–Steinberg, and the adaptive palette with fixed colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/codecs/downscale.h"
#include "core/codecs/quantize.h"
#include "encode_test_util.h"

namespace lumetra::codecs {
namespace {

Bitmap Flat(int w, int h, Bgr c) {
    Bitmap pic(w, h);
    pic.Fill(c);
    return pic;
}

double WhiteShare(const Bitmap& pic) {
    int64_t white = 0;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            const Bgr c = pic.Pixels[y][x];
            EXPECT_TRUE((c.r == 0 && c.g == 0 && c.b == 0) || (c.r == 255 && c.g == 255 && c.b == 255));
            white += c.r == 255;
        }
    return static_cast<double>(white) / (static_cast<double>(pic.Width) * pic.Height);
}

TEST(BlackWhite, NearestSplitsAtHalfTheRgbCube) {
    Bitmap pic(4, 1);
    pic.Pixels[0][0] = {127, 128, 127};  // sum 382: black
    pic.Pixels[0][1] = {128, 128, 127};  // sum 383: white
    pic.Pixels[0][2] = {0, 0, 255};      // pure red: black
    pic.Pixels[0][3] = {255, 255, 0};    // cyan: white
    ReduceBlackWhiteNearest(pic);
    EXPECT_EQ(pic.Pixels[0][0].r, 0);
    EXPECT_EQ(pic.Pixels[0][1].r, 255);
    EXPECT_EQ(pic.Pixels[0][2].g, 0);
    EXPECT_EQ(pic.Pixels[0][3].b, 255);
}

TEST(BlackWhite, StuckiKeepsTheToneAndSpreadsErrorTwoRowsDown) {
    // Flat greys keep their brightness as a share of white pixels, where nearest colour would lose it.
    for (const uint8_t v : {uint8_t{32}, uint8_t{100}, uint8_t{128}, uint8_t{200}}) {
        Bitmap pic = Flat(64, 64, {v, v, v});
        ReduceBlackWhiteStucki(pic);
        EXPECT_NEAR(WhiteShare(pic), v / 255.0, 0.02) << int{v};
    }
    // Worked by hand: a column of three greys of 127. The first goes black (error +127, 8/42 to the pixel
    // below, 4/42 two rows down); the second sees 127 + Round(1016/42) = 151: white (error -104); the third
    // sees 127 + Round((508 - 832)/42) = 119: black. Without the tap two rows down it would see 107, and
    // a kernel with another centre weight would turn the second pixel black.
    Bitmap column = Flat(1, 3, {127, 127, 127});
    ReduceBlackWhiteStucki(column);
    EXPECT_EQ(column.Pixels[0][0].r, 0);
    EXPECT_EQ(column.Pixels[1][0].r, 255);
    EXPECT_EQ(column.Pixels[2][0].r, 0);
    // Along a row: 127 → black (error 127: 8/42 to x+1, 4/42 to x+2); x+1: 127 + 24 = 151 → white (error
    // -104); x+2: 127 + Round((508 - 832)/42) = 119 → black (error 119); x+3: 127 + Round((-416 + 952)/42)
    // = 140 → white.
    Bitmap row = Flat(4, 1, {127, 127, 127});
    ReduceBlackWhiteStucki(row);
    EXPECT_EQ(row.Pixels[0][0].r, 0);
    EXPECT_EQ(row.Pixels[0][1].r, 255);
    EXPECT_EQ(row.Pixels[0][2].r, 0);
    EXPECT_EQ(row.Pixels[0][3].r, 255);
}

TEST(WebPalette, ExactColorsStayAndFloydSteinbergKeepsTheMean) {
    const auto& web = WebPalette();
    EXPECT_EQ(web.size(), 216u);
    EXPECT_EQ((web[1 * 36 + 2 * 6 + 3]), (PaletteColor{51, 102, 153}));
    // A web colour needs no dithering at all.
    const IndexedImage exact = DitherWebPalette(Flat(8, 8, {153, 102, 51}));
    for (uint8_t i : exact.indexes) EXPECT_EQ(i, 1 * 36 + 2 * 6 + 3);
    // Half-way between two levels: about half of each, and nothing else.
    const IndexedImage mid = DitherWebPalette(Flat(32, 32, {25, 25, 25}));
    std::set<uint8_t> used(mid.indexes.begin(), mid.indexes.end());
    EXPECT_EQ(used, (std::set<uint8_t>{0, 43}));  // black and (51, 51, 51)
    const auto grey = std::count(mid.indexes.begin(), mid.indexes.end(), 43);
    EXPECT_NEAR(static_cast<double>(grey) / 1024, 25.0 / 51, 0.03);
    // Worked by hand along one row of 25: black (error 25, 7/16 right) → 25 + Round(175/16) = 36 → 51
    // (error -15) → 25 + Round(-105/16) = 18 → black.
    const IndexedImage row = DitherWebPalette(Flat(3, 1, {25, 25, 25}));
    EXPECT_EQ(row.indexes, (std::vector<uint8_t>{0, 43, 0}));
}

TEST(AdaptivePalette, FixedColorsAreInThePalette) {
    const Bitmap pic = testutil::MakeGradient(120, 80);
    const IndexedImage q = Quantize(pic, 256, 0.0f, SystemColors());
    EXPECT_LE(q.palette.size(), 256u);
    for (const PaletteColor& c : SystemColors())
        EXPECT_NE(std::find(q.palette.begin(), q.palette.end(), c), q.palette.end())
            << int{c.r} << "," << int{c.g} << "," << int{c.b};
    for (uint8_t i : q.indexes) ASSERT_LT(i, q.palette.size());
    const IndexedImage bw = QuantizeBlackWhite(pic);
    EXPECT_EQ(bw.palette, (std::vector<PaletteColor>{{0, 0, 0}, {255, 255, 255}}));
    std::set<uint8_t> used(bw.indexes.begin(), bw.indexes.end());
    EXPECT_EQ(used, (std::set<uint8_t>{0, 1}));
}

// A photo of more than about four million pixels puts libimagequant into its low-memory mode, where the
// library itself drops row buffers; the sanitizer build fails this test (at exit) if any of them is lost.
TEST(AdaptivePalette, PhotoOfCameraWidthLeavesNoMemoryBehind) {
    const Bitmap pic = testutil::MakeGradient(4032, 1100);
    for (const float dither : {0.0f, 1.0f}) {
        const IndexedImage q = Quantize(pic, 256, dither);
        EXPECT_EQ(q.indexes.size(), size_t{4032} * 1100);
        EXPECT_GT(q.palette.size(), 16u);
    }
}

}  // namespace
}  // namespace lumetra::codecs

namespace lumetra::codecs {
namespace {

TEST(DownscaleArea, AveragesEachTargetPixelsShareOfTheSource) {
    // A 4 × 4 checkerboard halves to four 50% greys (127.5, rounded half to even).
    Bitmap board(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            board.Pixels[y][x] = {v, v, v};
        }
    const Bitmap half = DownscaleArea(board, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(half.Pixels[y][x].g, 128);
    // The quick path for pictures without alpha and the alpha-weighted path agree on uneven reductions, on
    // noise, with rows whose bytes are not a multiple of the quick path's step, one target pixel, and none.
    struct Case {
        int w, h, cx, cy;
    };
    uint32_t seed = 99;
    for (const Case k : {Case{517, 301, 37, 23}, Case{640, 480, 160, 120}, Case{17, 5, 17, 5}, Case{33, 40, 1, 1},
                         Case{100, 3, 7, 3}, Case{6, 9, 5, 2}}) {
        Bitmap pic(k.w, k.h);
        for (int y = 0; y < k.h; ++y)
            for (int i = 0; i < 3 * k.w; ++i) pic.row(y)[i] = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
        const std::vector<uint8_t> opaque(static_cast<size_t>(k.w) * k.h, 255);
        std::vector<uint8_t> alpha_out;
        const Bitmap a = DownscaleArea(pic, k.cx, k.cy);
        const Bitmap b = DownscaleArea(pic, k.cx, k.cy, &opaque, &alpha_out);
        EXPECT_EQ(testutil::RgbOf(a), testutil::RgbOf(b)) << k.w << " x " << k.h << " to " << k.cx << " x " << k.cy;
        EXPECT_EQ(std::count(alpha_out.begin(), alpha_out.end(), 255), k.cx * k.cy);
    }
}

}  // namespace
}  // namespace lumetra::codecs
