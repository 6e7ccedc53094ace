// GIF frames with their graphic-control data, the alpha helpers, the EXIF record and the date text.

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <ctime>
#include <filesystem>

#include "codec_test_support.h"
#include "core/codecs/alpha.h"
#include "core/codecs/decode.h"
#include "core/codecs/exif_read.h"
#include "core/codecs/exif_thumbnail.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

using test::Q;
namespace fs = std::filesystem;

// Folder of real camera files under the build's test-data path; the EXIF, thumbnail and decode-all
// tests below read from it, and the last test walks every entry in it.
const fs::path kPhotos = fs::path(LUMETRA_TEST_DATA) / "photos";

TEST(GifAnimation, FramesPositionsAndGraphicControl) {
    const auto file = test::ScratchDir() / "anim.gif";
    // Three frames: a 12 × 9 red frame that fills the screen, a 4 × 3 blue frame at offset (2, 1),
    // and a 5 × 2 lime frame at (0, 7); each gets its own delay and disposal, and the animation
    // loops forever.
    ASSERT_TRUE(test::Convert("-dispose Background -delay 10 -size 12x9 xc:red "
                              "-dispose Previous -delay 20 \\( -size 4x3 xc:blue -set page +2+1 \\) "
                              "-dispose None -delay 30 \\( -size 5x2 xc:lime -set page +0+7 \\) -loop 0 " + Q(file)));
    const GifAnimation a = ReadGifAnimation(file);
    EXPECT_EQ(a.screen_width, 12);
    EXPECT_EQ(a.screen_height, 9);
    EXPECT_EQ(a.loop_count, 0);
    ASSERT_EQ(a.frames.size(), 3u);
    // GIF disposal codes: Background is 2, Previous is 3 and None is 1, in the same order as the
    // frames built above.
    const int delays[] = {10, 20, 30}, disposals[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(a.frames[i].has_graphic_control);
        EXPECT_EQ(a.frames[i].delay, delays[i]) << i;
        EXPECT_EQ(a.frames[i].disposal, disposals[i]) << i;
    }
    const GifFrame& f = a.frames[1];
    EXPECT_EQ(f.left, 2);
    EXPECT_EQ(f.top, 1);
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 3);
    // 4 × 3 = 12 palette indexes, one per pixel of the second frame, each of which must resolve to
    // blue.
    ASSERT_EQ(f.indexes.size(), 12u);
    for (uint8_t i : f.indexes) EXPECT_EQ(f.palette.at(i), (PaletteColor{0, 0, 255}));
    EXPECT_EQ(Probe(file).frame_count, 3);

    // The first frame decodes as the picture.
    const DecodedImage first = Decode(file);
    EXPECT_EQ(first.bitmap.Width, 12);
    // (5, 5) lies inside the first, all-red frame.
    EXPECT_EQ(first.bitmap.at(5, 5).r, 255);
    EXPECT_FALSE(first.has_alpha());
}

TEST(GifAnimation, Transparency) {
    const auto file = test::ScratchDir() / "transparent.gif";
    // A 5 × 5 white square with one black pixel at (2, 2); white is then made the transparent
    // colour.
    ASSERT_TRUE(test::Convert("-size 5x5 xc:white -fill black -draw 'point 2 2' -transparent white " + Q(file)));
    const GifAnimation a = ReadGifAnimation(file);
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_TRUE(a.frames[0].transparent);
    // Index 0 is the top-left pixel, which was white and so became transparent.
    EXPECT_EQ(a.frames[0].indexes[0], a.frames[0].transparent_index);
    // 2 · 5 + 2 = 12 is the row-major position of the black pixel at (2, 2).
    EXPECT_NE(a.frames[0].indexes[2 * 5 + 2], a.frames[0].transparent_index);
    const DecodedImage img = Decode(file);
    ASSERT_TRUE(img.has_alpha());
    // Alpha runs row-major, like the indexes: 0 where the transparent index was used, 255
    // elsewhere.
    EXPECT_EQ(img.alpha[0], 0);
    EXPECT_EQ(img.alpha[2 * 5 + 2], 255);
    // A JPEG is refused by the GIF reader with an Error rather than read as an empty animation.
    EXPECT_THROW(ReadGifAnimation(kPhotos / "Canon_40D.jpg"), Error);
}

// First pixel half transparent (alpha 128), second opaque; built fresh for each use because the
// alpha helpers change or take over the image.
DecodedImage TwoPixels() {
    DecodedImage img;
    img.bitmap = Bitmap(2, 1);
    img.bitmap.at(0, 0) = {200, 100, 0};  // b, g, r
    img.bitmap.at(1, 0) = {10, 20, 30};
    img.alpha = {128, 255};
    return img;
}

