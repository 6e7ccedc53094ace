// Quarter turns and mirrors move every pixel value to exactly the place the mapping says, at every depth.

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/source_edit/rotation.h"

namespace lumetra::source_edit {
namespace {

// Independent pixel access for the checks: packed depths keep the leftmost pixel in the high bits.
uint32_t Get(const uint8_t* data, std::ptrdiff_t stride, int bpp, int x, int y) {
    const uint8_t* row = data + y * stride;
    switch (bpp) {
        case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4: return x % 2 ? row[x / 2] & 0xF : row[x / 2] >> 4;
        default: {
            uint32_t v = 0;
            for (int b = 0; b < bpp / 8; ++b) v |= uint32_t{row[x * (bpp / 8) + b]} << (8 * b);
            return v;
        }
    }
}

void Set(uint8_t* data, std::ptrdiff_t stride, int bpp, int x, int y, uint32_t v) {
    uint8_t* row = data + y * stride;
    switch (bpp) {
        case 1: row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> x % 8)) | ((v & 1) << (7 - x % 8))); break;
        case 4:
            row[x / 2] = static_cast<uint8_t>(x % 2 ? (row[x / 2] & 0xF0) | (v & 0xF) : (row[x / 2] & 0x0F) | (v << 4));
            break;
        default:
            for (int b = 0; b < bpp / 8; ++b) row[x * (bpp / 8) + b] = static_cast<uint8_t>(v >> (8 * b));
    }
}

// No two pixels alike where the depth allows; for 1 bit an irregular pattern.
uint32_t Value(int x, int y, int bpp) {
    const uint32_t v = static_cast<uint32_t>(x * 131 + y * 17 + 3) * 2654435761u;
    return bpp == 32 ? v : v & ((1u << bpp) - 1);
}

// 7 × 5: odd sizes leave padding bits in the packed rows and padding bytes in every depth.
constexpr int W = 7, H = 5;

OwnedBitmap Fixture(int bpp) {
    OwnedBitmap b(W, H, bpp);
    // Garbage in the row padding must not leak into the picture.
    std::fill(b.data.begin(), b.data.end(), uint8_t{0xA5});
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) Set(b.data.data(), b.stride, bpp, x, y, Value(x, y, bpp));
    return b;
}

class EveryDepth : public ::testing::TestWithParam<int> {};

TEST_P(EveryDepth, TurnsAndMirrorsMapEachPixelExactly) {
    const int bpp = GetParam();
    OwnedBitmap src = Fixture(bpp);
    struct Case {
        Transform t;
        int out_w, out_h;
        // Where source (x, y) lands.
        int (*dx)(int x, int y);
        int (*dy)(int x, int y);
    };
    const Case cases[] = {
        {Transform::RotateClockwise, H, W, [](int, int y) { return H - 1 - y; }, [](int x, int) { return x; }},
        {Transform::RotateCounterClockwise, H, W, [](int, int y) { return y; }, [](int x, int) { return W - 1 - x; }},
        {Transform::FlipHorizontal, W, H, [](int x, int) { return W - 1 - x; }, [](int, int y) { return y; }},
        {Transform::FlipVertical, W, H, [](int x, int) { return x; }, [](int, int y) { return H - 1 - y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.t));
        OwnedBitmap out = Apply(src.view(), c.t);
        ASSERT_EQ(out.width, c.out_w);
        ASSERT_EQ(out.height, c.out_h);
        EXPECT_EQ(out.bits_per_pixel, bpp);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(Get(out.data.data(), out.stride, bpp, c.dx(x, y), c.dy(x, y)), Value(x, y, bpp))
                    << "source pixel (" << x << ", " << y << ")";
    }
}

TEST_P(EveryDepth, FourTurnsAndTwoMirrorsGiveTheSourceBack) {
    const int bpp = GetParam();
    OwnedBitmap src = Fixture(bpp);
    OwnedBitmap a = QuarterTurn(src.view(), true);
    a = QuarterTurn(a.view(), false);
    a = QuarterTurn(a.view(), false);
    a = QuarterTurn(a.view(), true);  // two turns each way
    OwnedBitmap turned = src;
    for (int i = 0; i < 4; ++i) turned = QuarterTurn(turned.view(), true);
    OwnedBitmap mirrored = src;
    Mirror(mirrored.view(), false);
    Mirror(mirrored.view(), false);
    Mirror(mirrored.view(), true);
    Mirror(mirrored.view(), true);
    for (const OwnedBitmap* b : {&a, &turned, &mirrored})
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) ASSERT_EQ(Get(b->data.data(), b->stride, bpp, x, y), Value(x, y, bpp));
}

INSTANTIATE_TEST_SUITE_P(Depths, EveryDepth, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(Rotation, FastBmpTurnAndMirror) {
    Bitmap src(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) src.at(x, y) = Bgr{uint8_t(x), uint8_t(y), 7};
    Bitmap cw = QuarterTurn(src, true);
    ASSERT_EQ(cw.Width, 2);
    ASSERT_EQ(cw.Height, 3);
    // The top-left of a clockwise turn is the source's bottom-left.
    EXPECT_EQ(cw.at(0, 0).b, 0);
    EXPECT_EQ(cw.at(0, 0).g, 1);
    Bitmap flipped = Apply(src, Transform::FlipHorizontal);
    EXPECT_EQ(flipped.at(0, 1).b, 2);
    EXPECT_EQ(flipped.at(0, 1).g, 1);
}

TEST(Rotation, RefusesBadDescriptions) {
    uint8_t pixels[16] = {};
    EXPECT_THROW(QuarterTurn(RawBitmap{pixels, 2, 2, 8, 12}, true), Error);   // depth
    EXPECT_THROW(QuarterTurn(RawBitmap{pixels, 4, 2, 2, 8}, true), Error);    // stride shorter than a row
    EXPECT_THROW(Mirror(RawBitmap{nullptr, 4, 2, 4, 8}, true), Error);     // no pixels
    EXPECT_THROW(QuarterTurn(RawBitmap{pixels, -1, 2, 4, 8}, true), Error);   // negative size
    // An empty picture is fine and stays empty, turned.
    OwnedBitmap empty = QuarterTurn(RawBitmap{nullptr, 0, 3, 0, 8}, true);
    EXPECT_EQ(empty.width, 3);
    EXPECT_EQ(empty.height, 0);
}

}  // namespace
}  // namespace lumetra::source_edit
