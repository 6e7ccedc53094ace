// Loading photos for the renderer through the codecs: upright by EXIF orientation, reduced decoding for the
// editor's preview with the preview's size and scales unchanged, full size for a batch run.

#include <gtest/gtest.h>

#include <cstdlib>

#include "../support/oriented_pictures.h"
#include "../support/temp_dir.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/decode.h"
#include "core/codecs/probe.h"
#include "core/render/renderer.h"

namespace lumetra::render {
namespace {

using testing::FourQuarters;
using testing::JpegWithExif;
using testing::OrientationExif;
using testing::StoredFor;

// WriteAll takes a string, so the bytes are copied into one.
void Save(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    testing::WriteAll(p, std::string(bytes.begin(), bytes.end()));
}

// StoredFor stores the picture so that applying orientation o gives the upright picture back. The
// loader must undo each of the eight orientations, in the editor and in a batch run alike.
TEST(PhotoLoader, PhotosAreComposedUprightInTheEditorAndTheBatch) {
    testing::TempDir dir;
    // The picture is 64 × 32, not square, so a missing or extra quarter turn changes the size and
    // fails the Width and Height assertions.
    const Bitmap upright = FourQuarters(64, 32);
    for (int o = 1; o <= 8; ++o) {
        const auto path = dir / ("o" + std::to_string(o) + ".jpg");
        Save(path, JpegWithExif(StoredFor(upright, o), OrientationExif(o)));
        for (bool batch : {false, true}) {
            Renderer r;
            r.BatchRunning = batch;
            ASSERT_TRUE(r.LoadPhoto(path)) << r.LastLoadError;
            ASSERT_EQ(r.image_show.Width, 64) << o;
            ASSERT_EQ(r.image_show.Height, 32) << o;
            // The points tested are the centres of the four quadrants. Their distinct colours tell
            // any wrong flip or turn apart.
            EXPECT_GT(r.image_show.at(16, 8).r, 200) << "red stays top left, orientation " << o;
            EXPECT_GT(r.image_show.at(48, 8).g, 200) << o;
            EXPECT_LT(r.image_show.at(48, 8).r, 60) << o;
            EXPECT_GT(r.image_show.at(16, 24).b, 200) << o;
            EXPECT_LT(r.image_show.at(16, 24).g, 60) << o;
            EXPECT_GT(r.image_show.at(48, 24).b, 200) << o;
            EXPECT_GT(r.image_show.at(48, 24).r, 200) << o;
        }
    }
}

// Orientation 6 is stored turned. The written JPEG holds the upright 32 × 64 pixels with
// orientation 1, so a viewer does not turn it a second time. Its EXIF is still kept.
TEST(PhotoLoader, ASidewaysPhotoIsWrittenUprightWithOrientationOne) {
    testing::TempDir dir;
    const auto path = dir / "portrait.jpg";
    Save(path, JpegWithExif(StoredFor(FourQuarters(32, 64), 6), OrientationExif(6)));
    Renderer r;
    r.BatchRunning = true;
    ASSERT_TRUE(r.LoadPhoto(path));
    const codecs::ImageInfo source = codecs::Probe(path);
    ASSERT_EQ(source.orientation, 6);
    codecs::OutputOptions options;
    options.format = codecs::OutputFormat::Jpeg;
    const std::vector<uint8_t> out =
        codecs::EncodeOutput(dir / "out.jpg", r.image_show, codecs::WriteSource{path, &source, nullptr}, options);
    const codecs::ImageInfo written = codecs::ProbeMemory(out);
    EXPECT_EQ(written.width, 32);
    EXPECT_EQ(written.height, 64);
    EXPECT_EQ(written.orientation, 1);
    ASSERT_FALSE(written.metadata.exif.empty());
}

TEST(PhotoLoader, LargeJpegPreviewComesFromAReducedDecodeWithTheSameGeometry) {
    testing::TempDir dir;
    // 1600 × 1200 turned to 1200 × 1600 by its orientation; the preview is 600 × 800 (a half-scale decode).
    Bitmap upright(1200, 1600);
    for (int y = 0; y < upright.Height; ++y)
        for (int x = 0; x < upright.Width; ++x)
            upright.at(x, y) = {static_cast<uint8_t>(x * 255 / 1199), static_cast<uint8_t>(y * 255 / 1599), 90};
    const auto path = dir / "big.jpg";
    Save(path, JpegWithExif(StoredFor(upright, 8), OrientationExif(8)));

    PhotoRequest seen{};
    int calls = 0;
    const PhotoLoader codec = CodecPhotoLoader();
    // The loader wraps the codec loader so the test can see the request the renderer sends and
    // check that the decode is reduced.
    Renderer r([&](const std::filesystem::path& p, const PhotoRequest& request) {
        seen = request;
        ++calls;
        LoadedPhoto photo = codec(p, request);
        EXPECT_TRUE(photo.reduced);
        EXPECT_EQ(photo.bitmap.Width, 600);  // DCT scale 1/2
        EXPECT_EQ(photo.bitmap.Height, 800);
        return photo;
    });
    ASSERT_TRUE(r.LoadPhoto(path));
    EXPECT_TRUE(seen.reduce_for_preview);
    EXPECT_EQ(r.image_show.Width, 600);
    EXPECT_EQ(r.image_show.Height, 800);
    // Each scale is the preview size over the upright full size: 600/1200 = 0.5, and 800/1600 =
    // 0.5.
    EXPECT_DOUBLE_EQ(r.PreviewScaleX, 600.0 / 1200);
    EXPECT_DOUBLE_EQ(r.PreviewScaleY, 800.0 / 1600);

    // The same preview from the full decode differs only by JPEG-level noise.
    codecs::DecodeOptions full;
    full.upright = true;
    const codecs::DecodedImage whole = codecs::Decode(path, full);
    Bitmap from_full(600, 800);
    whole.bitmap.SmoothResize(from_full);
    int64_t diff = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 600; ++x)
            diff += std::abs(from_full.at(x, y).g - r.image_show.at(x, y).g) + std::abs(from_full.at(x, y).r - r.image_show.at(x, y).r);
    // The sum covers the red and green channels of 600 × 800 pixels, which is 960000 samples. The
    // mean difference must stay under 1.5 levels.
    EXPECT_LT(static_cast<double>(diff) / (600 * 800 * 2), 1.5);

