// Probing: format from content, header values, and the edge cases the photo list relies on; hostile
// input (lying sizes and offsets, truncation, corruption) gives lumetra::Error and nothing worse.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "codec_test_support.h"
#include "core/codecs/create_from_file.h"
#include "core/codecs/decode.h"
#include "core/codecs/probe.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

using test::Q;
namespace fs = std::filesystem;

fs::path Fixture(const std::string& name, const std::string& args = "") {
    const auto file = test::ScratchDir() / name;
    // Arguments ending in a format prefix such as "BMP3:" are joined to the file name.
    const std::string sep = !args.empty() && args.back() == ':' ? "" : " ";
    if (!fs::exists(file)) test::Convert(Q(test::SourcePicture(false)) + " " + args + sep + Q(file));
    return file;
}

TEST(Probe, FormatComesFromContentNotName) {
    // A JPEG named photo.jp (the photo list lets ".JP" through) is probed as the JPEG it is.
    const auto jp = test::ScratchDir() / "photo.jp";
    fs::copy_file(Fixture("probe.jpg"), jp, fs::copy_options::overwrite_existing);
    const ImageInfo info = Probe(jp);
    EXPECT_EQ(info.format, ImageFormat::Jpeg);
    EXPECT_EQ(info.width, 37);
    EXPECT_EQ(info.height, 23);
    EXPECT_EQ(info.bits_per_pixel(), 24);
    EXPECT_GT(info.jpeg_quality, 0);

    // A PNG named .jpg, a text file named .jpg and a folder named .jpg.
    const auto png = test::ScratchDir() / "really_png.jpg";
    fs::copy_file(Fixture("probe.png"), png, fs::copy_options::overwrite_existing);
    EXPECT_EQ(Probe(png).format, ImageFormat::Png);
    const auto text = test::ScratchDir() / "notes.jpg";
    test::WriteBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    EXPECT_THROW(Probe(text), Error);
    const auto folder = test::ScratchDir() / "x.jpg";
    fs::create_directories(folder);
    EXPECT_THROW(Probe(folder), Error);
    EXPECT_THROW(Probe(test::ScratchDir() / "missing.png"), Error);
    EXPECT_THROW(Probe(test::ScratchDir() / "empty.bmp"), Error);
}

TEST(Probe, ZeroSizeHeaderIsReportedAndCannotDecode) {
    auto bytes = test::ReadBytes(Fixture("zero.bmp", "BMP3:"));
    bytes[18] = bytes[19] = bytes[20] = bytes[21] = 0;  // width 0
    const ImageInfo info = ProbeMemory(bytes);
    EXPECT_EQ(info.format, ImageFormat::Bmp);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 23);
    EXPECT_THROW(DecodeMemory(bytes), Error);
}

TEST(Probe, ResolutionAndFrames) {
    const ImageInfo png = Probe(Fixture("dpi.png", "-units PixelsPerInch -density 300"));
    EXPECT_NEAR(png.dpi_x, 300, 0.1);
    EXPECT_NEAR(png.dpi_y, 300, 0.1);
    const ImageInfo tif = Probe(Fixture("dpi.tif", "-units PixelsPerCentimeter -density 100"));
    EXPECT_NEAR(tif.dpi_x, 254, 0.1);
    const auto pages = test::ScratchDir() / "pages.tif";
    test::Convert(Q(Fixture("probe.png")) + " " + Q(Fixture("probe.png")) + " " + Q(Fixture("probe.png")) + " " + Q(pages));
    EXPECT_EQ(Probe(pages).frame_count, 3);

    // An animated WebP: its canvas, its frame count, and its first frame as the picture.
    const auto webp = test::ScratchDir() / "anim.webp";
    ASSERT_TRUE(test::Convert("-delay 10 -size 8x6 xc:red xc:blue -define webp:lossless=true " + Q(webp)));
    const ImageInfo info = Probe(webp);
    EXPECT_EQ(info.frame_count, 2);
    EXPECT_EQ(info.width, 8);
    const DecodedImage first = Decode(webp);
    EXPECT_EQ(first.bitmap.Height, 6);
    EXPECT_EQ(first.bitmap.at(3, 3).r, 255);
    EXPECT_EQ(first.bitmap.at(3, 3).b, 0);
}

TEST(Probe, ReducedJpegDecodeUsesDctScaling) {
    const auto big = test::ScratchDir() / "big.jpg";
    if (!fs::exists(big)) test::Convert(Q(test::SourcePicture(false)) + " -resize 1600x1200! -quality 90 " + Q(big));
    DecodeOptions thumb;
    thumb.target_width = 140;
    thumb.target_height = 105;
    const DecodedImage small = Decode(big, thumb);
    EXPECT_EQ(small.bitmap.Width, 200);  // 1/8 scale: the smallest that still covers 140 × 105
    EXPECT_EQ(small.bitmap.Height, 150);
    EXPECT_EQ(small.info.width, 1600);  // the info keeps the file's own size
    DecodeOptions preview;
    preview.target_width = 800;
    preview.target_height = 800;
    const DecodedImage mid = Decode(big, preview);
    EXPECT_EQ(mid.bitmap.Width, 1200);  // 5/8 gives 1000 × 750, too low; 6/8 gives 1200 × 900
    EXPECT_EQ(mid.bitmap.Height, 900);
    EXPECT_EQ(Decode(Fixture("probe.png"), thumb).bitmap.Width, 37);  // others decode in full
}

TEST(Probe, PixelCapIsASetting) {
    DecodeOptions tight;
    tight.max_pixels = 37 * 23 - 1;
    EXPECT_THROW(Decode(Fixture("probe.png"), tight), Error);
    tight.max_pixels = 37 * 23;
    EXPECT_NO_THROW(Decode(Fixture("probe.png"), tight));
}

