// Turning a photo rewrites the user's only copy: it comes back exactly turned (palette, depth, texts,
// transparency, timing, coding mode), or the command refuses with a message and the file stays as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/gif_writer.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/base/error.h"
#include "core/source_edit/exiv2_support_internal.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/png_chunks.h"
#include "core/source_edit/rotate_source.h"
#include "file_fixtures.h"
#include "jpeg_fixtures.h"

namespace lumetra::source_edit {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// Five rows of nine columns make a 9 × 5 picture; a '1' takes the second colour and a '0' the
// first.
const std::vector<std::string> kGrid = {"110000100", "011000010", "001100001", "000110000", "000011111"};

// The grid turned a quarter clockwise, as the colour each pixel must have.
Bgr Expected(int x, int y, Bgr c0, Bgr c1) {
    const int h = static_cast<int>(kGrid.size());
    // After a clockwise turn, output (x, y) comes from source column y, row h − 1 − x; for
    // example, output (0, 0) reads kGrid[4][0] = '0', which gives c0.
    return kGrid[static_cast<size_t>(h - 1 - x)][static_cast<size_t>(y)] == '1' ? c1 : c0;
}

void ExpectTurnedGrid(const fs::path& file, Bgr c0, Bgr c1) {
    const codecs::DecodedImage back = codecs::Decode(file);
    ASSERT_EQ(back.bitmap.Width, 5);
    ASSERT_EQ(back.bitmap.Height, 9);
    // The turned file must still be one bit per pixel, not widened to a deeper format.
    EXPECT_EQ(back.info.bits_per_pixel(), 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x) {
            const Bgr got = back.bitmap.at(x, y), want = Expected(x, y, c0, c1);
            // Colours must match exactly, and ASSERT stops at the first mismatch so the message
            // names that pixel.
            ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << file << " at " << x << "," << y;
        }
}

TEST(RotateExactly, TwoColorPalettesKeepTheirColors) {
    TempDir dir;
    const fs::path png = dir.path() / "palette.png";
    // A 9 × 5 palette PNG at one bit per pixel (colour type 3) with two RGB entries, (200, 0, 0)
    // and (0, 0, 180), and rows packed from kGrid.
    WriteAll(png, MakePng(9, 5, 1, 3, {200, 0, 0, 0, 0, 180}, PackBits(kGrid)));
    EXPECT_TRUE(RotateSource(png, Transform::RotateClockwise).lossless);
    ExpectTurnedGrid(png, Bgr{0, 0, 200}, Bgr{180, 0, 0});

    const fs::path bmp = dir.path() / "palette.bmp";
    // A one-bit BMP of the same grid with its own two colours; its turn must also keep both
    // colours exactly.
    WriteAll(bmp, MakeBmp1(kGrid, {0, 160, 0}, {0, 220, 220}));
    RotateSource(bmp, Transform::RotateClockwise);
    ExpectTurnedGrid(bmp, Bgr{0, 160, 0}, Bgr{0, 220, 220});
}

TEST(RotateExactly, PngTextChunksAreCarriedOver) {
    TempDir dir;
    const fs::path png = dir.path() / "texts.png";
    // Three tEXt chunks are joined end to end as raw bytes, in the order they should come back.
    const std::vector<uint8_t> texts = [] {
        std::vector<uint8_t> t = TextChunk("Copyright", "(c) 2026 Ann Example");
        for (const auto& c : {TextChunk("Author", "Ann Example"), TextChunk("Comment", "taken at dawn")})
            t.insert(t.end(), c.begin(), c.end());
        return t;
    }();
    // Two rows of three 8-bit RGB pixels (colour type 2), with values 10 to 90 along each row.
    std::vector<std::vector<uint8_t>> rows(2, std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80, 90});
    WriteAll(png, MakePng(3, 2, 8, 2, {}, rows, {}, texts));
    RotateSource(png, Transform::FlipHorizontal);
    const std::vector<uint8_t> after = ReadAll(png);
    std::string carried;
    // The tEXt chunks found after the rewrite, joined in file order, must equal the bytes written,
    // so none was dropped, reordered or changed.
    for (const PngChunk& c : ReadPngChunks(after))
        if (c.type == "tEXt") carried.append(after.begin() + static_cast<std::ptrdiff_t>(c.offset),
                                             after.begin() + static_cast<std::ptrdiff_t>(c.offset + c.size));
    EXPECT_EQ(carried, std::string(texts.begin(), texts.end()));
    const codecs::DecodedImage back = codecs::Decode(png);
    // Each row is (10,20,30) (40,50,60) (70,80,90), so after a horizontal flip the first pixel is
    // the old third one, with red 70.
    EXPECT_EQ(back.bitmap.at(0, 0).r, 70);  // the last pixel of the row is now first
}

