// Rotating a photo in place: the file is rewritten with its EXIF kept and brought up to date, and any
// failure leaves the original bytes untouched.

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/error.h"
#include "core/source_edit/exiv2_support_internal.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/rotate_source.h"
#include "jpeg_fixtures.h"

namespace lumetra::source_edit {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

std::string Tag(const std::vector<uint8_t>& jpeg, const char* key) {
    ExivImage img = OpenExiv(jpeg);
    auto it = img->exifData().findKey(Exiv2::ExifKey(key));
    return it == img->exifData().end() ? std::string("<none>") : it->toString();
}

TEST(RotateSource, QuarterTurnKeepsExifAndRebuildsItsThumbnail) {
    TempDir dir;
    // 480 × 360 at 4:2:0: the right edge is whole MCUs (lossless), the bottom edge is not (re-encoded).
    const fs::path photo = dir.Copy(Photo("Canon_PowerShot_S40.jpg"));
    const auto before = ReadAll(photo);
    const std::string model = Tag(before, "Exif.Image.Model");
    ASSERT_NE(model, "<none>");

    struct Step {
        Transform t;
        bool lossless;
    };
    // Counter-clockwise runs first and clockwise second, so the second step undoes the first, and
    // each step expects r.lossless to be true.
    for (Step step : {Step{Transform::RotateCounterClockwise, true}, Step{Transform::RotateClockwise, true}}) {
        RotateSourceResult r = RotateSource(photo, step.t);
        const auto now = ReadAll(photo);
        // After the first step the photo stands 360 wide and 480 tall. The second step brings it
        // back to 480 × 360.
        const bool turned_once = step.t == Transform::RotateCounterClockwise;
        EXPECT_EQ(r.width, turned_once ? 360 : 480);
        EXPECT_EQ(r.height, turned_once ? 480 : 360);
        EXPECT_EQ(r.lossless, step.lossless);
        const JpegHeader h = ReadJpegHeader(now);
        EXPECT_EQ(h.width, r.width);
        EXPECT_EQ(Tag(now, "Exif.Image.Model"), model);
        // The pixel dimension tags must follow the new size, not keep the camera's old values.
        EXPECT_EQ(Tag(now, "Exif.Photo.PixelXDimension"), std::to_string(r.width));
        EXPECT_EQ(Tag(now, "Exif.Photo.PixelYDimension"), std::to_string(r.height));
        // The thumbnail shows the new orientation.
        ExivImage img = OpenExiv(now);
        Exiv2::ExifThumbC thumb(img->exifData());
        const Exiv2::DataBuf tb = thumb.copy();
        ASSERT_GT(tb.size_, 0);
        // Only the thumbnail's header is read. Its aspect must match the picture's, so a thumbnail
        // left unturned fails here.
        const JpegHeader th = ReadJpegHeader(std::span<const uint8_t>(tb.pData_, static_cast<size_t>(tb.size_)));
        EXPECT_EQ(th.width > th.height, r.width > r.height);
        // The thumbnail's long side must be no more than 160 pixels.
        EXPECT_LE(std::max(th.width, th.height), 160);
    }
    // Turned there and back losslessly: the same picture, to the last pixel.
    const Bitmap a = DecodeJpegReduced(ReadAll(photo), 1 << 20), b = DecodeJpegReduced(before, 1 << 20);
    ASSERT_EQ(a.Width, b.Width);
    ASSERT_EQ(a.Height, b.Height);
    // Each row is compared as Width × 3 bytes, one byte per channel, so any pixel changed by a
    // round trip that was not exact fails.
    for (int y = 0; y < a.Height; ++y)
        ASSERT_EQ(std::memcmp(a.Pixels[y], b.Pixels[y], static_cast<size_t>(a.Width) * 3), 0) << "row " << y;
}

TEST(RotateSource, ReencodedPhotoKeepsItsMetadataAndQuality) {
    TempDir dir;
    const fs::path photo = dir.Copy(Photo("Canon_40D.jpg"));  // 100 × 68 at 4:4:4: no whole-MCU edges
    const auto before = ReadAll(photo);
    RotateSourceResult r = RotateSource(photo, Transform::FlipVertical);
    EXPECT_FALSE(r.lossless);
    const auto after = ReadAll(photo);
    EXPECT_EQ(Tag(after, "Exif.Image.Make"), Tag(before, "Exif.Image.Make"));
    EXPECT_EQ(Tag(after, "Exif.Photo.DateTimeOriginal"), Tag(before, "Exif.Photo.DateTimeOriginal"));
    // The quality estimated from the header must match, so re-encoding must not fall back to some
    // other quality.
    EXPECT_EQ(ReadJpegHeader(after).quality, ReadJpegHeader(before).quality);
    EXPECT_EQ(ReadJpegHeader(after).width, 100);
}

TEST(RotateSource, FailuresLeaveTheFileUntouched) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read_only;
    };
    const auto good = MakeJpeg(Quadrants(32, 32), 80);
    // The first half of a valid JPEG, cut off mid-scan.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    const Case cases[] = {
        {"damaged.jpg", truncated, false},
        {"readonly.jpg", good, true},
        {"picture.tif", ReadAll(Photo("tiff_Arbitro.tiff")), false},  // its EXIF could not be kept
        {"jpeg-named.png", good, false},  // content and name disagree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir.path() / c.name;
        WriteAll(p, c.bytes);
        // With only owner read permission, writing the result fails after the picture has been
        // turned.
        if (c.read_only) fs::permissions(p, fs::perms::owner_read);
        EXPECT_THROW(RotateSource(p, Transform::RotateClockwise), Error);
        EXPECT_EQ(ReadAll(p), c.bytes);
    }
    // A path that does not exist throws and must not be created.
    EXPECT_THROW(RotateSource(dir.path() / "missing.jpg", Transform::FlipHorizontal), Error);
    // No temporary files are left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    // Only the four case files remain. Any temporary file or a created missing.jpg would raise the
    // count.
    EXPECT_EQ(files, 4);
}

