// The write step of a batch run: which format and options each target gets, safe replacement of files,
// and animated GIF output frame by frame.

#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "../codecs/encode_test_util.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/encode.h"
#include "core/codecs/probe.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

namespace fs = std::filesystem;
using namespace lumetra::testutil;
using codecs::Depth;
using codecs::OutputFormat;
using codecs::OutputOptions;

std::string Identify(const fs::path& p, const std::string& format) {
    return RunCommand("identify -format '" + format + "' " + Quote(p)).out;
}

TEST(OutputWriter, KeepOriginalFormatFollowsTheExtension) {
    ScratchDir dir;
    const Bitmap pic = MakePicture(48, 32);
    OutputOptions o;
    o.format = OutputFormat::KeepOriginal;
    o.jpeg_quality = 50;
    o.exif_text_enabled = true;
    o.exif_text = "Mine";
    codecs::ImageInfo jpeg_info;
    jpeg_info.jpeg_quality = 75;

    struct Case {
        std::string name;
        std::string quality;      // identify's estimate
        std::string description;  // EXIF ImageDescription
    };
    // Only ".jpg", in any case, takes the slider's quality and the EXIF text.
    for (const Case& c : {Case{"a.JPG", "50", "Mine"}, Case{"b.jpg", "50", "Mine"}, Case{"c.jpeg", "75", ""},
                          Case{"d.JPEG", "75", ""}}) {
        SCOPED_TRACE(c.name);
        WriteSource src{dir / ("src_" + c.name), &jpeg_info, nullptr};
        EXPECT_EQ(OutputExtension(o.format, src.path), c.name.substr(c.name.find('.') + 1));
        const fs::path target = dir / c.name;
        Write(target, pic, src, o);
        EXPECT_EQ(Identify(target, "%m %Q"), "JPEG " + c.quality);
        EXPECT_EQ(RunCommand("exiftool -s -s -s -ImageDescription " + Quote(target)).out,
                  c.description.empty() ? "" : c.description + "\n");
    }

    // Other types are written in their own format at the depth they were read with.
    codecs::ImageInfo palette_info;
    palette_info.bits_per_sample = 8;
    palette_info.samples_per_pixel = 1;
    Write(dir / "p.png", pic, WriteSource{dir / "p.png", &palette_info, nullptr}, o);
    EXPECT_EQ(Identify(dir / "p.png", "%m %[png:IHDR.color-type-orig]"), "PNG 3");
    Write(dir / "t.PNG", pic, WriteSource{dir / "t.PNG", nullptr, nullptr}, o);
    EXPECT_EQ(Identify(dir / "t.PNG", "%m %[png:IHDR.color-type-orig]"), "PNG 2");
    for (const char* name : {"x.bmp", "x.tif", "x.tga", "x.pcx", "x.ico"}) {
        Write(dir / name, pic, WriteSource{dir / name, nullptr, nullptr}, o);
        EXPECT_EQ(RunCommand("identify " + Quote(dir / name)).status, 0) << name;
    }

    // The web formats keep their own kind; webpinfo, avifdec and jxlinfo each read their own.
    for (const auto& [name, reader] : {std::pair{"w.WEBP", "webpinfo -quiet"}, std::pair{"a.avif", "avifdec --info"},
                                       std::pair{"j.jxl", "jxlinfo"}}) {
        Write(dir / name, pic, WriteSource{dir / name, nullptr, nullptr}, o);
        EXPECT_EQ(RunCommand(std::string(reader) + " " + Quote(dir / name)).status, 0) << name;
    }

    // Types we cannot write fail the photo and leave nothing behind.
    for (const char* name : {"raw.CR2", "phone.heic", "noext"}) {
        EXPECT_THROW(Write(dir / name, pic, WriteSource{dir / name, nullptr, nullptr}, o), Error) << name;
        EXPECT_FALSE(fs::exists(dir / name));
    }
}