// A background colour (bKGD, which common tools write by default) comes through a turn: the same colour,
// pointed at the new palette where the file has one, and placed after that palette as PNG requires.
TEST(RotateExactly, PngBackgroundColorIsKept) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        Bgr background;
    };
    std::vector<std::vector<uint8_t>> rgb_rows(2, std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 70, 80, 90});
    // The palette file's bKGD holds index 1, which points at (0, 0, 180); the grey file holds the
    // 16-bit value 3; the colour file holds 16-bit samples 7, 8 and 9 for red, green and blue,
    // which is Bgr{9, 8, 7}.
    const Case cases[] = {
        {"palette.png", MakePng(9, 5, 1, 3, {200, 0, 0, 0, 0, 180}, PackBits(kGrid), PngChunkBytes("bKGD", {1})),
         Bgr{180, 0, 0}},
        {"grey.png", MakePng(2, 2, 8, 0, {}, {{1, 2}, {3, 4}}, PngChunkBytes("bKGD", {0, 3})), Bgr{3, 3, 3}},
        {"colour.png", MakePng(3, 2, 8, 2, {}, rgb_rows, PngChunkBytes("bKGD", {0, 7, 0, 8, 0, 9})),
         Bgr{9, 8, 7}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path p = dir.path() / c.name;
        WriteAll(p, c.bytes);
        RotateSource(p, Transform::RotateClockwise);
        const std::vector<uint8_t> after = ReadAll(p);
        const auto color = PngBackground(after);
        ASSERT_TRUE(color) << c.name;
        EXPECT_EQ((*color)[0], c.background.r) << c.name;
        EXPECT_EQ((*color)[1], c.background.g) << c.name;
        EXPECT_EQ((*color)[2], c.background.b) << c.name;
        // Lists PLTE, bKGD and IDAT in file order; bKGD must come right before IDAT in that list
        // and must never come right before PLTE.
        std::string order;
        for (const PngChunk& chunk : ReadPngChunks(after))
            if (chunk.type == "PLTE" || chunk.type == "bKGD" || chunk.type == "IDAT") order += chunk.type + " ";
        EXPECT_NE(order.find("bKGD IDAT"), std::string::npos) << c.name << ": " << order;
        EXPECT_EQ(order.find("bKGD PLTE"), std::string::npos) << c.name << ": " << order;
        // The rewritten file must still decode, which shows the chunks around it are still valid.
        EXPECT_NO_THROW(codecs::Decode(p)) << c.name;
    }
}

// What the writers cannot keep is refused with a message naming the file, and the bytes stay the same.
TEST(RotateExactly, WhatCannotBeKeptIsRefusedAndTheFileUntouched) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Two rows of two 16-bit RGB pixels: 2 × 3 samples × 2 bytes = 12 bytes per row.
    std::vector<std::vector<uint8_t>> rows16(2, std::vector<uint8_t>(12, 0x40));
    // A TIFF stored sideways: standing it upright in place is only done for JPEG.
    const std::vector<uint8_t> sideways = [] {
        const std::vector<uint8_t> tif = codecs::EncodeTiff(Quadrants(8, 4), codecs::TiffWriteParams{});
        // Orientation 6 is written through Exiv2 into an ordinary TIFF, and the rewritten bytes
        // become the case.
        ExivImage image = OpenExiv(tif);
        image->exifData()["Exif.Image.Orientation"] = uint16_t(6);
        image->writeMetadata();
        return ExivBytes(*image);
    }();
    const Case cases[] = {
        {"sideways.tif", sideways},
        {"sizes.ico", MakeIco({16, 32})},
        {"large.ico", MakeIco({256})},
        {"deep.pcx", MakePcx24(6, 4)},
        {"deep.png", MakePng(2, 2, 16, 2, {}, rows16)},
        {"offsets.png", MakePng(2, 2, 8, 0, {}, {{1, 2}, {3, 4}}, PngChunkBytes("oFFs", {0, 0, 0, 1, 0, 0, 0, 2, 0}))},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path p = dir.path() / c.name;
        WriteAll(p, c.bytes);
        try {
            RotateSource(p, Transform::RotateCounterClockwise);
            // Reaching this line means RotateSource returned instead of refusing.
            ADD_FAILURE() << c.name << " was rewritten";
        } catch (const Error& e) {
            // The message must name the file and contain "left unchanged".
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("left unchanged"), std::string::npos) << e.what();
        }
        // The bytes on disk are compared with the original after every case, whether or not an
        // exception was thrown.
        EXPECT_EQ(ReadAll(p), c.bytes) << c.name;
    }
}