TEST(Alpha, FlattenMaskLogoAndPattern) {
    DecodedImage img = TwoPixels();
    FlattenOnto(img, {0, 0, 0});
    // (200·128 + 127) div 255 = 100, (100·128 + 127) div 255 = 50; the opaque pixel is untouched.
    EXPECT_EQ(img.bitmap.at(0, 0).b, 100);
    EXPECT_EQ(img.bitmap.at(0, 0).g, 50);
    EXPECT_EQ(img.bitmap.at(0, 0).r, 0);
    EXPECT_EQ(img.bitmap.at(1, 0).r, 30);

    const LogoPicture logo = MakeLogoPicture(TwoPixels());
    // On white: (200·128 + 255·127 + 127) div 255 = 227; red 0 → (255·127 + 127) div 255 = 127.
    EXPECT_EQ(logo.map.at(0, 0).b, 227);
    EXPECT_EQ(logo.map.at(0, 0).r, 127);
    EXPECT_EQ(logo.mask.at(0, 0).g, 128);
    EXPECT_EQ(logo.mask.at(1, 0).r, 255);

    DecodedImage opaque;
    opaque.bitmap = Bitmap(3, 2);
    // An image with no alpha gives a mask of the bitmap's size that is fully opaque (255)
    // everywhere.
    const Bitmap mask = AlphaMask(opaque);
    EXPECT_EQ(mask.at(2, 1).b, 255);

    Bitmap map, pattern_mask;
    // Without alpha there is no pattern: the call returns false and leaves the output bitmaps
    // untouched and empty.
    EXPECT_FALSE(ReadPatternPicture(std::move(opaque), map, pattern_mask));
    EXPECT_TRUE(map.empty());
    ASSERT_TRUE(ReadPatternPicture(TwoPixels(), map, pattern_mask));
    EXPECT_EQ(map.at(0, 0).b, 200);  // colours as stored, not flattened
    EXPECT_EQ(pattern_mask.at(0, 0).r, 128);
}

TEST(ExifRecord, CameraFieldsFromRealPhotos) {
    const auto path = kPhotos / "Canon_40D.jpg";
    const ImageInfo info = Probe(path);
    // The path is passed as well as the probe result, because the date falls back to the file's
    // own time when EXIF has none.
    const ExifRecord e = MakeExifRecord(info, path);
    EXPECT_TRUE(e.has_exif);
    EXPECT_EQ(e.exif_make, "Canon");
    EXPECT_EQ(e.exif_model, "Canon EOS 40D");
    EXPECT_EQ(e.exif_Original_DateTime, "2008:05:30 15:56:01");
    EXPECT_EQ(e.exif_datetime, "2008-07-31 10:38:11");  // from DateTime, not DateTimeOriginal
    EXPECT_DOUBLE_EQ(e.exif_fnumber, 7.1);
    EXPECT_DOUBLE_EQ(e.exif_Fstops, 7.1);
    EXPECT_DOUBLE_EQ(e.exif_exposuretime, 1.0 / 160);
    EXPECT_EQ(e.EXIF_ISO_speed, 100);
    EXPECT_EQ(e.EXIF_Flash, 9);
    EXPECT_EQ(e.EXIF_PixelXDimension, 100);
    EXPECT_EQ(e.EXIF_PixelYDimension, 68);

    const ExifRecord nikon = MakeExifRecord(Probe(kPhotos / "Nikon_D70.jpg"), kPhotos / "Nikon_D70.jpg");
    EXPECT_EQ(nikon.exif_make, "NIKON CORPORATION");
    EXPECT_EQ(nikon.exif_Original_DateTime, "2008:03:15 09:52:01");

    // XMP but no EXIF: nothing numeric set, the date from the file.
    const ExifRecord none = MakeExifRecord(Probe(kPhotos / "invalid_image01551.jpg"), kPhotos / "invalid_image01551.jpg");
    EXPECT_FALSE(none.has_exif);
    EXPECT_EQ(none.exif_fnumber, 0);
}

// An EXIF block with the given DateTime, built with Exiv2 as a camera would store it.
ImageInfo InfoWithDateTime(const std::string& datetime) {
    Exiv2::ExifData ed;
    ed["Exif.Image.Make"] = "TestCam";
    // An empty string leaves the tag out entirely, which is how the absent-date case is built.
    if (!datetime.empty()) ed["Exif.Image.DateTime"] = datetime;
    // The record strips the charset prefix and keeps the UTF-8 text, as the absent-date case
    // checks.
    ed["Exif.Photo.UserComment"] = "charset=Unicode Grüße";
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, ed);
    ImageInfo info;
    info.width = 4;
    info.height = 3;
    // The encoded EXIF bytes go where a probe would put them; width and height are the only other
    // fields set.
    info.metadata.exif.assign(blob.begin(), blob.end());
    return info;
}