TEST(RotateSource, PhotoWithoutExifStaysWithoutExif) {
    TempDir dir;
    const fs::path p = dir.path() / "plain.jpg";
    WriteAll(p, MakeJpeg(Quadrants(48, 32), 70));
    RotateSource(p, Transform::RotateClockwise);
    const auto after = ReadAll(p);
    // Rotation must not add an EXIF block to a file that had none.
    EXPECT_TRUE(OpenExiv(after)->exifData().empty());
    // A clockwise turn of 48 × 32 gives a width of 32.
    EXPECT_EQ(ReadJpegHeader(after).width, 32);
}

}  // namespace
}  // namespace lumetra::source_edit

#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/read_gif.h"
#include "core/codecs/write_gif_animation.h"

namespace lumetra::source_edit {
namespace {

TEST(RotateSource, OtherTypesAreTurnedInTheirOwnTypeAndDepth) {
    TempDir dir;
    Bitmap pic(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) pic.at(x, y) = {uint8_t(40 * x), uint8_t(80 * y), uint8_t(7 * x + y)};
    const fs::path bmp = dir.path() / "small.bmp";
    WriteAll(bmp, codecs::EncodeBmp(pic, codecs::Depth::TrueColor, 0, 0));
    const RotateSourceResult r = RotateSource(bmp, Transform::RotateClockwise);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 5);
    const codecs::DecodedImage back = codecs::Decode(bmp);
    EXPECT_EQ(back.info.format, codecs::ImageFormat::Bmp);
    EXPECT_EQ(back.info.bits_per_pixel(), 24);
    const Bitmap want = Apply(pic, Transform::RotateClockwise);
    // The loop walks the turned picture, 3 wide and 5 tall, and compares only the b and r channels
    // against Apply's result.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(back.bitmap.at(x, y).b, want.at(x, y).b) << x << "," << y;
            EXPECT_EQ(back.bitmap.at(x, y).r, want.at(x, y).r) << x << "," << y;
        }
}

TEST(RotateSource, AnimatedGifKeepsItsFramesAndDelays) {
    TempDir dir;
    codecs::GifAnimationWriter writer(codecs::GifAnimationOption::AdaptivePalette);
    for (int i = 0; i < 5; ++i) {
        Bitmap frame(8, 4);
        frame.Fill({uint8_t(50 * i), 0, uint8_t(255 - 50 * i)});
        codecs::GifControl control;
        // The delays run from 10 to 14, so a dropped or reordered frame shows up as a wrong delay.
        control.delay = 10 + i;
        writer.AddFrame(frame, control);
    }
    const fs::path gif = dir.path() / "anim.gif";
    WriteAll(gif, writer.Finish());
    RotateSource(gif, Transform::RotateCounterClockwise);
    const codecs::GifAnimation back = codecs::ReadGifAnimation(gif);
    // A counter-clockwise turn swaps the 8 × 4 screen to 4 × 8. A loop count of 0 must still be
    // there after the rewrite.
    EXPECT_EQ(back.screen_width, 4);
    EXPECT_EQ(back.screen_height, 8);
    EXPECT_EQ(back.loop_count, 0);
    ASSERT_EQ(back.frames.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back.frames[size_t(i)].delay, 10 + i);
}

// An animation whose frames together pass the pixel limit is refused for that reason, not as damaged.
TEST(RotateSource, AGifPastThePixelLimitSaysSo) {
    TempDir dir;
    codecs::GifAnimationWriter writer(codecs::GifAnimationOption::AdaptivePalette);
    for (int i = 0; i < 2; ++i) {
        Bitmap frame(8, 4);
        frame.Fill({uint8_t(100 * i), 0, 0});
        writer.AddFrame(frame, codecs::GifControl{});
    }
    std::vector<uint8_t> bytes = writer.Finish();
    // The second image descriptor claims 30000 x 30000: 900 million pixels, read before any of its data.
    size_t at = bytes.size();
    // The scan starts at 13, after the GIF header and the logical screen descriptor. It looks for
    // an image separator 0x2C whose width low byte (offset 5) is 8 and height low byte (offset 7)
    // is 4. The second match is the second frame. The bound i + 9 keeps every index read inside
    // the buffer.
    for (size_t i = 13, seen = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0x2C && bytes[i + 5] == 8 && bytes[i + 7] == 4 && ++seen == 2) at = i;
    ASSERT_LT(at, bytes.size());
    // The width and height fields are little-endian, so 30000 is written as its low byte and then
    // its high byte.
    for (const size_t k : {at + 5, at + 7}) bytes[k] = 30000 & 0xFF, bytes[k + 1] = 30000 >> 8;
    const fs::path gif = dir.path() / "huge.gif";
    WriteAll(gif, bytes);
    try {
        RotateSource(gif, Transform::RotateClockwise);
        ADD_FAILURE() << "turned";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("million pixels"), std::string::npos) << e.what();
        // The refusal must name the pixel limit and must not call the file damaged.
        EXPECT_EQ(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
    }
    // The refused file must still hold exactly the bytes that were written.
    EXPECT_EQ(ReadAll(gif), bytes);
}

}  // namespace
}  // namespace lumetra::source_edit