// The EXIF box's placeholder and an empty description never reach a photo: its own tags stay.
TEST(OutputWriter, PlaceholderOrEmptyDescriptionLeavesThePhotosTags) {
    ScratchDir dir;
    const Bitmap pic = MakePicture(48, 32);
    OutputOptions o;
    o.format = OutputFormat::Jpeg;
    o.exif_text_enabled = true;
    o.exif_text = "Own";
    Write(dir / "own.jpg", pic, WriteSource{dir / "own.jpg", nullptr, nullptr}, o);
    const codecs::ImageInfo own = codecs::Probe(dir / "own.jpg");
    ASSERT_FALSE(own.metadata.exif.empty());

    for (const std::string text : {"Enter image description here...", "", "Mine"}) {
        SCOPED_TRACE(text);
        o.exif_text = text;
        const fs::path target = dir / "out.jpg";
        Write(target, pic, WriteSource{dir / "own.jpg", &own, nullptr}, o);
        const std::string want = text == "Mine" ? "Mine\n" : "Own\n";
        EXPECT_EQ(RunCommand("exiftool -s -s -s -ImageDescription " + Quote(target)).out, want);
        EXPECT_EQ(RunCommand("exiftool -s -s -s -Copyright " + Quote(target)).out, want);
    }
}

TEST(OutputWriter, FormatsWriteTheirDepthsAndOptions) {
    ScratchDir dir;
    const Bitmap gradient = MakeGradient(120, 90);
    const WriteSource src{dir / "photo.jpg", nullptr, nullptr};
    struct Case {
        OutputFormat format;
        std::string name;
        void (*set)(OutputOptions&);
        std::string identify;  // "%m %w %h %[type]" or a part of it
    };
    const Case cases[] = {
        {OutputFormat::Png, "a.png", [](OutputOptions&) {}, "PNG 120 90 Palette"},
        {OutputFormat::Pcx, "a.pcx", [](OutputOptions&) {}, "PCX 120 90 Palette"},
        {OutputFormat::Bmp, "16.bmp", [](OutputOptions& o) { o.bmp_depth = Depth::Colors16; }, "BMP3 120 90 Palette"},
        {OutputFormat::Bmp, "24.bmp", [](OutputOptions&) {}, "BMP3 120 90 TrueColor"},
        {OutputFormat::Tga, "m.tga", [](OutputOptions& o) { o.tga_depth = Depth::Mono; o.tga_compression = true; },
         "TGA 120 90 Bilevel"},
        {OutputFormat::Tga, "c.tga", [](OutputOptions& o) { o.tga_depth = Depth::Colors256; }, "TGA 120 90 Palette"},
        {OutputFormat::Tiff, "m.tif", [](OutputOptions& o) { o.tif_depth = Depth::Mono; o.tif_compression = codecs::TiffCompression::Zip; },
         "TIFF 120 90 Bilevel"},
        {OutputFormat::Tiff, "p.tif", [](OutputOptions& o) { o.tif_depth = Depth::Colors256; o.tif_compression = codecs::TiffCompression::Lzw; },
         "TIFF 120 90 Palette"},
        {OutputFormat::Gif, "m.gif", [](OutputOptions& o) { o.gif_depth = Depth::Mono; }, "GIF 120 90 Bilevel"},
        {OutputFormat::Ico, "i.ico", [](OutputOptions& o) { o.ico_size = 16; o.ico_depth = Depth::Colors16; },
         "ICO 16 16 PaletteAlpha"},  // the strips beside the picture are transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputOptions o;
        o.format = c.format;
        c.set(o);
        Write(dir / c.name, gradient, src, o);
        EXPECT_EQ(Identify(dir / c.name, "%m %w %h %[type]"), c.identify);
    }
    // The extension must be the format's: a mismatch writes nothing instead of a mislabelled file.
    OutputOptions bmp;
    bmp.format = OutputFormat::Bmp;
    EXPECT_THROW(Write(dir / "x.png", gradient, src, bmp), Error);
    EXPECT_FALSE(fs::exists(dir / "x.png"));
}

