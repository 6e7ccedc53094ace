// Variants no encoder at hand writes, built byte by byte: every pixel of the expected picture is known.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/probe.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(std::initializer_list<int> l) {
        for (int b : l) v.push_back(static_cast<uint8_t>(b));
        return *this;
    }
    Bytes& le16(int x) { return u8({x & 255, (x >> 8) & 255}); }
    Bytes& le32(int64_t x) { return u8({int(x & 255), int((x >> 8) & 255), int((x >> 16) & 255), int((x >> 24) & 255)}); }
    Bytes& be16(int x) { return u8({(x >> 8) & 255, x & 255}); }
    Bytes& be32(int64_t x) { return u8({int((x >> 24) & 255), int((x >> 16) & 255), int((x >> 8) & 255), int(x & 255)}); }
    Bytes& str(const std::string& s) {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& zeros(size_t n) {
        v.insert(v.end(), n, 0);
        return *this;
    }
};

// Rows of "RRGGBB" hex colours, top row first, plus optional alpha values.
void ExpectPixels(const DecodedImage& img, const std::vector<std::vector<uint32_t>>& rgb,
                  const std::vector<std::vector<int>>& alpha = {}) {
    ASSERT_EQ(img.bitmap.Height, static_cast<int>(rgb.size()));
    ASSERT_EQ(img.bitmap.Width, static_cast<int>(rgb[0].size()));
    for (size_t y = 0; y < rgb.size(); ++y)
        for (size_t x = 0; x < rgb[y].size(); ++x) {
            const Bgr p = img.bitmap.at(static_cast<int>(x), static_cast<int>(y));
            const uint32_t got = static_cast<uint32_t>(p.r) << 16 | p.g << 8 | p.b;
            EXPECT_EQ(got, rgb[y][x]) << "pixel (" << x << ", " << y << ")";
        }
    ASSERT_EQ(img.has_alpha(), !alpha.empty());
    for (size_t y = 0; y < alpha.size(); ++y)
        for (size_t x = 0; x < alpha[y].size(); ++x)
            EXPECT_EQ(img.alpha[y * rgb[0].size() + x], alpha[y][x]) << "alpha (" << x << ", " << y << ")";
}

Bytes BmpHeader(int w, int h, int bpp, int compression, int palette_entries, size_t pixel_bytes) {
    Bytes b;
    const int offset = 14 + 40 + 4 * palette_entries;
    b.str("BM").le32(offset + static_cast<int64_t>(pixel_bytes)).le32(0).le32(offset);
    b.le32(40).le32(w).le32(h).le16(1).le16(bpp).le32(compression).le32(static_cast<int64_t>(pixel_bytes));
    b.le32(2835).le32(2835).le32(palette_entries).le32(0);
    return b;
}

TEST(HandmadeVariants, BmpRle4WithDeltaAndAbsoluteRuns) {
    // 6 × 3, palette 0 black, 1 red, 2 green, 3 blue; bottom-up.
    Bytes b = BmpHeader(6, 3, 4, 2, 4, 0);
    b.u8({0, 0, 0, 0}).u8({0, 0, 255, 0}).u8({0, 255, 0, 0}).u8({255, 0, 0, 0});
    b.u8({6, 0x12, 0, 0});               // bottom row: 1 2 1 2 1 2, end of line
    b.u8({0, 4, 0x33, 0x21, 0, 0});  // middle row: absolute 3 3 2 1, end of line (rest stays black)
    b.u8({0, 2, 2, 0});                  // delta: right 2
    b.u8({2, 0x11, 0, 1});               // top row: 1 1 at x = 2, end of bitmap
    ExpectPixels(DecodeMemory(b.v), {{0x000000, 0x000000, 0xFF0000, 0xFF0000, 0x000000, 0x000000},
                                     {0x0000FF, 0x0000FF, 0x00FF00, 0xFF0000, 0x000000, 0x000000},
                                     {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00}});
}

TEST(HandmadeVariants, BmpTopDown24Bit) {
    Bytes b = BmpHeader(1, -2, 24, 0, 0, 8);
    b.u8({0x30, 0x20, 0x10, 0}).u8({0x60, 0x50, 0x40, 0});  // rows padded to 4 bytes; first row is the top
    ExpectPixels(DecodeMemory(b.v), {{0x102030}, {0x405060}});
}

Bytes TgaHeader(int type, int w, int h, int depth, int descriptor) {
    Bytes b;
    b.u8({0, 0, type}).zeros(5).le16(0).le16(0).le16(w).le16(h).u8({depth, descriptor});
    return b;
}

