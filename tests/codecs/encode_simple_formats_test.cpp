// BMP, TGA, PCX and ICO, the formats we write by hand: what an independent reader (ImageMagick) decodes
// must be our picture, and the headers must say what was asked for.

#include <gtest/gtest.h>

#include "core/codecs/encode.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"
#include "encode_test_util.h"

namespace lumetra::codecs {
namespace {

using namespace lumetra::testutil;

Bitmap BlackWhitePicture(int w, int h) {
    Bitmap pic(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = ((x / 3 + y / 5) % 2) ? 255 : 0;
            pic.Pixels[y][x] = {v, v, v};
        }
    return pic;
}

TEST(EncodeBmp, DepthsDecodeToTheSamePicture) {
    ScratchDir dir;
    struct Case {
        Depth depth;
        unsigned bits;
    };
    for (const Case c : {Case{Depth::Mono, 1}, Case{Depth::Colors16, 4}, Case{Depth::Colors256, 8},
                         Case{Depth::TrueColor, 24}}) {
        SCOPED_TRACE(c.bits);
        // Odd width: every row needs padding to four bytes.
        const Bitmap pic = c.depth == Depth::Mono ? BlackWhitePicture(37, 21) : MakePicture(37, 21);
        const auto bytes = EncodeBmp(pic, c.depth, 300, 150);
        ASSERT_GT(bytes.size(), 54u);
        EXPECT_EQ(Le16(bytes, 28), c.bits);
        EXPECT_EQ(Le32(bytes, 38), 11811u);  // 300 dpi in pixels per metre
        EXPECT_EQ(Le32(bytes, 42), 5906u);   // 150 dpi
        EXPECT_EQ(Le32(bytes, 2), bytes.size());
        if (c.bits < 24) {
            EXPECT_GE(Le32(bytes, 46), 2u);
            EXPECT_LE(Le32(bytes, 46), 1u << c.bits);
        }
        const auto file = dir / "out.bmp";
        WriteBytes(file, bytes);
        EXPECT_TRUE(SameBytes(DecodeWithImageMagick(file), RgbOf(pic)));
    }
}

TEST(EncodeTga, TypesAndRunLengthDecodeToTheSamePicture) {
    ScratchDir dir;
    struct Case {
        Depth depth;
        bool rle;
        unsigned type, bits;
    };
    const Case cases[] = {{Depth::Mono, false, 3, 8},      {Depth::Mono, true, 11, 8},
                          {Depth::Colors256, false, 1, 8}, {Depth::Colors256, true, 9, 8},
                          {Depth::TrueColor, false, 2, 24}, {Depth::TrueColor, true, 10, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type));
        // 300 wide: runs longer than one packet (128) next to raw stretches of the gradient's last row.
        Bitmap pic = c.depth == Depth::Mono ? BlackWhitePicture(300, 7) : MakePicture(300, 7);
        if (c.depth == Depth::TrueColor)
            for (int x = 0; x < 300; ++x) pic.Pixels[6][x] = {static_cast<uint8_t>(x), 7, static_cast<uint8_t>(x / 2)};
        const auto bytes = EncodeTga(pic, c.depth, c.rle);
        EXPECT_EQ(bytes[2], c.type);
        EXPECT_EQ(bytes[16], c.bits);
        const auto file = dir / "out.tga";
        WriteBytes(file, bytes);
        EXPECT_TRUE(SameBytes(DecodeWithGraphicsMagick(file), RgbOf(pic)));
        if (c.depth == Depth::Mono) {
            // Black and white stays black and white, whatever the source's greys were.
            const std::string px = DecodeWithGraphicsMagick(file);
            for (char v : px) EXPECT_TRUE(v == '\0' || v == '\xff');
        }
    }
    // A colour picture asked for as monochrome holds only black and white.
    const auto mono = EncodeTga(MakeGradient(40, 30), Depth::Mono, true);
    WriteBytes(dir / "mono.tga", mono);
    for (char v : DecodeWithGraphicsMagick(dir / "mono.tga")) ASSERT_TRUE(v == '\0' || v == '\xff');
}

TEST(EncodePcx, PaletteFileWithResolutionDecodesToTheSamePicture) {
    ScratchDir dir;
    const Bitmap pic = MakePicture(33, 20);  // odd width: lines are padded to an even length
    const auto bytes = EncodePcx(pic, 300, 72);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[3], 8);                   // bits per pixel
    EXPECT_EQ(bytes[65], 1);                  // one plane: a palette picture
    EXPECT_EQ(Le16(bytes, 66), 34u);          // bytes per line
    EXPECT_EQ(Le16(bytes, 12), 300u);         // horizontal dpi
    EXPECT_EQ(Le16(bytes, 14), 72u);
    ASSERT_GT(bytes.size(), 769u);
    EXPECT_EQ(bytes[bytes.size() - 769], 0x0C);  // 256-colour palette follows
    WriteBytes(dir / "out.pcx", bytes);
    EXPECT_TRUE(SameBytes(DecodeWithImageMagick(dir / "out.pcx"), RgbOf(pic)));
    // Many colours still make a valid 256-colour file of the right size.
    WriteBytes(dir / "grad.pcx", EncodePcx(MakeGradient(200, 100), 0, 0));
    EXPECT_EQ(RunCommand("identify -format '%m %w %h' " + Quote(dir / "grad.pcx")).out, "PCX 200 100");
}