TEST(OutputWriter, BlackAndWhiteBmpKeepsTheChosenDepth) {
    ScratchDir dir;
    const Bitmap gradient = MakeGradient(64, 64);
    for (const auto bw : {codecs::BmpBlackWhite::Nearest, codecs::BmpBlackWhite::Dithering}) {
        OutputOptions o;
        o.format = OutputFormat::Bmp;
        o.bmp_black_white = bw;
        o.bmp_depth = Depth::TrueColor;
        const fs::path file = dir / "bw.bmp";
        Write(file, gradient, WriteSource{}, o);
        const auto bytes = ReadBytes(file);
        EXPECT_EQ(Le16(bytes, 28), 24u);
        for (char v : DecodeWithImageMagick(file)) ASSERT_TRUE(v == '\0' || v == '\xff');
        // Dithering leaves some white where nearest colour gives a plain split: both have both colours.
        const std::string px = DecodeWithImageMagick(file);
        EXPECT_NE(px.find('\xff'), std::string::npos);
        EXPECT_NE(px.find('\0'), std::string::npos);
    }
}

TEST(OutputWriter, TiffJpegIsAlwaysQuality90) {
    const Bitmap gradient = MakeGradient(64, 48);
    OutputOptions o;
    o.format = OutputFormat::Tiff;
    o.tif_compression = codecs::TiffCompression::Jpeg;
    o.jpeg_quality = 10;
    codecs::TiffWriteParams p;
    p.compression = codecs::TiffCompression::Jpeg;
    p.jpeg_quality = 90;
    EXPECT_EQ(EncodeOutput("out.tif", gradient, WriteSource{}, o), codecs::EncodeTiff(gradient, p));
}

TEST(OutputWriter, NewDpiRoundsHalfToEvenOtherwiseThePhotosOwn) {
    ScratchDir dir;
    const Bitmap pic = MakePicture(32, 32);
    codecs::ImageInfo info;
    info.dpi_x = info.dpi_y = 72;
    const WriteSource src{dir / "s.jpg", &info, nullptr};
    OutputOptions o;
    EXPECT_EQ((Write(dir / "own.jpg", pic, src, o), Identify(dir / "own.jpg", "%x %y")), "72 72");
    o.new_dpi_enabled = true;
    for (const auto& [dpi, expected] : {std::pair{300.5, "300 300"}, {301.5, "302 302"}, {96.4, "96 96"}}) {
        o.new_dpi = dpi;
        Write(dir / "new.jpg", pic, src, o);
        EXPECT_EQ(Identify(dir / "new.jpg", "%x %y"), expected) << dpi;
    }
    o.format = OutputFormat::Tiff;
    o.new_dpi = 300.5;
    Write(dir / "new.tif", pic, src, o);
    EXPECT_EQ(Identify(dir / "new.tif", "%x %y"), "300 300");
}

// Keeps a folder from being written into, even by root, for the length of a scope.
class LockedFolder {
public:
    explicit LockedFolder(const fs::path& p) : path_(p) {
        if (geteuid() == 0)
            locked_ = RunCommand("chattr +i " + Quote(p)).status == 0;
        else
            locked_ = chmod(p.c_str(), 0555) == 0;
    }
    ~LockedFolder() {
        if (geteuid() == 0)
            RunCommand("chattr -i " + Quote(path_));
        else
            chmod(path_.c_str(), 0755);
    }
    bool locked() const { return locked_; }

private:
    fs::path path_;
    bool locked_ = false;
};