// The other palette and grey layouts the writers can keep come back turned at their own depth.
TEST(RotateExactly, PaletteAndGreyFilesKeepTheirDepth) {
    Bitmap pic(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) pic.at(x, y) = {uint8_t(40 * ((x + y) % 5)), uint8_t(60 * (x % 3)), 90};
    Bitmap grey(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) grey.at(x, y) = {uint8_t(x * 40), uint8_t(x * 40), uint8_t(x * 40)};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<std::vector<uint8_t>> grey_rows(4, std::vector<uint8_t>{0, 40, 80, 120, 160, 200});
    const Case cases[] = {
        {"icon.ico", MakeIco({32})},
        {"sixteen.bmp", codecs::EncodeBmp(pic, codecs::Depth::Colors16, 0, 0)},
        {"palette.pcx", codecs::EncodePcx(pic, 0, 0)},
        {"palette.tga", codecs::EncodeTga(pic, codecs::Depth::Colors256, false)},
        {"grey.png", MakePng(6, 4, 8, 0, {}, grey_rows)},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path p = dir.path() / c.name;
        WriteAll(p, c.bytes);
        // The decode before the rewrite is the reference, so each format's own rounding at encode
        // time is not counted as an error.
        const codecs::DecodedImage before = codecs::Decode(p);
        try {
            RotateSource(p, Transform::RotateCounterClockwise);
        } catch (const Error& e) {
            ADD_FAILURE() << e.what();
            // After a failure the loop moves to the next format, so one failure does not hide the
            // rest.
            continue;
        }
        const codecs::DecodedImage after = codecs::Decode(p);
        EXPECT_EQ(after.info.bits_per_pixel(), before.info.bits_per_pixel()) << c.name;
        // The expected picture is the decoded original, turned in memory; only red is compared,
        // which is enough to catch a misplaced pixel.
        const Bitmap want = Apply(before.bitmap, Transform::RotateCounterClockwise);
        ASSERT_EQ(after.bitmap.Width, want.Width) << c.name;
        for (int y = 0; y < want.Height; ++y)
            for (int x = 0; x < want.Width; ++x)
                ASSERT_EQ(after.bitmap.at(x, y).r, want.at(x, y).r) << c.name << " " << x << "," << y;
    }
}

TEST(RotateExactly, TiffsAreTurnedWithTheirDepthAndCompression) {
    TempDir dir;
    Bitmap pic(7, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) pic.at(x, y) = {uint8_t(30 * x), uint8_t(90 * y), uint8_t(x * y * 9)};
    for (const codecs::Depth depth : {codecs::Depth::TrueColor, codecs::Depth::Colors256}) {
        codecs::TiffWriteParams params;
        params.depth = depth;
        params.compression = codecs::TiffCompression::Lzw;
        // The DPI values differ, so a quarter turn must swap them: 300 × 150 becomes 150 × 300
        // after the turn.
        params.dpi_x = 300;
        params.dpi_y = 150;
        const fs::path tif = dir.path() / "made-by-convert.tif";
        WriteAll(tif, codecs::EncodeTiff(pic, params));
        const codecs::ImageInfo before = codecs::Probe(tif);
        RotateSource(tif, Transform::RotateClockwise);
        const codecs::DecodedImage back = codecs::Decode(tif);
        EXPECT_EQ(back.info.bits_per_pixel(), before.bits_per_pixel());
        EXPECT_DOUBLE_EQ(back.info.dpi_x, 150);
        EXPECT_DOUBLE_EQ(back.info.dpi_y, 300);
        const Bitmap want = Apply(pic, Transform::RotateClockwise);
        for (int y = 0; y < want.Height; ++y)
            for (int x = 0; x < want.Width; ++x) ASSERT_EQ(back.bitmap.at(x, y).g, want.at(x, y).g);
    }
}

