// One fixture per type and variant, made by ImageMagick from a synthetic source; our decode must match
// ImageMagick's decode of the same file pixel for pixel (within a small tolerance for lossy types).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "codec_test_support.h"
#include "core/codecs/decode.h"
#include "core/codecs/probe.h"

namespace lumetra::codecs {
namespace {

using test::Q;

// One row per fixture: how to build it with ImageMagick's convert, which format Probe and Decode
// must report, and how far the decode may stray from ImageMagick's own reading of the same file.
struct Case {
    const char* name;
    const char* file;       // fixture name; its extension tells convert the format unless args say it
    const char* args;       // convert arguments between source and output
    const char* out_prefix; // e.g. "BMP3:" (may be empty)
    // Expected from both Probe and Decode for this fixture.
    ImageFormat format;
    // Passed to SourcePicture, so rows marked true are converted from a source with transparency.
    bool alpha_source;
    int tolerance;  // 0 for lossless types
};

// Each name becomes the test's name suffix through the generator at the bottom, so names must be
// unique and use only letters, digits and underscores.
const Case kCases[] = {
    {"jpeg_baseline", "base.jpg", "-quality 90", "", ImageFormat::Jpeg, false, 0},
    {"jpeg_progressive", "prog.jpg", "-quality 90 -interlace JPEG", "", ImageFormat::Jpeg, false, 0},
    {"jpeg_grey", "grey.jpg", "-colorspace gray", "", ImageFormat::Jpeg, false, 0},
    {"jpeg_cmyk", "cmyk.jpg", "-colorspace cmyk -quality 95", "", ImageFormat::Jpeg, false, 3},
    {"png_rgb", "rgb.png", "", "PNG24:", ImageFormat::Png, false, 0},
    {"png_rgba", "rgba.png", "", "PNG32:", ImageFormat::Png, true, 0},
    {"png_palette", "pal.png", "-colors 16", "PNG8:", ImageFormat::Png, false, 0},
    {"png_palette_trns", "trns.png", "", "PNG8:", ImageFormat::Png, true, 0},
    {"png_grey_1bit", "g1.png", "-colorspace gray -threshold 50% -depth 1", "", ImageFormat::Png, false, 0},
    {"png_grey_alpha", "ga.png", "-colorspace gray", "", ImageFormat::Png, true, 0},
    {"png_16bit", "p16.png", "-depth 16", "PNG48:", ImageFormat::Png, false, 0},
    {"png_interlaced", "inter.png", "-interlace PNG", "PNG32:", ImageFormat::Png, true, 0},
    {"gif", "pic.gif", "-colors 64", "", ImageFormat::Gif, false, 0},
    {"gif_transparent", "trans.gif", "-colors 32", "", ImageFormat::Gif, true, 0},
    {"gif_interlaced", "inter.gif", "-colors 64 -interlace GIF", "", ImageFormat::Gif, false, 0},
    {"bmp_24", "b24.bmp", "", "BMP3:", ImageFormat::Bmp, false, 0},
    {"bmp_32_alpha", "b32.bmp", "", "BMP:", ImageFormat::Bmp, true, 0},
    {"bmp_8", "b8.bmp", "-colors 200 -type palette", "BMP3:", ImageFormat::Bmp, false, 0},
    {"bmp_4", "b4.bmp", "-colors 16 -type palette -depth 4", "BMP3:", ImageFormat::Bmp, false, 0},
    {"bmp_1", "b1.bmp", "-monochrome -type bilevel", "BMP3:", ImageFormat::Bmp, false, 0},
    {"bmp_rle8", "rle8.bmp", "-colors 200 -type palette -compress RLE", "BMP3:", ImageFormat::Bmp, false, 0},
    {"bmp_565", "b565.bmp", "-define bmp:subtype=RGB565", "BMP:", ImageFormat::Bmp, false, 0},
    {"bmp_os2", "os2.bmp", "", "BMP2:", ImageFormat::Bmp, false, 0},
    {"tiff", "plain.tif", "", "", ImageFormat::Tiff, false, 0},
    {"tiff_lzw_alpha", "lzw.tif", "-compress lzw", "", ImageFormat::Tiff, true, 0},
    {"tiff_palette", "pal.tif", "-colors 16 -type palette", "", ImageFormat::Tiff, false, 0},
    {"tiff_bilevel", "bw.tif", "-monochrome -compress group4", "", ImageFormat::Tiff, false, 0},
    {"tiff_16bit", "t16.tif", "-depth 16", "", ImageFormat::Tiff, false, 0},
    {"tga_24", "t24.tga", "", "", ImageFormat::Tga, false, 0},
    {"tga_32", "t32.tga", "", "", ImageFormat::Tga, true, 0},
    {"tga_rle", "rle.tga", "-compress RLE", "", ImageFormat::Tga, true, 0},
    {"tga_grey", "grey.tga", "-colorspace gray", "", ImageFormat::Tga, false, 0},
    {"tga_palette", "pal.tga", "-colors 50 -type palette", "", ImageFormat::Tga, false, 0},
    {"pcx_24", "p24.pcx", "", "", ImageFormat::Pcx, false, 0},
    {"pcx_palette", "pal.pcx", "-colors 100 -type palette", "", ImageFormat::Pcx, false, 0},
    {"ico_32", "icon.ico", "", "", ImageFormat::Ico, true, 0},
    {"ico_palette", "pal.ico", "-colors 16 -type palette", "", ImageFormat::Ico, false, 0},
    {"cur", "pointer.cur", "", "", ImageFormat::Cur, true, 0},
    {"pnm_p1", "p1.pbm", "-compress none", "", ImageFormat::Pnm, false, 0},
    {"pnm_p2", "p2.pgm", "-compress none", "", ImageFormat::Pnm, false, 0},
    {"pnm_p3", "p3.ppm", "-compress none", "", ImageFormat::Pnm, false, 0},
    {"pnm_p4", "p4.pbm", "", "", ImageFormat::Pnm, false, 0},
    {"pnm_p5", "p5.pgm", "", "", ImageFormat::Pnm, false, 0},
    {"pnm_p6", "p6.ppm", "", "", ImageFormat::Pnm, false, 0},
    {"pnm_p6_16bit", "p16.ppm", "-depth 16", "", ImageFormat::Pnm, false, 0},
    {"wbmp", "pic.wbmp", "", "", ImageFormat::Wbmp, false, 0},
    {"psd_rle", "rle.psd", "", "", ImageFormat::Psd, false, 0},
    {"psd_raw", "raw.psd", "-compress none", "", ImageFormat::Psd, false, 0},
    {"psd_grey", "grey.psd", "-colorspace gray", "", ImageFormat::Psd, false, 0},
    {"jp2", "pic.jp2", "-quality 100", "", ImageFormat::Jpeg2000, false, 0},
    {"j2k_alpha", "pic.j2k", "-quality 100", "", ImageFormat::Jpeg2000, true, 0},
    {"webp_lossless", "ll.webp", "-define webp:lossless=true", "", ImageFormat::Webp, true, 0},
    {"webp_lossy", "lossy.webp", "-quality 90", "", ImageFormat::Webp, false, 3},
    {"heic", "pic.heic", "-quality 90", "", ImageFormat::Heif, false, 12},
};

// No state of its own; TestWithParam supplies GetParam for the Case row.
class DecodeTable : public testing::TestWithParam<Case> {};

TEST_P(DecodeTable, MatchesIndependentDecoder) {
    const Case& c = GetParam();
    // Fixtures live in the scratch directory, and one that already exists is reused rather than
    // rebuilt.
    const auto file = test::ScratchDir() / c.file;
    // The command is source, args, then prefix and output, e.g. for bmp_8: source -colors 200
    // -type palette BMP3:b8.bmp. If convert fails, the case is skipped rather than failed.
    if (!std::filesystem::exists(file) &&
        !test::Convert(Q(test::SourcePicture(c.alpha_source)) + " " + c.args + " " + c.out_prefix + Q(file)))
        GTEST_SKIP() << "ImageMagick cannot write " << c.name << " here";
    if (file.extension() == ".cur") {
        // ImageMagick writes icons only; a cursor is an icon with type 2 and a hot spot.
        auto bytes = test::ReadBytes(file);
        // Byte 2 is the low byte of the header's type field. The size check guards a truncated
        // file, and testing for 1 leaves an already patched file alone on later runs.
        if (bytes.size() > 3 && bytes[2] == 1) {
            bytes[2] = 2;
            test::WriteBytes(file, bytes);
        }
    }
    int rw = 0, rh = 0;
    std::vector<uint8_t> ref;
    // Fills rw, rh and a row-major RGBA buffer of rw × rh × 4 bytes; the last argument is true
    // only for TGA rows.
    ASSERT_TRUE(test::ReferenceRgba(file, rw, rh, ref, c.format == ImageFormat::Tga)) << "ImageMagick cannot read back " << file;

    // Probe reads only the header, so it is checked on its own against the reference size; EXPECT
    // keeps the test going to the full decode.
    const ImageInfo info = Probe(file);
    EXPECT_EQ(info.format, c.format) << FormatName(info.format);
    EXPECT_EQ(info.width, rw);
    EXPECT_EQ(info.height, rh);

    const DecodedImage img = Decode(file);
    // ASSERT, not EXPECT: the loop below indexes the decoded bitmap and alpha with the reference's
    // dimensions and would read out of range on a mismatch.
    ASSERT_EQ(img.bitmap.Width, rw);
    ASSERT_EQ(img.bitmap.Height, rh);
    EXPECT_EQ(img.info.format, c.format);
    // worst is the largest single-channel difference over all pixels; worst_x and worst_y keep
    // where it first occurs.
    int worst = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x) {
            // Row-major RGBA: for rw = 10 the pixel (3, 2) starts at (2 × 10 + 3) × 4 = 92. The
            // size_t cast keeps large pictures from overflowing int.
            const uint8_t* r = ref.data() + (static_cast<size_t>(y) * rw + x) * 4;
            const Bgr p = img.bitmap.at(x, y);
            // A decode without alpha counts as fully opaque, so any reference pixel with alpha
            // below 255 then shows as a difference.
            const int a = img.has_alpha() ? img.alpha[static_cast<size_t>(y) * rw + x] : 255;
            // The alpha difference always counts; the colour channels are added only for pixels
            // that are not fully transparent.
            int d = std::abs(a - r[3]);
            // Colour under full transparency is undefined; every format may store anything there.
            if (r[3] != 0)
                d = std::max({d, std::abs(p.r - r[0]), std::abs(p.g - r[1]), std::abs(p.b - r[2])});
            // Strict comparison, so ties keep the earliest pixel in row order.
            if (d > worst) {
                worst = d;
                worst_x = x;
                worst_y = y;
            }
        }
    // A tolerance of 0 demands an exact match on every counted channel.
    EXPECT_LE(worst, c.tolerance) << "largest difference at (" << worst_x << ", " << worst_y << ")";
}

// Produces names such as Types/DecodeTable.MatchesIndependentDecoder/png_rgba.
INSTANTIATE_TEST_SUITE_P(Types, DecodeTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace lumetra::codecs