TEST(OutputWriter, AFailedWriteLeavesTheOldFileAsItWas) {
    ScratchDir dir;
    const Bitmap pic = MakePicture(40, 30);
    OutputOptions o;
    const fs::path target = dir / "out.jpg";
    const std::vector<uint8_t> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    WriteBytes(target, old);

    // The encoder fails (nothing to encode; a picture too large for JPEG).
    EXPECT_THROW(Write(target, Bitmap(), WriteSource{}, o), Error);
    EXPECT_THROW(Write(target, Bitmap(70000, 2), WriteSource{}, o), Error);
    EXPECT_EQ(ReadBytes(target), old);

    // A folder that does not exist, or is a file.
    EXPECT_THROW(Write(dir / "missing" / "out.jpg", pic, WriteSource{}, o), Error);
    EXPECT_THROW(Write(target / "out.jpg", pic, WriteSource{}, o), Error);
    EXPECT_EQ(ReadBytes(target), old);

    // A folder that cannot be written, with the target already in it.
    {
        LockedFolder lock(dir.path());
        if (!lock.locked()) GTEST_SKIP() << "cannot lock a folder here";
        EXPECT_THROW(Write(target, pic, WriteSource{}, o), Error);
    }
    EXPECT_EQ(ReadBytes(target), old);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // And a successful write replaces it whole.
    Write(target, pic, WriteSource{}, o);
    EXPECT_EQ(Identify(target, "%m %w %h"), "JPEG 40 30");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// --- Animated GIF -----------------------------------------------------------------------------------

codecs::GifFrame Frame(int left, int top, int w, int h, uint8_t index, std::vector<codecs::PaletteColor> palette) {
    codecs::GifFrame f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    f.palette = std::move(palette);
    f.indexes.assign(static_cast<size_t>(w) * h, index);
    return f;
}

const std::vector<codecs::PaletteColor> kRedBlue = {{255, 0, 0}, {0, 0, 255}};
const std::vector<codecs::PaletteColor> kGreen = {{0, 0, 0}, {0, 255, 0}};

struct GifFrames {
    int count = 0;
    int loop = -1;
    std::vector<GraphicsControlBlock> controls;
    std::vector<std::vector<GifColorType>> palettes;
    std::vector<std::vector<uint8_t>> indexes;
};

GifFrames ReadFrames(const std::vector<uint8_t>& bytes) {
    GifFrames r;
    struct Src {
        const std::vector<uint8_t>* b;
        size_t pos = 0;
    } src{&bytes};
    int err = 0;
    GifFileType* gif = DGifOpen(&src, [](GifFileType* g, GifByteType* buf, int n) {
        auto* s = static_cast<Src*>(g->UserData);
        const int k = static_cast<int>(std::min<size_t>(static_cast<size_t>(n), s->b->size() - s->pos));
        std::copy_n(s->b->data() + s->pos, k, buf);
        s->pos += static_cast<size_t>(k);
        return k;
    }, &err);
    if (!gif || DGifSlurp(gif) != GIF_OK) return r;
    r.count = gif->ImageCount;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& s = gif->SavedImages[i];
        GraphicsControlBlock gcb{};
        gcb.DelayTime = -1;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        r.controls.push_back(gcb);
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
        r.palettes.emplace_back(map->Colors, map->Colors + map->ColorCount);
        r.indexes.emplace_back(s.RasterBits, s.RasterBits + s.ImageDesc.Width * s.ImageDesc.Height);
        for (int e = 0; e < s.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = s.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
                std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0" && e + 1 < s.ExtensionBlockCount)
                r.loop = s.ExtensionBlocks[e + 1].Bytes[1] | (s.ExtensionBlocks[e + 1].Bytes[2] << 8);
        }
    }
    DGifCloseFile(gif, &err);
    return r;
}