TEST(Hostile, AbsurdDimensionsAreRefusedBeforeAllocation) {
    auto bmp = test::ReadBytes(Fixture("huge.bmp", "BMP3:"));
    bmp[18] = 0xA0; bmp[19] = 0x86; bmp[20] = 0x01; bmp[21] = 0;  // width 100000
    bmp[22] = 0xA0; bmp[23] = 0x86; bmp[24] = 0x01; bmp[25] = 0;  // height 100000
    EXPECT_EQ(ProbeMemory(bmp).width, 100000);
    EXPECT_THROW(DecodeMemory(bmp), Error);

    auto png = test::ReadBytes(Fixture("huge.png", "PNG24:"));
    png[16] = 0; png[17] = 0; png[18] = 0xEA; png[19] = 0x60;  // width 60000 (IHDR CRC now wrong too)
    EXPECT_THROW(DecodeMemory(png), Error);

    auto tga = test::ReadBytes(Fixture("huge.tga"));
    tga[12] = tga[13] = tga[14] = tga[15] = 0xFF;  // 65535 × 65535 with a few bytes of data
    EXPECT_THROW(DecodeMemory(tga), Error);
}

TEST(Hostile, LyingOffsetsAndLoops) {
    auto bmp = test::ReadBytes(Fixture("offset.bmp", "BMP3:"));
    bmp[10] = 0xFF; bmp[11] = 0xFF; bmp[12] = 0xFF; bmp[13] = 0x7F;  // pixel data far beyond the end
    EXPECT_NO_THROW(ProbeMemory(bmp));
    // The offset is ignored for the one the headers imply, which still finds the pixels.
    EXPECT_EQ(DecodeMemory(bmp).bitmap.Width, 37);

    // An icon whose only entry points past the end of the file.
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 4, 0, 0, 0, 0, 1, 0};
    ico.resize(64);
    EXPECT_THROW(DecodeMemory(ico), Error);

    // A TIFF whose directory chain points back at itself: the page count stays finite.
    std::vector<uint8_t> tif = {'I', 'I', 42, 0, 8, 0, 0, 0,  // header, IFD at 8
                                3, 0,                             // 3 entries
                                0x00, 1, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // width 1
                                0x01, 1, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,  // height 1
                                0x11, 1, 4, 0, 1, 0, 0, 0, 50, 0, 0, 0,  // strip at 50
                                8, 0, 0, 0,                              // next IFD: itself
                                0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_NO_FATAL_FAILURE({
        try {
            EXPECT_LE(ProbeMemory(tif).frame_count, 2);
        } catch (const Error&) {
        }
    });
}

// Every decoder meets truncated and corrupted copies of a valid file: it may succeed or throw
// lumetra::Error, but nothing else (the sanitizer build also checks every access).
TEST(Hostile, TruncatedAndCorruptedFilesGiveErrors) {
    const std::pair<const char*, const char*> fixtures[] = {
        {"h.jpg", ""}, {"h.png", "-interlace PNG"}, {"h.gif", "-colors 64"}, {"h.bmp", "-compress RLE -colors 100 -type palette"},
        {"h.tif", "-compress lzw"}, {"h.tga", "-compress RLE"}, {"h.pcx", ""}, {"h.ico", ""}, {"h.ppm", ""},
        {"h.pgm", "-compress none"}, {"h.wbmp", ""}, {"h.psd", ""}, {"h.jp2", ""}, {"h.webp", ""}};
    int checked = 0;
    for (const auto& [name, args] : fixtures) {
        const std::string fname = name;
        const auto file = test::ScratchDir() / fname;
        const std::string prefix = fname == "h.bmp" ? "BMP3:" : "";
        if (!fs::exists(file)) test::Convert(Q(test::SourcePicture(false)) + " " + args + " " + prefix + Q(file));
        const auto good = test::ReadBytes(file);
        if (good.empty()) continue;
        ++checked;
        auto attempt = [&](const std::vector<uint8_t>& bytes, const std::string& what) {
            try {
                DecodedImage img = DecodeMemory(bytes);
                EXPECT_GT(img.bitmap.Width, 0) << fname << " " << what;
            } catch (const Error&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << fname << " " << what << ": unexpected exception " << e.what();
            }
        };
        for (size_t cut : {size_t{1}, size_t{7}, size_t{20}, size_t{60}, good.size() / 3, good.size() / 2,
                           good.size() - 16, good.size() - 1})
            if (cut < good.size()) attempt({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)}, "cut at " + std::to_string(cut));
        for (size_t at = 2; at < good.size(); at += 1 + good.size() / 40) {
            for (uint8_t x : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
                auto bad = good;
                bad[at] ^= x;
                attempt(bad, "byte " + std::to_string(at) + " ^ " + std::to_string(x));
            }
        }
    }
    EXPECT_GE(checked, 12);
}

TEST(CreateFromFile, ReadsBmpOnly) {
    const Bitmap bmp = CreateFromFile(Fixture("cff.bmp", "BMP3:"));
    EXPECT_EQ(bmp.Width, 37);
    EXPECT_EQ(bmp.Height, 23);
    const DecodedImage ref = Decode(Fixture("cff.bmp", "BMP3:"));
    EXPECT_EQ(std::memcmp(bmp.Bits, ref.bitmap.Bits, static_cast<size_t>(bmp.Size)), 0);
    EXPECT_THROW(CreateFromFile(Fixture("probe.png")), Error);
}

}  // namespace
}  // namespace lumetra::codecs