TEST(EncodeIco, SizesDepthsAndTransparentColor) {
    ScratchDir dir;
    struct Case {
        int size;
        Depth depth;
        unsigned bits;
    };
    const Case cases[] = {{16, Depth::Colors16, 4}, {32, Depth::Colors256, 8}, {64, Depth::TrueColor, 32}};
    // Left half white (the transparent colour), right half red; twice as wide as high.
    Bitmap pic(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) pic.Pixels[y][x] = x < 100 ? Bgr{255, 255, 255} : Bgr{0, 0, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        IcoWriteParams p;
        p.size = c.size;
        p.depth = c.depth;
        p.transparent = true;
        p.color = kWhite;
        const auto bytes = EncodeIco(pic, p);
        EXPECT_EQ(Le16(bytes, 2), 1u);  // icon
        EXPECT_EQ(Le16(bytes, 4), 1u);  // one image
        EXPECT_EQ(bytes[6], c.size);
        EXPECT_EQ(Le16(bytes, 12), c.bits);
        EXPECT_EQ(Le32(bytes, 22 + 4), static_cast<uint32_t>(c.size));
        EXPECT_EQ(Le32(bytes, 22 + 8), static_cast<uint32_t>(2 * c.size));
        const auto file = dir / "out.ico";
        WriteBytes(file, bytes);
        EXPECT_EQ(RunCommand("identify -format '%w %h' " + Quote(file)).out,
                  std::to_string(c.size) + " " + std::to_string(c.size));
        const std::string rgba = RunCommand("/usr/bin/convert " + Quote(file) + " -depth 8 rgba:- 2>/dev/null").out;
        ASSERT_EQ(rgba.size(), static_cast<size_t>(4 * c.size * c.size));
        auto alpha = [&](int x, int y) { return static_cast<uint8_t>(rgba[4 * (y * c.size + x) + 3]); };
        auto red = [&](int x, int y) { return static_cast<uint8_t>(rgba[4 * (y * c.size + x)]); };
        const int mid = c.size / 2;
        EXPECT_EQ(alpha(0, 0), 0) << "padding above the picture";
        EXPECT_EQ(alpha(2, mid), 0) << "white half";
        EXPECT_EQ(alpha(c.size - 3, mid), 255) << "red half";
        EXPECT_EQ(red(c.size - 3, mid), 255);
    }
    IcoWriteParams bad;
    bad.size = 48;
    EXPECT_THROW(EncodeIco(pic, bad), Error);
}

TEST(EncodeHandWritten, EmptyPictureIsAnError) {
    const Bitmap empty;
    EXPECT_THROW(EncodeBmp(empty, Depth::TrueColor, 0, 0), Error);
    EXPECT_THROW(EncodeTga(empty, Depth::TrueColor, false), Error);
    EXPECT_THROW(EncodePcx(empty, 0, 0), Error);
    EXPECT_THROW(EncodeIco(empty, IcoWriteParams{}), Error);
}

}  // namespace
}  // namespace lumetra::codecs
