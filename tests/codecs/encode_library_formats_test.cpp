// PNG, TIFF and GIF, written through their libraries: read back with the same libraries' readers (which
// we did not write) and the command-line tools, for every depth and compression offered.

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/codecs/encode.h"
#include "core/base/error.h"
#include "encode_test_util.h"

namespace lumetra::codecs {
namespace {

using namespace lumetra::testutil;

// Each depth is written at 300 dpi. The file is then opened twice: with libpng's simplified reader
// to show it accepts the file, and with the low-level reader to check the header fields.
TEST(EncodePng, DepthsPaletteAndResolution) {
    ScratchDir dir;
    // max_palette bounds the PLTE entry count; 0 means true colour, where no palette is checked.
    struct Case {
        Depth depth;
        int bit_depth, color_type;
        size_t max_palette;
    };
    const Case cases[] = {{Depth::Mono, 1, PNG_COLOR_TYPE_PALETTE, 2},
                          {Depth::Colors16, 4, PNG_COLOR_TYPE_PALETTE, 16},
                          {Depth::Colors256, 8, PNG_COLOR_TYPE_PALETTE, 256},
                          {Depth::TrueColor, 8, PNG_COLOR_TYPE_RGB, 0}};
    // Every depth overwrites the same out.png.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bit_depth);
        const Bitmap pic = MakePicture(45, 17);
        const auto file = dir / "out.png";
        WriteBytes(file, EncodePng(pic, c.depth, 300, 300));
        png_image img{};
        img.version = PNG_IMAGE_VERSION;
        // Nonzero on success; the image is freed at once because only the successful open matters
        // here.
        ASSERT_TRUE(png_image_begin_read_from_file(&img, file.c_str()));
        png_image_free(&img);
        // The low-level reader for the header fields.
        FILE* f = fopen(file.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_read_info(png, info);
        EXPECT_EQ(png_get_image_width(png, info), 45u);
        EXPECT_EQ(png_get_image_height(png, info), 17u);
        EXPECT_EQ(png_get_bit_depth(png, info), c.bit_depth);
        EXPECT_EQ(png_get_color_type(png, info), c.color_type);
        // At least two entries, at most what the bit depth can index (2 for 1-bit, 16 for 4-bit,
        // 256 for 8-bit).
        if (c.max_palette) {
            png_colorp palette = nullptr;
            int n = 0;
            png_get_PLTE(png, info, &palette, &n);
            EXPECT_GE(n, 2);
            EXPECT_LE(static_cast<size_t>(n), c.max_palette);
        }
        png_uint_32 rx = 0, ry = 0;
        int unit = 0;
        // 300 dpi is 300 / 0.0254 ≈ 11811.02 pixels per metre, stored as 11811; only the X value
        // is compared.
        ASSERT_TRUE(png_get_pHYs(png, info, &rx, &ry, &unit));
        EXPECT_EQ(rx, 11811u);
        EXPECT_EQ(unit, PNG_RESOLUTION_METER);
        // The read structures are destroyed before fclose, while the FILE they were given is still
        // open.
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        // Mono output holds at most two colours, so it is not compared byte for byte with the
        // source.
        if (c.depth != Depth::Mono) {
            EXPECT_TRUE(SameBytes(DecodeWithImageMagick(file), RgbOf(pic)));
        }
    }
}

// 300 × 200 gradient pixels must still come out as an indexed file: colour type 3 in the PNG
// header means palette, here at 8 bits an index.
TEST(EncodePng, ManyColorsBecomeA256ColorPalette) {
    ScratchDir dir;
    WriteBytes(dir / "g.png", EncodePng(MakeGradient(300, 200), Depth::Colors256, 0, 0));
    EXPECT_EQ(RunCommand("identify -format '%m %w %h %[png:IHDR.color-type-orig] %[png:IHDR.bit-depth-orig]' " +
                         Quote(dir / "g.png")).out,
              "PNG 300 200 3 8");
}

// Fields stay 0 when the file cannot be opened or a tag is absent; jpeg_tables stays empty without
// a JPEGTables tag.
struct TiffFields {
    uint16_t bits = 0, samples = 0, photometric = 0, compression = 0;
    uint32_t width = 0, height = 0;
    float xres = 0;
    std::vector<uint8_t> jpeg_tables;
};

TiffFields ReadTiffFields(const std::filesystem::path& p) {
    TiffFields f;
    TIFF* t = TIFFOpen(p.c_str(), "r");
    if (!t) return f;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &f.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &f.height);
    // Defaulted reads give the TIFF default for a missing tag instead of leaving 0.
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &f.bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &f.photometric);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &f.compression);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &f.xres);
    uint32_t n = 0;
    void* tables = nullptr;
    // The count and pointer refer to libtiff's own memory, so the bytes are copied before
    // TIFFClose frees them.
    if (TIFFGetField(t, TIFFTAG_JPEGTABLES, &n, &tables) && tables)
        f.jpeg_tables.assign(static_cast<uint8_t*>(tables), static_cast<uint8_t*>(tables) + n);
    TIFFClose(t);
    return f;
}