TEST(ExifRecord, DateTextRules) {
    const auto file = test::ScratchDir() / "dated.png";
    // The contents do not matter; only the file's timestamps feed the fallback date.
    test::WriteBytes(file, {1, 2, 3});
    EXPECT_EQ(MakeExifRecord(InfoWithDateTime("2011:07:04 18:30:05"), file).exif_datetime, "2011-07-04 18:30:05");

    // All zeros is present but no date: the time of reading.
    const std::time_t before = std::time(nullptr);
    const std::string zeros = MakeExifRecord(InfoWithDateTime("0000:00:00 00:00:00"), file).exif_datetime;
    const std::time_t after = std::time(nullptr);
    std::tm lb{}, la{};
    localtime_r(&before, &lb);
    localtime_r(&after, &la);
    EXPECT_TRUE(zeros == FormatDateText(lb) || zeros == FormatDateText(la)) << zeros;

    // Absent: the file's creation (or modification) time.
    const ExifRecord absent = MakeExifRecord(InfoWithDateTime(""), file);
    std::tm created{};
    // Dereferenced directly: the file was just written, so its time is expected to be available.
    const std::time_t ct = *FileCreationTime(file);
    localtime_r(&ct, &created);
    EXPECT_EQ(absent.exif_datetime, FormatDateText(created));
    // The file was written moments before, so its time must fall within 5 seconds of the reading
    // taken before the zero-date call.
    EXPECT_LE(std::abs(std::difftime(ct, before)), 5.0);
    EXPECT_EQ(absent.exif_UserComments, "Grüße");
    EXPECT_EQ(absent.exif_make, "TestCam");

    struct {
        const char* text;
        bool valid;
    } const cases[] = {{"2012:02:29 23:59:59", true}, {"2011:02:29 12:00:00", false}, {"2011:13:01 00:00:00", false},
                       {"2011:04:31 00:00:00", false}, {"2011:04:30 24:00:00", false}, {"2011-04-30 10:00:00", false},
                       {"2011:04:30 10:00", false},     {"2000:01:01 00:00:00", true}};
    for (const auto& c : cases) EXPECT_EQ(ParseExifDateTime(c.text).has_value(), c.valid) << c.text;
}

TEST(ExifThumbnail, StoredPreviewOrEmpty) {
    const ImageInfo ixus = Probe(kPhotos / "exif-org_canon-ixus.jpg");
    // This camera file stores a 160 × 120 preview in its EXIF.
    const Bitmap thumb = ExtractExifThumbnail(ixus.metadata);
    EXPECT_EQ(thumb.Width, 160);
    EXPECT_EQ(thumb.Height, 120);
    EXPECT_TRUE(ExtractExifThumbnail(Probe(kPhotos / "invalid_image01551.jpg").metadata).empty());
    Metadata junk;
    // Malformed EXIF bytes give an empty bitmap rather than an exception.
    junk.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0xFF, 0xFF};
    EXPECT_TRUE(ExtractExifThumbnail(junk).empty());
}

TEST(Metadata, CarriedFromOtherContainers) {
    // A PNG converted from a camera JPEG keeps its EXIF in a text chunk; the probe brings it back.
    const auto png = test::ScratchDir() / "with_exif.png";
    // Converting the JPEG to PNG carries its EXIF along; the probe must find it again in the PNG.
    ASSERT_TRUE(test::Convert(Q(kPhotos / "Canon_40D.jpg") + " " + Q(png)));
    const ImageInfo info = Probe(png);
    EXPECT_FALSE(info.metadata.exif.empty());
    EXPECT_EQ(MakeExifRecord(info, png).exif_model, "Canon EOS 40D");
    // A JPEG's own blocks are kept byte for byte.
    const ImageInfo jpeg = Probe(kPhotos / "xmp_no_exif.jpg");
    // XMP is kept as text, so the packet's opening element can be searched for directly.
    EXPECT_NE(jpeg.metadata.xmp.find("<x:xmpmeta"), std::string::npos);
    EXPECT_FALSE(jpeg.metadata.iptc.empty());
    EXPECT_FALSE(jpeg.metadata.icc.empty());
}

TEST(RealPhotos, EveryCameraFileDecodes) {
    // Every file in the photos folder except .md notes must decode to the size the probe reported.
    for (const auto& entry : fs::directory_iterator(kPhotos)) {
        if (entry.path().extension() == ".md") continue;
        const DecodedImage img = Decode(entry.path());
        EXPECT_EQ(img.bitmap.Width, img.info.width) << entry.path();
        EXPECT_EQ(img.bitmap.Height, img.info.height) << entry.path();
    }
}

}  // namespace
}  // namespace lumetra::codecs
