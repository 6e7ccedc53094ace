// Files that other readers open are read here too: stray bytes between JPEG segments are passed over,
// BigTIFF goes through libtiff, an OS/2 bitmap array shows its first bitmap. Each is read with a warning,
// and the list of readable types is one table that names every type the decoders read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/probe.h"
#include "core/codecs/readable_types.h"
#include "../source_edit/file_fixtures.h"
#include "../source_edit/jpeg_fixtures.h"
#include "../support/run_command.h"

namespace lumetra::codecs {
namespace {

namespace fs = std::filesystem;
using namespace source_edit::fixtures;
using lumetra::testing::RunCommand;

using lumetra::testing::Quote;

// Returns false on a size mismatch or at the first pixel whose r, g or b differs; two empty
// bitmaps compare equal.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x) {
            const Bgr p = a.at(x, y), q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

// Ends every line with a newline so one find() can search all warnings at once.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(TolerantRead, StrayBytesBetweenJpegSegmentsArePassedOverWithAWarning) {
    const std::vector<uint8_t> clean = MakeJpeg(Quadrants(24, 16), 90);
    // The assert guards the fixed offset: if the encoder's header layout moves, the test stops
    // here instead of inserting mid-segment.
    const size_t dqt = 20;  // after SOI and the JFIF segment that libjpeg-turbo writes
    ASSERT_EQ(clean[dqt], 0xFF);
    // The two-byte big-endian segment length counts itself but not the marker, so the next segment
    // starts at dqt + 2 + length; a length of 67 gives 89.
    const size_t after_dqt = dqt + 2 + (size_t{clean[dqt + 2]} << 8 | clean[dqt + 3]);
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    // Each case is spliced in whole, and the expected warning names its byte count.
    const Case cases[] = {
        {"2 bytes before a marker", dqt, {0x00, 0x00}},
        {"14 bytes after a segment", after_dqt, std::vector<uint8_t>(14, 0x5A)},
        {"a stuffed 0xFF 0x00 pair", dqt, {0xFF, 0x00}},
    };
    // The clean decode must carry no warning, so the single warning expected later comes from the
    // inserted bytes.
    const DecodedImage want = DecodeMemory(clean);
    EXPECT_TRUE(want.info.warnings.empty());
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<uint8_t> jpeg = clean;
        // Inserting rather than overwriting leaves every segment's length field still correct.
        jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(c.at), c.bytes.begin(), c.bytes.end());
        const DecodedImage got = DecodeMemory(jpeg);
        EXPECT_TRUE(SamePixels(got.bitmap, want.bitmap)) << c.what;
        ASSERT_EQ(got.info.warnings.size(), 1u) << c.what;
        // The search matches "2 stray byte" as a prefix, so "bytes" also passes.
        EXPECT_NE(got.info.warnings[0].find(std::to_string(c.bytes.size()) + " stray byte"), std::string::npos)
            << got.info.warnings[0];
        // libjpeg-based readers open it too, at the same size, and pass over as many bytes.
        const fs::path p = dir.path() / "stray.jpg";
        WriteAll(p, jpeg);
        // The output is expected to hold identify's extraneous-bytes message and to end with the
        // size printed by the format string.
        const std::string seen = RunCommand("identify -format '%wx%h' " + Quote(p)).out;
        EXPECT_NE(seen.find(std::to_string(c.bytes.size()) + " extraneous bytes"), std::string::npos) << seen;
        EXPECT_TRUE(seen.ends_with("24x16")) << seen;
    }
}

TEST(TolerantRead, BigTiffIsRead) {
    // command -v exits non-zero when tiffcp is not on the path.
    if (RunCommand("command -v tiffcp").status != 0) GTEST_SKIP() << "libtiff tools are not installed";
    Bitmap pic(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) pic.at(x, y) = {uint8_t(x * 30), uint8_t(y * 50), uint8_t(x * y * 7)};
    TempDir dir;
    const fs::path classic = dir.path() / "classic.tif", big = dir.path() / "big.tif";
    WriteAll(classic, EncodeTiff(pic, TiffWriteParams{}));
    ASSERT_EQ(RunCommand("tiffcp -8 " + Quote(classic) + " " + Quote(big)).status, 0);
    const std::vector<uint8_t> bytes = ReadAll(big);
    // Byte 2 of a classic TIFF header is 42; a BigTIFF has 43 there.
    ASSERT_EQ(bytes[2], 0x2B) << "tiffcp -8 did not write a BigTIFF";
    const DecodedImage image = Decode(big);
    EXPECT_EQ(image.info.format, ImageFormat::Tiff);
    EXPECT_TRUE(SamePixels(image.bitmap, pic));
}

