// The batch window's output choices kept between sessions.

#include <gtest/gtest.h>

#include "../support/temp_dir.h"
#include "core/batch/saved_output_options.h"

namespace lumetra::batch {
namespace {

using codecs::Depth;
using codecs::OutputOptions;
using lumetra::testing::TempDir;
using lumetra::testing::WriteAll;

// Every field the batch window shows, as a comparable tuple.
auto Shown(const OutputOptions& o) {
    // Lists the fields one by one so that EXPECT_EQ compares them all as one tuple and prints both
    // sides on a mismatch; a field left out here is never checked by these tests.
    return std::make_tuple(o.format, o.jpeg_quality, o.gif_transparent, o.gif_color, o.gif_depth, o.bmp_black_white,
                           o.bmp_depth, o.tga_compression, o.tga_depth, o.tif_compression, o.tif_depth,
                           o.ico_transparent, o.ico_color, o.ico_size, o.ico_depth, o.webp_quality, o.webp_lossless,
                           o.webp_effort, o.avif_quality, o.avif_speed, o.jxl_quality, o.jxl_lossless, o.jxl_effort,
                           o.metadata, o.color, o.new_dpi_enabled, o.new_dpi);
}

TEST(SavedOutputOptions, ANewFileGivesTheBatchWindowDefaults) {
    TempDir dir;
    platform::Settings settings(dir.path());
    // A fresh settings folder holds no saved choices, so every field must read back as in a
    // default-constructed OutputOptions.
    EXPECT_EQ(Shown(ReadSavedOutputOptions(settings)), Shown(OutputOptions{}));
}

TEST(SavedOutputOptions, EveryChoiceComesBackAfterASave) {
    TempDir dir;
    platform::Settings settings(dir.path());
    // A key outside the output options is set before the save, so the end of the test can show
    // whether saving kept the rest of the file.
    settings.SetSound(false);
    OutputOptions o;
    o.format = codecs::OutputFormat::Avif;
    o.jpeg_quality = 71;
    o.gif_transparent = true;
    o.gif_color = 0x123456;
    o.gif_depth = Depth::Mono;
    o.bmp_black_white = codecs::BmpBlackWhite::Dithering;
    o.bmp_depth = Depth::Colors16;
    o.tga_compression = true;
    o.tga_depth = Depth::Colors256;
    o.tif_compression = codecs::TiffCompression::Zip;
    o.tif_depth = Depth::Mono;
    o.ico_transparent = true;
    o.ico_color = 0xABCDEF;
    o.ico_size = 64;
    o.ico_depth = Depth::TrueColor;
    o.webp_quality = 55;
    o.webp_lossless = true;
    // Effort 0 for WebP and 9 for JPEG XL are accepted limits here, while the out-of-range test
    // rejects WebpEffort=7 and JxlEffort=0.
    o.webp_effort = 0;
    o.avif_quality = 33;
    o.avif_speed = 10;
    o.jxl_quality = 1;
    o.jxl_lossless = true;
    o.jxl_effort = 9;
    o.metadata = codecs::MetadataChoice::NoGps;
    o.color = codecs::ColorChoice::Srgb;
    o.new_dpi_enabled = true;
    o.new_dpi = 300;
    ASSERT_TRUE(SaveOutputOptions(settings, o));
    EXPECT_EQ(Shown(ReadSavedOutputOptions(settings)), Shown(o));
    EXPECT_FALSE(settings.Sound());  // the other keys stay
    // The format must also read back through the separate integer accessor, so the save has to
    // write that key too.
    EXPECT_EQ(settings.OutputFormat(), int(codecs::OutputFormat::Avif));  // the key older versions read
}

TEST(SavedOutputOptions, AValueOutOfItsRangeFallsBackToItsDefaultAlone) {
    TempDir dir;
    platform::Settings settings(dir.path());
    // Every line but AvifQuality=12 is out of range or not a number (TgaCompression=yes), so the
    // test checks that each field falls back on its own without pulling the good value down with
    // it.
    WriteAll(settings.path(),
             "[Setup]\nOutputFormat=12\nJpegQuality=0\nWebpQuality=101\nWebpEffort=7\nAvifSpeed=-1\nJxlEffort=0\n"
             "GifDepth=3\nBmpDepth=0\nIcoSize=48\nTifCompression=4\nMetadata=4\nColourConversion=2\nNewDpi=10001\n"
             "GifTransparentColor=16777216\nIcoTransparentColor=-1\nTgaCompression=yes\n"
             "AvifQuality=12\n");
    const OutputOptions d;
    const OutputOptions r = ReadSavedOutputOptions(settings);
    EXPECT_EQ(Shown(r), Shown([&] {
                  OutputOptions expected;
                  expected.avif_quality = 12;  // the one good value is kept
                  return expected;
              }()));
    EXPECT_EQ(r.format, d.format);
}

}  // namespace
}  // namespace lumetra::batch