// Four compressions by three depths: twelve files, each written over out.tif.
TEST(EncodeTiff, EveryDepthWithEveryCompression) {
    ScratchDir dir;
    const Bitmap pic = MakePicture(50, 34);
    const std::pair<TiffCompression, uint16_t> compressions[] = {
        {TiffCompression::Uncompressed, COMPRESSION_NONE},
        {TiffCompression::Lzw, COMPRESSION_LZW},
        {TiffCompression::Jpeg, COMPRESSION_JPEG},
        {TiffCompression::Zip, COMPRESSION_ADOBE_DEFLATE}};
    struct DepthCase {
        Depth depth;
        uint16_t bits, samples, photometric;
    };
    const DepthCase depths[] = {{Depth::Mono, 1, 1, PHOTOMETRIC_MINISBLACK},
                                {Depth::Colors256, 8, 1, PHOTOMETRIC_PALETTE},
                                {Depth::TrueColor, 8, 3, PHOTOMETRIC_RGB}};
    for (const auto& [compression, tag] : compressions) {
        for (const DepthCase& d : depths) {
            // The trace shows the compression tag and bits × samples, e.g. 8 × 3 = 24 for true
            // colour.
            SCOPED_TRACE(std::to_string(tag) + "/" + std::to_string(d.bits * d.samples));
            TiffWriteParams p;
            p.depth = d.depth;
            p.compression = compression;
            p.dpi_x = p.dpi_y = 240;
            const auto file = dir / "out.tif";
            WriteBytes(file, EncodeTiff(pic, p));
            const TiffFields f = ReadTiffFields(file);
            EXPECT_EQ(f.width, 50u);
            EXPECT_EQ(f.height, 34u);
            EXPECT_EQ(f.bits, d.bits);
            EXPECT_EQ(f.samples, d.samples);
            EXPECT_FLOAT_EQ(f.xres, 240.0f);
            // Only true colour can actually be JPEG-compressed; the fallback for the other depths
            // is checked on the next line.
            const bool jpeg = compression == TiffCompression::Jpeg && d.depth == Depth::TrueColor;
            // JPEG exists only for continuous tone: bilevel and palette pictures fall back to LZW.
            EXPECT_EQ(f.compression, compression == TiffCompression::Jpeg && !jpeg ? COMPRESSION_LZW : tag);
            // JPEG true colour is stored as YCbCr, not RGB.
            EXPECT_EQ(f.photometric, jpeg ? PHOTOMETRIC_YCBCR : d.photometric);
            const auto info = RunCommand("tiffinfo " + Quote(file));
            EXPECT_EQ(info.status, 0) << info.out;
            // Lossy JPEG and two-colour Mono are left out of the exact pixel comparison.
            if (!jpeg && d.depth != Depth::Mono) {
                EXPECT_TRUE(SameBytes(DecodeWithImageMagick(file), RgbOf(pic)));
            }
        }
    }
}

TEST(EncodeTiff, JpegCompressionUsesTheRequestedQuality) {
    ScratchDir dir;
    // The first luminance quantisers in zigzag order are 16 11 12 14 at quality 50; libjpeg scales them by
    // (200 - 2q)%: at 90 they become 3 2 2 3, at 98 all 1.
    for (const auto& [quality, expected] : {std::pair{90, std::vector<uint8_t>{3, 2, 2, 3}},
                                            std::pair{98, std::vector<uint8_t>{1, 1, 1, 1}}}) {
        TiffWriteParams p;
        p.compression = TiffCompression::Jpeg;
        p.jpeg_quality = quality;
        WriteBytes(dir / "q.tif", EncodeTiff(MakeGradient(64, 48), p));
        const TiffFields f = ReadTiffFields(dir / "q.tif");
        const auto& t = f.jpeg_tables;
        // Scans the shared tables stream for the first define-quantisation-table marker, FF DB.
        auto it = t.begin();
        for (; it + 1 < t.end(); ++it)
            if (it[0] == 0xFF && it[1] == 0xDB) break;
        // After the marker come a two-byte length and one precision/table byte, so the values sit
        // at it+5 to it+8. If no marker was found, it stops at end - 1 and this check fails.
        ASSERT_LT(it + 9, t.end()) << "no quantisation table";
        EXPECT_EQ(std::vector<uint8_t>(it + 5, it + 9), expected) << "quality " << quality;
    }
}

// Describes the first frame only: its palette (local if present, else global), its indexes and its
// transparent index.
struct GifRead {
    int frames = 0, width = 0, height = 0;
    int palette_size = 0;
    int transparent = NO_TRANSPARENT_COLOR;
    std::vector<GifColorType> palette;
    std::vector<uint8_t> indexes;
};

