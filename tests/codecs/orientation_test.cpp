// EXIF orientation: reading the tag, turning pictures upright on decode, and the written EXIF saying 1.

#include "core/codecs/orientation.h"

#include <gtest/gtest.h>

#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/probe.h"
#include "../support/oriented_pictures.h"

namespace lumetra::codecs {
namespace {

using testing::FourQuarters;
using testing::JpegWithExif;
using testing::OrientationExif;
using testing::StoredFor;

// Compares only the blue, green and red channels of each pixel, after checking that both sizes
// agree. Tests use it to tell whether a turn put every pixel back in its place.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (a.at(x, y).b != b.at(x, y).b || a.at(x, y).g != b.at(x, y).g || a.at(x, y).r != b.at(x, y).r)
                return false;
    return true;
}

TEST(ExifOrientation, ReadsTheTagInBothByteOrdersAndIgnoresWhatIsNotOne) {
    // Every valid orientation must come back as written, first little-endian and then with the
    // flag set, the flag the last test calls big_endian.
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(ExifOrientation(OrientationExif(o)), o);
        EXPECT_EQ(ExifOrientation(OrientationExif(o, true)), o);
    }
    // Anything that is not a readable 1 to 8 falls back to 1, which means no turn. That covers the
    // values 0 and 9, an empty block, a cut entry and a bad IFD0 offset.
    EXPECT_EQ(ExifOrientation(OrientationExif(0)), 1);
    EXPECT_EQ(ExifOrientation(OrientationExif(9)), 1);
    EXPECT_EQ(ExifOrientation({}), 1);
    std::vector<uint8_t> cut = OrientationExif(6);
    cut.resize(18);  // the entry's value lies beyond the end
    EXPECT_EQ(ExifOrientation(cut), 1);
    std::vector<uint8_t> far = OrientationExif(6);
    far[4] = 0xF0;  // IFD0 offset past the block
    EXPECT_EQ(ExifOrientation(far), 1);
}