    // A batch run and the option off both load the full picture.
    Renderer batch;
    batch.BatchRunning = true;
    ASSERT_TRUE(batch.LoadPhoto(path));
    EXPECT_EQ(batch.image_show.Width, 1200);
    Renderer option_off;
    // With this option off, the editor also decodes all 1200 × 1600 pixels.
    option_off.ReduceLargePreviews = false;
    ASSERT_TRUE(option_off.LoadPhoto(path));
    EXPECT_EQ(option_off.image_show.Height, 1600);
}

TEST(PhotoLoader, TruncatedJpegFailsThePhotoWithAMessage) {
    testing::TempDir dir;
    // Cut in the headers, and in the picture data.
    for (int side : {32, 512}) {
        const std::vector<uint8_t> whole = JpegWithExif(FourQuarters(side, side), OrientationExif(1));
        // Integer arithmetic keeps three quarters of the bytes, rounded down.
        Save(dir / "cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 4)));
        Renderer r;
        r.BatchRunning = true;
        EXPECT_FALSE(r.LoadPhoto(dir / "cut.jpg"));
        // A failed load also leaves image_show empty.
        EXPECT_NE(r.LastLoadError.find("damaged or truncated"), std::string::npos) << r.LastLoadError;
        EXPECT_TRUE(r.image_show.empty());
    }
}

}  // namespace
}  // namespace lumetra::render