TEST(RotateExactly, GifFramesKeepTransparencyTimingAndMissingControlBlocks) {
    TempDir dir;
    codecs::GifWriter writer(8, 4);
    // A loop count of 3 must survive the rewrite.
    writer.PutLoop(3);
    codecs::IndexedImage first;
    first.width = 8;
    first.height = 4;
    first.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    // The indexes cycle 0, 1, 2, 3 across all 32 pixels, so neighbouring pixels differ.
    for (int i = 0; i < 32; ++i) first.indexes.push_back(static_cast<uint8_t>(i % 4));
    codecs::GifControl control;
    control.delay = 7;
    control.disposal = 2;
    control.transparent = true;
    control.transparent_index = 1;
    writer.PutFrame(first, 0, 0, &control);
    codecs::IndexedImage second;  // 3 × 2 at (2, 1), no graphic control block
    second.width = 3;
    second.height = 2;
    second.palette = {{1, 2, 3}, {4, 5, 6}};
    second.indexes = {0, 1, 0, 1, 1, 0};
    // A null control writes the frame with no graphic control block, and that absence must survive
    // the turn.
    writer.PutFrame(second, 2, 1, nullptr);
    const fs::path gif = dir.path() / "anim.gif";
    WriteAll(gif, writer.Finish());

    const RotateSourceResult r = RotateSource(gif, Transform::RotateClockwise);
    EXPECT_TRUE(r.lossless);
    const codecs::GifAnimation back = codecs::ReadGifAnimation(gif);
    EXPECT_EQ(back.screen_width, 4);
    EXPECT_EQ(back.screen_height, 8);
    EXPECT_EQ(back.loop_count, 3);
    ASSERT_EQ(back.frames.size(), 2u);
    const codecs::GifFrame& a = back.frames[0];
    EXPECT_TRUE(a.has_graphic_control);
    EXPECT_EQ(a.delay, 7);
    EXPECT_EQ(a.disposal, 2);
    EXPECT_TRUE(a.transparent);
    EXPECT_EQ(a.transparent_index, 1);
    // Clockwise: the new top row is the old left column read bottom up.
    EXPECT_EQ(a.indexes[0], first.indexes[3 * 8 + 0]);
    // The new top row is 4 pixels wide, so its last entry, indexes[3], is the old top-left pixel.
    EXPECT_EQ(a.indexes[3], first.indexes[0]);
    const codecs::GifFrame& b = back.frames[1];
    EXPECT_FALSE(b.has_graphic_control);
    EXPECT_EQ(b.delay, 0);
    EXPECT_FALSE(b.transparent);
    // A clockwise turn of a frame at (left, top) of size w × h on a screen H = 4 high gives left =
    // H − top − h = 4 − 1 − 2 = 1 and top = old left = 2.
    EXPECT_EQ(b.left, 4 - 1 - 2);
    EXPECT_EQ(b.top, 2);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.height, 3);
    // Old rows are (0,1,0) and (1,1,0); new (x, y) takes old (y, 1 − x), so the new rows are
    // (1,0), (1,1), (0,0).
    EXPECT_EQ(b.indexes, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0}));
}

TEST(RotateExactly, SymbolicLinkIsWrittenThroughAndLongNamesFit) {
    TempDir dir;
    fs::create_directory(dir.path() / "photos");
    // The file name is 251 + 4 = 255 characters, the usual limit for one name on common file
    // systems.
    const fs::path real = dir.path() / "photos" / (std::string(251, 'p') + ".jpg");
    WriteAll(real, MakeJpeg(Quadrants(32, 16), 80));
    const fs::path link = dir.path() / "link.jpg";
    fs::create_symlink(real, link);
    // The rotation goes through the link: the link must stay a symbolic link, and the target's
    // width must become 16.
    RotateSource(link, Transform::RotateClockwise);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadJpegHeader(ReadAll(real)).width, 16);
    // Turning the target directly brings it back to 32 wide.
    RotateSource(real, Transform::RotateCounterClockwise);
    EXPECT_EQ(ReadJpegHeader(ReadAll(real)).width, 32);
}