TEST(HandmadeVariants, TgaOriginsAndRle) {
    // Top-right origin: the first stored pixel is the top-right one.
    Bytes tr = TgaHeader(2, 2, 2, 24, 0x30);
    tr.u8({1, 1, 1}).u8({2, 2, 2}).u8({3, 3, 3}).u8({4, 4, 4});
    ExpectPixels(DecodeMemory(tr.v), {{0x020202, 0x010101}, {0x040404, 0x030303}});
    // Bottom-left origin with an RLE run that crosses from the bottom row into the top row.
    Bytes rle = TgaHeader(10, 2, 2, 24, 0);
    rle.u8({0x82, 9, 8, 7}).u8({0x00, 1, 2, 3});
    ExpectPixels(DecodeMemory(rle.v), {{0x070809, 0x030201}, {0x070809, 0x070809}});
}

TEST(HandmadeVariants, Tga16BitAttributeBitIsAlpha) {
    Bytes b = TgaHeader(2, 2, 1, 16, 0x21);
    b.le16(0x8000 | 31 << 10).le16(31);  // opaque red, transparent blue
    ExpectPixels(DecodeMemory(b.v), {{0xFF0000, 0x0000FF}}, {{255, 0}});
}

Bytes PcxHeader(int bits, int planes, int w, int h, int bytes_per_line) {
    Bytes b;
    b.u8({0x0A, 5, 1, bits}).le16(0).le16(0).le16(w - 1).le16(h - 1).le16(72).le16(72);
    // EGA palette: 16 entries, entry i = (i·16, 255 − i·16, i)
    for (int i = 0; i < 16; ++i) b.u8({i * 16, 255 - i * 16, i});
    b.u8({0, planes}).le16(bytes_per_line).le16(1).zeros(58);
    return b;
}

TEST(HandmadeVariants, PcxMonochromeAndPlanarEga) {
    Bytes mono = PcxHeader(1, 1, 8, 1, 2);
    mono.u8({0xC2, 0xA5});  // a run of two bytes 0xA5: pixels 1 0 1 0 0 1 0 1
    ExpectPixels(DecodeMemory(mono.v), {{0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF, 0, 0xFFFFFF}});
    Bytes ega = PcxHeader(1, 4, 2, 1, 2);
    // Plane p holds bit p of the index: pixel 0 = 0b0101 = 5, pixel 1 = 0b1010 = 10.
    ega.u8({0x80, 0}).u8({0x40, 0}).u8({0x80, 0}).u8({0x40, 0});
    ExpectPixels(DecodeMemory(ega.v), {{0x50AF05, 0xA05F0A}});
}

TEST(HandmadeVariants, PnmPlainBitmapWithoutSpacesAndComments) {
    const std::string text = "P1\n# a comment\n3 2\n010\n1 1\n# more\n0\n";
    const std::vector<uint8_t> v(text.begin(), text.end());
    ExpectPixels(DecodeMemory(v), {{0xFFFFFF, 0, 0xFFFFFF}, {0, 0, 0xFFFFFF}});
}

TEST(HandmadeVariants, PsdMergedAlphaIsUnmattedFromWhite) {
    // 2 × 1 RGB with a transparent document (layer count −1): the merged picture is stored over white.
    Bytes b;
    b.str("8BPS").be16(1).zeros(6).be16(4).be32(1).be32(2).be16(8).be16(3);
    b.be32(0).be32(0);
    b.be32(6).be32(2).be16(static_cast<uint16_t>(-1));  // layer info: count −1, nothing else
    b.be16(0);                                          // raw merged data, planar
    // Pixel 0: red 200 at alpha 255. Pixel 1: colour (100, 0, 50) at alpha 128 stored as c·a + 255·(1 − a).
    b.u8({200, 177}).u8({0, 127}).u8({0, 152}).u8({255, 128});
    ExpectPixels(DecodeMemory(b.v), {{0xC80000, 0x640032}}, {{255, 128}});
}

TEST(HandmadeVariants, IconAndMaskGivesTransparency) {
    // A 2 × 2 icon with an 8-bit DIB (palette: 0 black, 1 white) and an AND mask hiding the top-left pixel.
    Bytes dib;
    dib.le32(40).le32(2).le32(4).le16(1).le16(8).le32(0).le32(0).le32(0).le32(0).le32(2).le32(0);
    dib.u8({0, 0, 0, 0}).u8({255, 255, 255, 0});
    dib.u8({1, 0, 0, 0}).u8({0, 1, 0, 0});              // bottom row: white black; top row: black white
    dib.u8({0, 0, 0, 0}).u8({0x80, 0, 0, 0});           // AND mask rows, bottom first
    Bytes ico;
    ico.le16(0).le16(1).le16(1).u8({2, 2, 0, 0}).le16(1).le16(8).le32(static_cast<int64_t>(dib.v.size())).le32(22);
    ico.v.insert(ico.v.end(), dib.v.begin(), dib.v.end());
    const ImageInfo info = ProbeMemory(ico.v);
    EXPECT_EQ(info.format, ImageFormat::Ico);
    EXPECT_EQ(info.width, 2);
    ExpectPixels(DecodeMemory(ico.v), {{0x000000, 0xFFFFFF}, {0xFFFFFF, 0x000000}}, {{0, 255}, {255, 255}});
}

}  // namespace
}  // namespace lumetra::codecs