// An OS/2 colour icon inside an array: its 1-bit mask (XOR and AND halves) first, then the colour bitmap.
std::vector<uint8_t> ColorIconArray(const Bitmap& color) {
    // Builds one array entry holding one colour icon; offsets in the file headers count from the
    // start of the whole file.
    const int w = color.Width, h = color.Height;
    // One-bit rows padded to four bytes: w = 6 gives (6 + 31) / 32 × 4 = 4.
    const uint32_t mask_stride = (static_cast<uint32_t>(w) + 31) / 32 * 4;
    // Three-byte pixels padded to four bytes per row: w = 6 needs 18 bytes, rounded to 20.
    const uint32_t color_stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
    // Array header 14, first file header 14, first info header 12, two palette entries of 3,
    // second file header 14 and second info header 12: 72 bytes before the mask.
    const uint32_t headers = 14 + 14 + 12 + 2 * 3 + 14 + 12;
    // The mask holds 2h rows, so with mask_stride 4 and h = 4 the colour data starts at 72 + 32 =
    // 104.
    const uint32_t mask_at = headers, color_at = mask_at + mask_stride * 2 * static_cast<uint32_t>(h);
    std::vector<uint8_t> f = {'B', 'A'};
    Le32(f, 14 + 14 + 12);
    Le32(f, 0);
    Le32(f, 0);
    // Writes a 14-byte header whose last field is the absolute offset of that bitmap's pixels.
    auto file_header = [&](uint32_t pixels) {
        f.insert(f.end(), {'C', 'I'});
        Le32(f, 14 + 12);
        Le16(f, 0);
        Le16(f, 0);
        Le32(f, pixels);
    };
    // A 12-byte header with 16-bit width and height, one plane and the given bits per pixel.
    auto info_header = [&](int height, int bpp) {
        Le32(f, 12);
        Le16(f, static_cast<uint32_t>(w));
        Le16(f, static_cast<uint32_t>(height));
        Le16(f, 1);
        Le16(f, static_cast<uint32_t>(bpp));
    };
    file_header(mask_at);
    // Height 2h because the mask stacks its two halves.
    info_header(2 * h, 1);
    f.insert(f.end(), {0, 0, 0, 255, 255, 255});
    file_header(color_at);
    info_header(h, 24);
    // Zero-filling up to color_at both skips and writes the mask; this needs f to be exactly
    // headers bytes long at this point.
    f.resize(color_at, 0);  // an empty mask: every pixel opaque
    // Rows go bottom-up, each pixel as b, g, r, each row zero-padded to color_stride.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) f.insert(f.end(), {color.at(x, y).b, color.at(x, y).g, color.at(x, y).r});
        f.resize(f.size() + (color_stride - static_cast<uint32_t>(w) * 3), 0);
    }
    return f;
}

TEST(TolerantRead, Os2BitmapArrayShowsItsFirstBitmap) {
    const std::vector<uint8_t> first = MakeBmp1({"110010", "011001", "001100"}, {0, 0, 200}, {240, 240, 0});
    const std::vector<uint8_t> second = MakeBmp1({"10", "01"}, {0, 0, 0}, {255, 255, 255});
    const std::vector<uint8_t> array = MakeBitmapArray({first, second});
    const DecodedImage want = DecodeMemory(first);
    const DecodedImage got = DecodeMemory(array);
    EXPECT_EQ(got.info.format, ImageFormat::Bmp);
    // Both bitmaps are counted as frames while the pixels come from the first only.
    EXPECT_EQ(got.info.frame_count, 2);
    EXPECT_TRUE(SamePixels(got.bitmap, want.bitmap));
    EXPECT_NE(Joined(got.info.warnings).find("array of 2 bitmaps"), std::string::npos) << Joined(got.info.warnings);
    const Bitmap icon = Quadrants(6, 4);
    const DecodedImage color = DecodeMemory(ColorIconArray(icon));
    EXPECT_TRUE(SamePixels(color.bitmap, icon));
    EXPECT_FALSE(color.info.warnings.empty());
}

TEST(ReadableTypes, EveryDecodedTypeHasItsExtensions) {
    // Walks every integer between the two enumerators, so each format whose value lies in that
    // range needs a table entry with at least one extension.
    for (int f = static_cast<int>(ImageFormat::Jpeg); f <= static_cast<int>(ImageFormat::Webp); ++f) {
        bool named = false;
        for (const ReadableType& t : ReadableTypes()) named |= static_cast<int>(t.format) == f && !t.extensions.empty();
        EXPECT_TRUE(named) << FormatName(static_cast<ImageFormat>(f)) << " has no extension";
    }
    const std::pair<const char*, ImageFormat> names[] = {
        {"a.AVIF", ImageFormat::Heif}, {"a.pgm", ImageFormat::Pnm},  {"a.ppm", ImageFormat::Pnm},
        {"a.JPE", ImageFormat::Jpeg},  {"a.tiff", ImageFormat::Tiff}, {"a.txt", ImageFormat::Unknown},
        {"README", ImageFormat::Unknown},
    };
    // The cases show that matching ignores case, that AVIF maps to Heif, and that an unknown or
    // missing extension gives Unknown.
    for (const auto& [name, format] : names) EXPECT_EQ(FormatOfExtension(name), format) << name;
}

}  // namespace
}  // namespace lumetra::codecs