// Returns all zeros when the file cannot be opened or holds no image, so frames == 0 marks a
// failed read.
GifRead ReadGif(const std::filesystem::path& p) {
    GifRead r;
    int err = 0;
    GifFileType* gif = DGifOpenFileName(p.c_str(), &err);
    if (!gif) return r;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        r.frames = gif->ImageCount;
        r.width = gif->SWidth;
        r.height = gif->SHeight;
        const SavedImage& s = gif->SavedImages[0];
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
        r.palette_size = map ? map->ColorCount : 0;
        if (map) r.palette.assign(map->Colors, map->Colors + map->ColorCount);
        // Size comes from the frame's own descriptor, which need not equal the screen size read
        // above.
        r.indexes.assign(s.RasterBits, s.RasterBits + s.ImageDesc.Width * s.ImageDesc.Height);
        GraphicsControlBlock gcb{};
        // The transparent index stays NO_TRANSPARENT_COLOR when frame 0 has no graphics control
        // block.
        if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) r.transparent = gcb.TransparentColor;
    }
    DGifCloseFile(gif, &err);
    return r;
}

TEST(EncodeGif, DepthsGiveTheirPaletteSizes) {
    ScratchDir dir;
    for (const auto& [depth, max_colors] : {std::pair{Depth::Mono, 2}, {Depth::Colors16, 16}, {Depth::Colors256, 256}}) {
        SCOPED_TRACE(max_colors);
        GifWriteParams p;
        p.depth = depth;
        WriteBytes(dir / "out.gif", EncodeGif(MakeGradient(70, 40), p));
        const GifRead g = ReadGif(dir / "out.gif");
        EXPECT_EQ(g.frames, 1);
        EXPECT_EQ(g.width, 70);
        EXPECT_EQ(g.height, 40);
        EXPECT_LE(g.palette_size, max_colors);
        EXPECT_EQ(g.transparent, NO_TRANSPARENT_COLOR);
        std::set<int> used(g.indexes.begin(), g.indexes.end());
        // max_colors / 2 means more than 1 (both colours) for Mono, more than 8 for 16 colours and
        // more than 128 for 256.
        EXPECT_GT(used.size(), max_colors / 2u) << "a gradient should use most of the palette";
        if (depth == Depth::Mono) {
            for (const GifColorType& c : g.palette) {
                EXPECT_TRUE((c.Red == 0 && c.Green == 0 && c.Blue == 0) || (c.Red == 255 && c.Green == 255 && c.Blue == 255));
            }
        }
    }
}

TEST(EncodeGif, TransparentColorIsOnlyThatExactColor) {
    ScratchDir dir;
    // A gradient with a white square and a near-white square: only the white one may turn see-through.
    Bitmap pic = MakeGradient(60, 60);
    // White square in rows 10–19 and near-white square in rows 30–39, both in columns 10–19; the
    // second differs by one in the first Bgr member only.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            pic.Pixels[y][x] = {255, 255, 255};
            pic.Pixels[y + 20][x] = {254, 255, 255};
        }
    for (Depth depth : {Depth::Colors16, Depth::Colors256}) {
        GifWriteParams p;
        p.depth = depth;
        p.transparent = true;
        p.color = kWhite;
        WriteBytes(dir / "t.gif", EncodeGif(pic, p));
        const GifRead g = ReadGif(dir / "t.gif");
        ASSERT_NE(g.transparent, NO_TRANSPARENT_COLOR);
        const GifColorType c = g.palette[static_cast<size_t>(g.transparent)];
        // The sum reaches 765 only when all three channels are 255.
        EXPECT_EQ(c.Red + c.Green + c.Blue, 3 * 255);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool white = x >= 10 && x < 20 && y >= 10 && y < 20;
                // Checks every pixel both ways: the transparent index appears exactly inside the
                // white square, so near-white and gradient pixels must map to other entries.
                ASSERT_EQ(g.indexes[static_cast<size_t>(y * 60 + x)] == g.transparent, white) << x << "," << y;
            }
    }
    // Monochrome has no room for an extra colour: white itself is the transparent entry.
    GifWriteParams mono;
    mono.depth = Depth::Mono;
    mono.transparent = true;
    WriteBytes(dir / "m.gif", EncodeGif(pic, mono));
    const GifRead m = ReadGif(dir / "m.gif");
    ASSERT_NE(m.transparent, NO_TRANSPARENT_COLOR);
    // Only the red channel of the transparent entry is checked here.
    EXPECT_EQ(m.palette[static_cast<size_t>(m.transparent)].Red, 255);
}

// A default-constructed Bitmap must make each encoder throw instead of writing a file.
TEST(EncodeLibraryFormats, EmptyPictureIsAnError) {
    const Bitmap empty;
    EXPECT_THROW(EncodePng(empty, Depth::TrueColor, 0, 0), Error);
    EXPECT_THROW(EncodeTiff(empty, TiffWriteParams{}), Error);
    EXPECT_THROW(EncodeGif(empty, GifWriteParams{}), Error);
}

}  // namespace
}  // namespace lumetra::codecs
