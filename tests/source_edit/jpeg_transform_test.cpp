// JPEG turns and mirrors: lossless where the MCU grid allows, re-encoded at the source's quality elsewhere,
// always with the right orientation; damaged files are refused.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/base/error.h"
#include "core/source_edit/jpeg_transform.h"
#include "jpeg_fixtures.h"

namespace lumetra::source_edit {
namespace {

using namespace fixtures;

TEST(JpegQuality, EstimateMatchesTheEncoderSetting) {
    // For colour with 4:2:0, colour with 4:4:4, and greyscale, the quality read back from the file
    // must equal the quality given to the encoder, from very low to 100.
    for (int subsamp : {TJSAMP_420, TJSAMP_444, TJSAMP_GRAY})
        for (int q : {5, 10, 35, 50, 75, 90, 98, 100}) {
            const auto jpeg = MakeJpeg(Quadrants(24, 16), q, subsamp);
            EXPECT_EQ(EstimateJpegQuality(jpeg), q) << "subsampling " << subsamp;
        }
    // The GIF signature is not a JPEG, so estimating must throw Error.
    const std::vector<uint8_t> not_jpeg = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_THROW(EstimateJpegQuality(not_jpeg), Error);
}

TEST(JpegTransform, LosslessDecisionFollowsTheEdgesEachOperationMoves) {
    JpegHeader h;
    // With 16-pixel MCUs, 33 = 2 × 16 + 1 leaves a one-pixel column in a partial MCU on the right
    // edge.
    h.width = 33;  // partial MCU on the right
    h.height = 32;
    h.mcu_width = h.mcu_height = 16;
    // A horizontal flip moves the partial right edge to the left and a counter-clockwise turn
    // moves it to the top, so both are refused; a vertical flip keeps it on the right and a
    // clockwise turn moves it to the bottom, so both are allowed.
    EXPECT_FALSE(CanTransformLosslessly(h, Transform::FlipHorizontal));
    EXPECT_FALSE(CanTransformLosslessly(h, Transform::RotateCounterClockwise));
    EXPECT_TRUE(CanTransformLosslessly(h, Transform::FlipVertical));
    EXPECT_TRUE(CanTransformLosslessly(h, Transform::RotateClockwise));
    // After the swap the height is 33, so the partial row sits at the bottom; a vertical flip
    // moves it to the top and a clockwise turn moves it to the left, which reverses every answer.
    std::swap(h.width, h.height);  // now a partial MCU at the bottom
    EXPECT_TRUE(CanTransformLosslessly(h, Transform::FlipHorizontal));
    EXPECT_TRUE(CanTransformLosslessly(h, Transform::RotateCounterClockwise));
    EXPECT_FALSE(CanTransformLosslessly(h, Transform::FlipVertical));
    EXPECT_FALSE(CanTransformLosslessly(h, Transform::RotateClockwise));
}

TEST(JpegTransform, FourQuarterTurnsOfAWholeMcuPictureGiveTheSameScanBytes) {
    // 64 × 48 are both multiples of 16, so every 4:2:0 MCU is whole and every operation can stay
    // lossless.
    Bitmap bmp = Quadrants(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) bmp.at(x, y).g = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
    const auto source = MakeJpeg(bmp, 85, TJSAMP_420);
    for (Transform t : {Transform::RotateClockwise, Transform::RotateCounterClockwise}) {
        std::vector<uint8_t> jpeg = source;
        for (int i = 0; i < 4; ++i) {
            JpegTransformResult r = TransformJpeg(jpeg, t);
            ASSERT_TRUE(r.lossless) << "turn " << i;
            // i counts the turns already done, so the first result (i = 0) is 48 × 64 and the
            // sizes swap back and forth after that.
            EXPECT_EQ(r.width, i % 2 ? 64 : 48);
            EXPECT_EQ(r.height, i % 2 ? 48 : 64);
            jpeg = std::move(r.jpeg);
        }
        // Four quarter turns in one direction must give back the exact coded scan, which holds
        // only if no turn coded the picture again.
        EXPECT_EQ(ScanData(jpeg), ScanData(source));
        // This guards the check above: if both scans came back empty, they would compare equal for
        // the wrong reason.
        EXPECT_FALSE(ScanData(source).empty());
    }
    for (Transform t : {Transform::FlipHorizontal, Transform::FlipVertical}) {
        JpegTransformResult once = TransformJpeg(source, t);
        JpegTransformResult twice = TransformJpeg(once.jpeg, t);
        EXPECT_TRUE(once.lossless && twice.lossless);
        // One flip must change the scan bytes, and a second flip must restore them exactly.
        EXPECT_NE(ScanData(once.jpeg), ScanData(source));
        EXPECT_EQ(ScanData(twice.jpeg), ScanData(source));
    }
}

struct Corners {
    Bgr tl, tr, bl, br;
};

bool Near(Bgr a, Bgr b) {
    // Each channel may differ by less than 48, which absorbs lossy coding and chroma bleed near
    // the quadrant borders.
    return std::abs(a.r - b.r) < 48 && std::abs(a.g - b.g) < 48 && std::abs(a.b - b.b) < 48;
}

TEST(JpegTransform, EveryOperationOrientsThePictureOnBothPaths) {
    const Bgr red{0, 0, 255}, green{0, 255, 0}, blue{255, 0, 0}, white{255, 255, 255};
    struct Case {
        Transform t;
        Corners expected;
    };
    // The source has red, green on top and blue, white below.
    const Case cases[] = {
        {Transform::RotateClockwise, {blue, red, white, green}},
        {Transform::RotateCounterClockwise, {green, white, red, blue}},
        {Transform::FlipHorizontal, {green, red, white, blue}},
        {Transform::FlipVertical, {blue, white, red, green}},
    };
    struct Size {
        int w, h;
        bool lossless;
    };
    // At 4:4:4 the MCU is 8 × 8, so 32 × 16 is all whole blocks; 37 × 21 has partial blocks on the
    // right and bottom, so every operation has to code the picture again.
    for (Size size : {Size{32, 16, true}, Size{37, 21, false}}) {
        const auto source = MakeJpeg(Quadrants(size.w, size.h), 90, TJSAMP_444);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h << " op " << static_cast<int>(c.t));
            JpegTransformResult r = TransformJpeg(source, c.t);
            EXPECT_EQ(r.lossless, size.lossless);
            if (!size.lossless) {
                // A file coded again must keep the source's quality of 90.
                EXPECT_EQ(r.quality, 90);
            }
            Bitmap out = DecodeJpegReduced(r.jpeg, 1 << 20);
            const bool turned = IsQuarterTurn(c.t);
            ASSERT_EQ(out.Width, turned ? size.h : size.w);
            ASSERT_EQ(out.Height, turned ? size.w : size.h);
            EXPECT_EQ(r.width, out.Width);
            // Each check samples one pixel in from a corner, which keeps it away from the blurred
            // outermost edge.
            const int r_ = out.Width - 2, b_ = out.Height - 2;
            EXPECT_TRUE(Near(out.at(1, 1), c.expected.tl));
            EXPECT_TRUE(Near(out.at(r_, 1), c.expected.tr));
            EXPECT_TRUE(Near(out.at(1, b_), c.expected.bl));
            EXPECT_TRUE(Near(out.at(r_, b_), c.expected.br));
        }
    }
}

TEST(JpegTransform, DamagedFilesAreRefused) {
    const auto good = MakeJpeg(Quadrants(64, 48), 80);
    // Half the file keeps the headers but cuts the scan short.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<uint8_t> garbage(good.begin(), good.begin() + 20);
    // The first 20 bytes keep the start of the headers; the rest is filler that no decoder can
    // read.
    garbage.resize(400, 0x5A);
    for (Transform t : {Transform::RotateClockwise, Transform::FlipHorizontal}) {
        EXPECT_THROW(TransformJpeg(truncated, t), Error);
        EXPECT_THROW(TransformJpeg(garbage, t), Error);
        // An empty input must be refused too.
        EXPECT_THROW(TransformJpeg(std::vector<uint8_t>{}, t), Error);
    }
}

}  // namespace
}  // namespace lumetra::source_edit