TEST(GifAdjust, CompositesFramesAndCopiesTheirTiming) {
    codecs::GifAnimation anim;
    anim.screen_width = 8;
    anim.screen_height = 6;
    // Frame 1: whole screen red, shown 20/100 s, then restored to background.
    anim.frames.push_back(Frame(0, 0, 8, 6, 0, kRedBlue));
    anim.frames.back().has_graphic_control = true;
    anim.frames.back().delay = 20;
    anim.frames.back().disposal = 2;
    // A frame of no size is skipped.
    anim.frames.push_back(Frame(0, 0, 0, 0, 0, kRedBlue));
    // Frame 2: a 2 × 2 green patch with its own palette, no graphic-control data.
    anim.frames.push_back(Frame(3, 2, 2, 2, 1, kGreen));
    // Frame 3: blue over the left half, index 0 transparent so the patch shows through where it is 0.
    codecs::GifFrame f3 = Frame(0, 0, 4, 6, 1, kRedBlue);
    f3.indexes[static_cast<size_t>(2 * 4 + 3)] = 0;  // (3, 2): see-through
    f3.has_graphic_control = true;
    f3.delay = 7;
    f3.disposal = 1;
    f3.transparent = true;
    f3.transparent_index = 0;
    anim.frames.push_back(f3);

    std::vector<std::string> seen;  // the callback's input, as RGB
    auto compose = [&](const Bitmap& frame) {
        seen.push_back(RgbOf(frame));
        return Bitmap::CreateCopy(frame);
    };
    const GifFrames out = ReadFrames(ComposeGifAnimation(anim, compose, codecs::GifAnimationOption::AdaptivePalette));
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_EQ(out.count, 3);
    EXPECT_EQ(out.loop, 0);
    auto px = [&](int k, int x, int y) { return seen[static_cast<size_t>(k)].substr(static_cast<size_t>((y * 8 + x) * 3), 3); };
    const std::string red("\xff\0\0", 3), green("\0\xff\0", 3), blue("\0\0\xff", 3), white("\xff\xff\xff", 3);
    EXPECT_EQ(px(0, 0, 0), red);
    // Disposal 2 of frame 1 cleared the screen to white before frame 2.
    EXPECT_EQ(px(1, 0, 0), white);
    EXPECT_EQ(px(1, 3, 2), green);
    EXPECT_EQ(px(2, 0, 0), blue);
    EXPECT_EQ(px(2, 3, 2), green) << "transparent pixel shows the frame below";
    EXPECT_EQ(px(2, 4, 2), green) << "outside the frame";
    // Timing: copied, and a delay of 1 where the frame had none.
    EXPECT_EQ(out.controls[0].DelayTime, 20);
    EXPECT_EQ(out.controls[0].DisposalMode, 2);
    EXPECT_EQ(out.controls[1].DelayTime, 1);
    EXPECT_EQ(out.controls[1].TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(out.controls[2].DelayTime, 7);
    EXPECT_EQ(out.controls[2].DisposalMode, 1);
    // The transparency index is copied, yet no pixel of the composed frame uses it.
    ASSERT_EQ(out.controls[2].TransparentColor, 0);
    for (uint8_t v : out.indexes[2]) EXPECT_NE(v, 0);
    // Pixels come out as composed.
    const auto& pal = out.palettes[2];
    const GifColorType c = pal[out.indexes[2][static_cast<size_t>(2 * 8 + 3)]];
    EXPECT_EQ((std::array<int, 3>{c.Red, c.Green, c.Blue}), (std::array<int, 3>{0, 255, 0}));
}

TEST(GifAdjust, FramesWithoutControlDataGetADelayOfOne) {
    codecs::GifAnimation anim;
    anim.screen_width = anim.screen_height = 4;
    for (int i = 0; i < 3; ++i) anim.frames.push_back(Frame(0, 0, 4, 4, static_cast<uint8_t>(i % 2), kRedBlue));
    const GifFrames out = ReadFrames(ComposeGifAnimation(anim, [](const Bitmap& f) { return Bitmap::CreateCopy(f); },
                                                codecs::GifAnimationOption::ColorJitter));
    ASSERT_EQ(out.count, 3);
    for (const auto& c : out.controls) EXPECT_EQ(c.DelayTime, 1);
    // Colour Jitter: every palette entry is a web colour.
    for (const GifColorType& c : out.palettes[0]) {
        EXPECT_EQ(c.Red % 51, 0);
        EXPECT_EQ(c.Green % 51, 0);
        EXPECT_EQ(c.Blue % 51, 0);
    }
}

TEST(GifAdjust, OptimizePaletteHoldsTheSystemColorsAndComposedSizeWins) {
    codecs::GifAnimation anim;
    anim.screen_width = anim.screen_height = 10;
    anim.frames.push_back(Frame(0, 0, 10, 10, 0, kRedBlue));
    anim.frames.push_back(Frame(0, 0, 10, 10, 1, kRedBlue));
    // The stack may change the size (a resize layer): the output takes the composed size.
    const auto bytes = ComposeGifAnimation(anim, [](const Bitmap&) { return MakeGradient(30, 20); },
                                  codecs::GifAnimationOption::OptimizePalette);
    ScratchDir dir;
    WriteBytes(dir / "a.gif", bytes);
    EXPECT_EQ(Identify(dir / "a.gif", "%w %h %n\n"), "30 20 2\n30 20 2\n");
    const GifFrames out = ReadFrames(bytes);
    for (const codecs::PaletteColor& s : codecs::SystemColors()) {
        bool found = false;
        for (const GifColorType& c : out.palettes[0]) found |= c.Red == s.r && c.Green == s.g && c.Blue == s.b;
        EXPECT_TRUE(found) << int{s.r} << "," << int{s.g} << "," << int{s.b};
    }
}

TEST(GifAdjust, BadAnimationsAreErrors) {
    auto copy = [](const Bitmap& f) { return Bitmap::CreateCopy(f); };
    codecs::GifAnimation none;
    EXPECT_THROW(ComposeGifAnimation(none, copy, codecs::GifAnimationOption::AdaptivePalette), Error);
    codecs::GifAnimation empty_frames;
    empty_frames.screen_width = empty_frames.screen_height = 4;
    empty_frames.frames.push_back(Frame(0, 0, 0, 3, 0, kRedBlue));
    EXPECT_THROW(ComposeGifAnimation(empty_frames, copy, codecs::GifAnimationOption::AdaptivePalette), Error);
    codecs::GifAnimation damaged;
    damaged.screen_width = damaged.screen_height = 4;
    damaged.frames.push_back(Frame(0, 0, 4, 4, 0, kRedBlue));
    damaged.frames.back().indexes.resize(3);
    EXPECT_THROW(ComposeGifAnimation(damaged, copy, codecs::GifAnimationOption::AdaptivePalette), Error);
    // Frames hanging off the screen and indexes past the palette are drawn as far as they go.
    codecs::GifAnimation odd;
    odd.screen_width = odd.screen_height = 4;
    odd.frames.push_back(Frame(-2, 3, 5, 5, 7, kRedBlue));
    odd.frames.push_back(Frame(2, 2, 5, 5, 1, kRedBlue));
    EXPECT_EQ(ReadFrames(ComposeGifAnimation(odd, copy, codecs::GifAnimationOption::AdaptivePalette)).count, 2);
}

TEST(OutputWriter, GifTargetsChooseBetweenAnimationAndSingleFrame) {
    ScratchDir dir;
    const Bitmap pic = MakeGradient(20, 10);
    codecs::GifAnimation anim;
    anim.screen_width = anim.screen_height = 4;
    anim.frames.push_back(Frame(0, 0, 4, 4, 0, kRedBlue));
    anim.frames.push_back(Frame(0, 0, 4, 4, 1, kRedBlue));
    int calls = 0;
    auto compose = [&](const Bitmap& f) {
        ++calls;
        return Bitmap::CreateCopy(f);
    };
    OutputOptions o;
    o.format = OutputFormat::Gif;
    o.gif_depth = Depth::Mono;
    // An animated GIF photo: every frame composed; gif_setup's options unused.
    Write(dir / "anim.gif", pic, WriteSource{dir / "in.GIF", nullptr, &anim}, o, compose);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Identify(dir / "anim.gif", "%w %h %n\n"), "4 4 2\n4 4 2\n");
    // A single-frame GIF photo, or another photo: the composed picture with gif_setup's options.
    codecs::GifAnimation single;
    single.screen_width = single.screen_height = 4;
    single.frames.push_back(Frame(0, 0, 4, 4, 0, kRedBlue));
    Write(dir / "one.gif", pic, WriteSource{dir / "in.gif", nullptr, &single}, o, compose);
    EXPECT_EQ(Identify(dir / "one.gif", "%w %h %n %[type]"), "20 10 1 Bilevel");
    // Frames of a photo that is not a GIF are never used.
    Write(dir / "two.gif", pic, WriteSource{dir / "in.png", nullptr, &anim}, o, compose);
    EXPECT_EQ(calls, 2);
    // Keep Original Format with a GIF photo goes the same way.
    o.format = OutputFormat::KeepOriginal;
    Write(dir / "keep.gif", pic, WriteSource{dir / "keep.gif", nullptr, &anim}, o, compose);
    EXPECT_EQ(calls, 4);
    // An animated photo with JPEG output writes the composed first frame only.
    o.format = OutputFormat::Jpeg;
    Write(dir / "first.jpg", pic, WriteSource{dir / "in.gif", nullptr, &anim}, o, compose);
    EXPECT_EQ(Identify(dir / "first.jpg", "%m %w %h %n"), "JPEG 20 10 1");
}

}  // namespace
}  // namespace lumetra::codecs