TEST(RotateExactly, ProgressiveJpegStaysProgressive) {
    TempDir dir;
    // 32 × 32 turns block by block; 20 × 12 has partial blocks and is encoded again.
    for (const int side : {32, 20}) {
        tjhandle h = tjInitCompress();
        // The 20-pixel case is 20 × 12, which leaves partial 4:2:0 MCUs on both axes.
        const Bitmap pic = Quadrants(side, side == 32 ? 32 : 12);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        ASSERT_EQ(tjCompress2(h, pic.Bits, pic.Width, pic.RowInc, pic.Height, TJPF_BGR, &out, &size, TJSAMP_420, 85,
                              TJFLAG_PROGRESSIVE),
                  0);
        const fs::path p = dir.path() / "progressive.jpg";
        WriteAll(p, std::vector<uint8_t>(out, out + size));
        tjFree(out);
        tjDestroy(h);
        // Checks that the input really is progressive before the rotation.
        ASSERT_TRUE(ReadJpegHeader(ReadAll(p)).progressive);
        RotateSource(p, Transform::RotateClockwise);
        EXPECT_TRUE(ReadJpegHeader(ReadAll(p)).progressive) << side;
    }
}

// The colour of a quadrant of the picture (0 top left, 1 top right, 2 bottom left, 3 bottom right).
int Quadrant(const Bitmap& pic, int q) {
    // Samples the centre of each quadrant, at one quarter and three quarters of each side.
    const Bgr c = pic.at((q % 2) ? pic.Width * 3 / 4 : pic.Width / 4, (q / 2) ? pic.Height * 3 / 4 : pic.Height / 4);
    // Packs one bit per channel above 128, r into 4, g into 2 and b into 1, so pure red is 4 and
    // white is 7.
    return (c.r > 128) << 2 | (c.g > 128) << 1 | (c.b > 128);
}

TEST(RotateExactly, JpegWithOrientationIsTurnedAsSeenAndLeftUpright) {
    struct Case {
        int orientation;
        Transform t;
        std::array<int, 4> quadrants;  // of the stored result, as quadrant numbers of the stored source
    };
    // Orientation 6: stored turned a quarter counter-clockwise, seen after a clockwise turn.
    const Case cases[] = {
        {6, Transform::RotateClockwise, {3, 2, 1, 0}},          // seen turned once more: stored turned half
        {6, Transform::RotateCounterClockwise, {0, 1, 2, 3}},   // back to the stored pixels
        {6, Transform::FlipHorizontal, {0, 2, 1, 3}},           // across the diagonal
        {3, Transform::FlipVertical, {1, 0, 3, 2}},             // upside down, then top to bottom
        {1, Transform::RotateClockwise, {2, 0, 3, 1}},
    };
    TempDir dir;
    const Bitmap pic = Quadrants(32, 32);
    for (const Case& c : cases) {
        const fs::path p = dir.path() / "oriented.jpg";
        // 32 × 32 at 4:4:4 is whole MCUs only, so every case should stay lossless.
        WriteAll(p, MakeJpeg(pic, 90, TJSAMP_444));
        {
            const std::vector<uint8_t> bytes = ReadAll(p);
            ExivImage image = OpenExiv(bytes);
            // The orientation is set through Exiv2; the Model tag is set too, so the EXIF block
            // has more than the orientation.
            image->exifData()["Exif.Image.Orientation"] = uint16_t(c.orientation);
            image->exifData()["Exif.Image.Model"] = "Test";
            image->writeMetadata();
            WriteAll(p, ExivBytes(*image));
        }
        const RotateSourceResult r = RotateSource(p, c.t);
        EXPECT_TRUE(r.lossless) << c.orientation;
        const std::vector<uint8_t> after = ReadAll(p);
        ExivImage image = OpenExiv(after);
        // The turn applies the orientation to the pixels, so the tag must read 1 afterwards.
        EXPECT_EQ(image->exifData()["Exif.Image.Orientation"].toLong(), 1);
        const Bitmap stored = DecodeJpegReduced(after, 32);
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(Quadrant(stored, q), Quadrant(pic, c.quadrants[static_cast<size_t>(q)]))
                << "orientation " << c.orientation << " quadrant " << q;
    }
}

}  // namespace
}  // namespace lumetra::source_edit