TEST(ExifOrientation, EveryOrientationTurnsTheStoredPictureUpright) {
    // A 3 × 2 picture of six different pixels shows every misplaced pixel.
    Bitmap upright(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) upright.at(x, y) = {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(100 * y), 7};
    // A picture larger than the tiles the turn works in, with no two neighbours alike.
    Bitmap large(150, 70);
    // A fixed seed gives the same picture on every run. The top byte of each step of this linear
    // congruential generator fills one channel byte, three per pixel.
    uint32_t seed = 1;
    for (int y = 0; y < large.Height; ++y)
        for (int i = 0; i < 3 * large.Width; ++i) large.row(y)[i] = static_cast<uint8_t>((seed = seed * 1664525 + 1013904223) >> 24);
    for (int o = 1; o <= 8; ++o) {
        // For each orientation, OrientBitmap must undo what StoredFor made. This is checked for
        // the 3 × 2 picture and for the picture that spans several tiles.
        const Bitmap stored = StoredFor(upright, o);
        EXPECT_TRUE(SamePixels(OrientBitmap(stored, o), upright)) << "orientation " << o;
        EXPECT_TRUE(SamePixels(OrientBitmap(StoredFor(large, o), o), large)) << "orientation " << o;

        DecodedImage image;
        image.bitmap = Bitmap::CreateCopy(stored);
        // There is one alpha byte per stored pixel, in row-major order. The row stride is the
        // stored width, which is 2 rather than 3 whenever the stored axes are swapped.
        image.alpha.resize(6);
        // The alpha plane turns with the pixels: alpha = the pixel's blue channel.
        for (int y = 0; y < stored.Height; ++y)
            for (int x = 0; x < stored.Width; ++x) image.alpha[y * stored.Width + x] = stored.at(x, y).b;
        image.info.width = stored.Width;
        image.info.height = stored.Height;
        // ApplyOrientation must turn the bitmap and the alpha plane together, and it must set the
        // info size to the upright 3 × 2.
        ApplyOrientation(image, o);
        EXPECT_EQ(image.info.width, 3);
        EXPECT_EQ(image.info.height, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(image.alpha[y * 3 + x], upright.at(x, y).b) << o;
    }
}

TEST(ExifOrientation, UprightDecodeOfAJpegTurnsItAndAPlainDecodeDoesNot) {
    const Bitmap upright = FourQuarters(64, 32);
    for (int o = 1; o <= 8; ++o) {
        // The file holds the stored pixels and the tag. Probing reports the tag as it is, before
        // any turn.
        const std::vector<uint8_t> file = JpegWithExif(StoredFor(upright, o), OrientationExif(o));
        EXPECT_EQ(ProbeMemory(file).orientation, o);
        DecodeOptions options;
        options.upright = true;
        const DecodedImage image = DecodeMemory(file, options);
        ASSERT_EQ(image.bitmap.Width, 64) << o;
        ASSERT_EQ(image.bitmap.Height, 32) << o;
        EXPECT_EQ(image.info.width, 64);
        // An upright decode resets the reported orientation to 1, because the pixels now need no
        // further turn.
        EXPECT_EQ(image.info.orientation, 1);
        // The centre of each quarter keeps its colour within JPEG's error.
        const struct { int x, y; Bgr want; } spots[] = {
            {16, 8, {0, 0, 255}}, {48, 8, {0, 255, 0}}, {16, 24, {255, 0, 0}}, {48, 24, {255, 255, 255}}};
        // Each spot is the centre of one 32 × 16 quarter. The tolerance of 24 absorbs JPEG's
        // error.
        for (const auto& s : spots) {
            const Bgr got = image.bitmap.at(s.x, s.y);
            EXPECT_NEAR(got.b, s.want.b, 24) << "orientation " << o << " at " << s.x << "," << s.y;
            EXPECT_NEAR(got.g, s.want.g, 24) << "orientation " << o << " at " << s.x << "," << s.y;
            EXPECT_NEAR(got.r, s.want.r, 24) << "orientation " << o << " at " << s.x << "," << s.y;
        }
        const DecodedImage as_stored = DecodeMemory(file);
        // A plain decode keeps the stored layout. Orientations 5 to 8 swap the axes, so the width
        // there is the upright height, 32.
        EXPECT_EQ(as_stored.bitmap.Width, o >= 5 ? 32 : 64);
    }
}

TEST(ExifOrientation, ReducedUprightDecodeCoversTheUprightTarget) {
    // With orientation 6, the upright 256 × 128 is stored with its axes swapped.
    const std::vector<uint8_t> file = JpegWithExif(StoredFor(FourQuarters(256, 128), 6), OrientationExif(6));
    DecodeOptions options;
    options.upright = true;
    options.target_width = 64;
    options.target_height = 32;
    const DecodedImage image = DecodeMemory(file, options);
    EXPECT_EQ(image.bitmap.Width, 64);  // a quarter-scale decode, turned
    EXPECT_EQ(image.bitmap.Height, 32);
    EXPECT_TRUE(image.reduced);
    // The info keeps the full upright size, even though the bitmap was decoded at a quarter of
    // each side.
    EXPECT_EQ(image.info.width, 256);
    EXPECT_EQ(image.info.height, 128);
}

TEST(ExifOrientation, WrittenExifSaysUpright) {
    const Bitmap pic = FourQuarters(64, 32);
    for (bool big_endian : {false, true}) {
        // The source says 6 in either byte order. The output EXIF goes with pixels that are
        // already upright, so it must read back as 1.
        const std::vector<uint8_t> exif = BuildOutputExif(OrientationExif(6, big_endian), pic, JpegWriteParams{});
        ASSERT_FALSE(exif.empty());
        EXPECT_EQ(ExifOrientation(exif), 1);
    }
}

}  // namespace
}  // namespace lumetra::codecs
