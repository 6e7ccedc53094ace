// WebP, AVIF and JPEG XL output read back by each format's reference decoder (dwebp, avifdec, djxl):
// pixels within the format's tolerance, transparency, animation, and the metadata each file carries.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "encode_test_util.h"
#include "../support/adobe_rgb_profile.h"
#include "../support/hand_built_gif.h"
#include "core/codecs/color_profile.h"
#include "core/codecs/encode.h"
#include "core/codecs/output_writer.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/base/error.h"
#include "core/render/renderer.h"

namespace lumetra::codecs {
namespace {

namespace fs = std::filesystem;
using testutil::Quote;
using testutil::RunCommand;
using testutil::ScratchDir;

// The reference decoder's picture as PNG, then as RGB (or RGBA) bytes through ImageMagick.
std::string ReferenceDecode(const fs::path& file, const fs::path& png, const std::string& channels = "rgb") {
    // Only these three extensions set a command.
    const std::string ext = file.extension().string();
    std::string cmd;
    if (ext == ".webp") cmd = "dwebp " + Quote(file) + " -o " + Quote(png);
    if (ext == ".avif") cmd = "avifdec " + Quote(file) + " " + Quote(png);
    if (ext == ".jxl") cmd = "djxl " + Quote(file) + " " + Quote(png);
    // Standard error is merged so the decoder's messages appear in a failure.
    const auto r = RunCommand(cmd + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.out;
    // The result is interleaved 8-bit samples, three per pixel for "rgb" and four for "rgba";
    // standard error is discarded so no message mixes into the bytes.
    return RunCommand("/usr/bin/convert " + Quote(png) + " -depth 8 " + channels + ":- 2>/dev/null").out;
}

// Mean and largest absolute difference over all bytes.
struct Difference {
    double mean = 0;
    int max = 0;
};
Difference Compare(const std::string& a, const std::string& b) {
    Difference d;
    // A size mismatch or empty input, such as a decode that produced nothing, returns values that
    // fail every tolerance here.
    if (a.size() != b.size() || a.empty()) return {1e9, 255};
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Each char is cast to uint8_t first so bytes above 127 do not become negative.
        const int e = std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]));
        sum += e;
        d.max = std::max(d.max, e);
    }
    d.mean = sum / static_cast<double>(a.size());
    return d;
}

TEST(WebFormats, ReferenceDecodersReadWhatWeWrite) {
    ScratchDir dir;
    const Bitmap pic = testutil::MakeGradient(121, 77);  // odd sizes: chroma subsampling edges
    const std::string want = testutil::RgbOf(pic);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        double mean;  // the format's tolerance for a smooth picture
        int max;
    };
    WebpWriteParams webp;
    WebpWriteParams webp_lossless;
    webp_lossless.lossless = true;
    AvifWriteParams avif;
    JxlWriteParams jxl;
    JxlWriteParams jxl_lossless;
    jxl_lossless.lossless = true;
    // Lossless cases must match exactly; lossy ones allow a mean of 2 and at most 24 per byte.
    const Case cases[] = {
        {"lossy.webp", EncodeWebp(pic, webp), 2.0, 24},
        {"lossless.webp", EncodeWebp(pic, webp_lossless), 0, 0},
        {"lossy.avif", EncodeAvif(pic, avif), 2.0, 24},
        {"lossy.jxl", EncodeJxl(pic, jxl), 2.0, 24},
        {"lossless.jxl", EncodeJxl(pic, jxl_lossless), 0, 0},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        testutil::WriteBytes(file, c.bytes);
        const Difference d = Compare(ReferenceDecode(file, dir / (std::string(c.name) + ".png")), want);
        EXPECT_LE(d.mean, c.mean) << c.name;
        EXPECT_LE(d.max, c.max) << c.name;
    }
}

TEST(WebFormats, JpegXlBytesDoNotDependOnTheEncodersThreads) {
    // Several 256-pixel groups with grain in them, so a pool has groups to share out and trees to learn.
    Bitmap pic = testutil::MakeGradient(600, 340);
    // A fixed seed makes the grain the same in every run; seed >> 29 keeps the top three bits, 0
    // to 7, XORed into green.
    uint32_t seed = 12345;
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            pic.Pixels[y][x].g = static_cast<uint8_t>(pic.Pixels[y][x].g ^ (seed >> 29));
        }
    std::vector<uint8_t> alpha(static_cast<size_t>(pic.Width) * pic.Height, 255);
    // The first 20 rows, 600 × 20 entries, are at 90 and the rest opaque.
    std::fill(alpha.begin(), alpha.begin() + 600 * 20, 90);
    const struct {
        const char* name;
        bool lossless;
        const std::vector<uint8_t>* alpha;
    } cases[] = {{"lossy", false, nullptr}, {"lossless", true, nullptr}, {"lossless with alpha", true, &alpha}};
    for (const auto& c : cases) {
        JxlWriteParams one;
        one.lossless = c.lossless;
        one.alpha = c.alpha;
        one.effort = 7;
        // The pool copy differs only in threads, so equal bytes show the output does not depend on
        // how work is shared.
        JxlWriteParams pool = one;
        pool.threads = 3;
        EXPECT_EQ(EncodeJxl(pic, one), EncodeJxl(pic, pool)) << c.name;
    }
}

TEST(WebFormats, QualityTradesSizeForFidelity) {
    const Bitmap pic = testutil::MakeGradient(200, 150);
    WebpWriteParams lo, hi;
    lo.quality = 10;
    hi.quality = 95;
    EXPECT_LT(EncodeWebp(pic, lo).size(), EncodeWebp(pic, hi).size());
    AvifWriteParams alo, ahi;
    alo.quality = 10;
    ahi.quality = 95;
    EXPECT_LT(EncodeAvif(pic, alo).size(), EncodeAvif(pic, ahi).size());
    JxlWriteParams jlo, jhi;
    jlo.quality = 10;
    jhi.quality = 95;
    EXPECT_LT(EncodeJxl(pic, jlo).size(), EncodeJxl(pic, jhi).size());
    // The mappings onto the libraries' own measures, at their ends and the JPEG XL curve's joint.
    EXPECT_EQ(AvifQuantizerForQuality(100), 0);
    EXPECT_EQ(AvifQuantizerForQuality(1), 62);
    EXPECT_DOUBLE_EQ(JxlDistanceForQuality(90), 1.0);
    EXPECT_NEAR(JxlDistanceForQuality(29), JxlDistanceForQuality(30), 0.2);
}

TEST(WebFormats, TransparencyIsKept) {
    ScratchDir dir;
    const Bitmap pic = testutil::MakePicture(64, 48);
    std::vector<uint8_t> alpha(64 * 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) alpha[static_cast<size_t>(y) * 64 + x] = x < 16 ? 0 : (x < 32 ? 128 : 255);
    std::string want_alpha(alpha.begin(), alpha.end());

    WebpWriteParams webp;
    webp.lossless = true;
    webp.alpha = &alpha;
    AvifWriteParams avif;
    avif.alpha = &alpha;
    JxlWriteParams jxl;
    jxl.alpha = &alpha;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int max;
    } cases[] = {{"a.webp", EncodeWebp(pic, webp), 0}, {"a.avif", EncodeAvif(pic, avif), 8}, {"a.jxl", EncodeJxl(pic, jxl), 8}};
    for (const auto& c : cases) {
        const fs::path file = dir / c.name;
        testutil::WriteBytes(file, c.bytes);
        const fs::path png = dir / (std::string(c.name) + ".png");
        ReferenceDecode(file, png);
        // Extracts the alpha channel as one grey byte per pixel, the same layout as want_alpha.
        const std::string got = RunCommand("/usr/bin/convert " + Quote(png) + " -alpha extract -depth 8 gray:-").out;
        EXPECT_LE(Compare(got, want_alpha).max, c.max) << c.name;
    }
    // An opaque plane is no transparency: the file then has no alpha at all.
    const std::vector<uint8_t> opaque(64 * 48, 255);
    // A plane that is all 255 is passed, and avifdec's info must then report the alpha as absent.
    AvifWriteParams plain;
    plain.alpha = &opaque;
    testutil::WriteBytes(dir / "o.avif", EncodeAvif(pic, plain));
    EXPECT_NE(RunCommand("avifdec --info " + Quote(dir / "o.avif") + " 2>&1").out.find("Alpha          : Absent"),
              std::string::npos);
}

TEST(WebFormats, AnimatedGifStaysAnimatedAsWebp) {
    ScratchDir dir;
    const fs::path gif = dir / "anim.gif";
    std::vector<lumetra::testing::GifFrameSpec> frames(3);
    for (size_t i = 0; i < frames.size(); ++i) {
        frames[i].width = 20;
        frames[i].height = 10;
        frames[i].indexes.assign(200, static_cast<uint8_t>(i + 1));  // red, green, blue
        frames[i].delay = 25;
    }
    testutil::WriteBytes(gif, lumetra::testing::HandBuiltGif(20, 10, frames));
    const ImageInfo info = Probe(gif);
    const GifAnimation animation = ReadGifAnimation(gif);
    OutputOptions o;
    o.format = OutputFormat::Webp;
    o.webp_lossless = true;
    int composed = 0;
    const fs::path out = dir / "anim.webp";
    Write(out, Bitmap(20, 10), WriteSource{gif, &info, &animation},
          o, [&](const Bitmap& f) { ++composed; return Bitmap::CreateCopy(f); });
    EXPECT_EQ(composed, 3);
    const std::string listing = RunCommand("webpmux -info " + Quote(out)).out;
    EXPECT_NE(listing.find("Number of frames: 3"), std::string::npos) << listing;
    // Frame delays are in hundredths of a second in GIF: 25 becomes 250 ms.
    EXPECT_NE(listing.find("250"), std::string::npos) << listing;  // each frame's 25 hundredths, in ms
    // The middle frame as the reference decoder shows it is the GIF's green.
    ASSERT_EQ(RunCommand("webpmux -get frame 2 " + Quote(out) + " -o " + Quote(dir / "f2.webp")).status, 0);
    const std::string px = ReferenceDecode(dir / "f2.webp", dir / "f2.png");
    // 20 × 10 pixels at three bytes each is 600; the first three bytes are the first pixel.
    ASSERT_EQ(px.size(), 600u);
    EXPECT_EQ(static_cast<uint8_t>(px[0]), 0);
    EXPECT_EQ(static_cast<uint8_t>(px[1]), 255);
    EXPECT_EQ(static_cast<uint8_t>(px[2]), 0);
}

// A real camera photo (Canon 40D) given GPS coordinates, an author and a copyright, in EXIF and XMP.
fs::path GpsTaggedPhoto(const fs::path& dir) {
    const fs::path photo = dir / "gps.jpg";
    // copy_file with default options throws if the target exists, so each call needs a fresh
    // directory.
    fs::copy_file(fs::path(LUMETRA_SOURCE_DIR) / "tests/data/photos/Canon_40D.jpg", photo);
    const auto r = RunCommand(
        "exiftool -q -overwrite_original -GPSLatitude=51.5 -GPSLatitudeRef=N -GPSLongitude=7.25 -GPSLongitudeRef=E "
        "-XMP-exif:GPSLatitude=51.5N -Artist='Ann Author' -Copyright='(c) Ann Author' -XMP-dc:Rights='(c) Ann' "
        "-XMP-dc:Title='A title' " + Quote(photo));
    EXPECT_EQ(r.status, 0) << r.out;
    return photo;
}

std::string Tags(const fs::path& file) {
    // -G1 prefixes each tag with its group, so searches for "GPS" or "XMP-exif" match whole
    // groups; -a keeps duplicate tags.
    return RunCommand("exiftool -s -a -G1 -Make -Model -DateTimeOriginal -GPS:all -XMP-exif:all -Artist -Copyright "
                      "-ImageDescription -MakerNotes:all -ThumbnailImage -XMP-dc:all -Orientation " +
                      Quote(file))
        .out;
}

TEST(WebFormats, MetadataChoicesFieldByField) {
    ScratchDir dir;
    const fs::path photo = GpsTaggedPhoto(dir.path());
    const ImageInfo info = Probe(photo);
    const Bitmap pic = testutil::MakeGradient(80, 60);
    const struct {
        MetadataChoice choice;
        // present and absent are substrings of the tag listing; "Make " keeps its space so it does
        // not match MakerNote tags.
        std::vector<std::string> present, absent;
    } cases[] = {
        {MetadataChoice::Keep,
         {"Make ", "Model", "DateTimeOriginal", "GPSLatitude", "XMP-exif", "Artist", "ThumbnailImage", "Title"},
         {}},
        {MetadataChoice::NoGps,
         {"Make ", "Model", "DateTimeOriginal", "Artist", "Copyright", "ThumbnailImage", "Title"},
         {"GPS", "XMP-exif"}},
        {MetadataChoice::CopyrightOnly,
         {"Artist", "Copyright", "ImageDescription", "Rights"},
         {"Make ", "Model", "DateTimeOriginal", "GPS", "ThumbnailImage", "Title", "MakerNote", "Canon"}},
        {MetadataChoice::None, {}, {"Make ", "GPS", "Artist", "Copyright", "ImageDescription", "Rights", "Thumbnail"}},
    };
    for (const char* ext : {".jpg", ".webp", ".avif", ".jxl"}) {
        for (const auto& c : cases) {
            OutputOptions o;
            o.format = std::string(ext) == ".jpg" ? OutputFormat::Jpeg
                       : std::string(ext) == ".webp" ? OutputFormat::Webp
                       : std::string(ext) == ".avif" ? OutputFormat::Avif
                                                     : OutputFormat::Jxl;
            o.metadata = c.choice;
            o.exif_text_enabled = true;
            o.exif_text = "Typed text";
            // The file name holds the choice's number and the extension, so each of the sixteen
            // outputs is distinct.
            const fs::path out = dir / ("m" + std::to_string(static_cast<int>(c.choice)) + ext);
            Write(out, pic, WriteSource{photo, &info, nullptr}, o);
            const std::string tags = Tags(out);
            for (const std::string& p : c.present) EXPECT_NE(tags.find(p), std::string::npos) << ext << " " << p << "\n" << tags;
            for (const std::string& a : c.absent) EXPECT_EQ(tags.find(a), std::string::npos) << ext << " " << a << "\n" << tags;
            // Whatever else is written, the pixels are upright; only the colour profile survives "none".
            // (JPEG XL stores an sRGB profile as its colour description, which exiftool does not read.)
            if (std::string(ext) == ".jxl")
                EXPECT_NE(RunCommand("jxlinfo " + Quote(out)).out.find("sRGB primaries, sRGB transfer"),
                          std::string::npos);
            else
                EXPECT_EQ(RunCommand("exiftool -s -s -s -ProfileDescription " + Quote(out)).out,
                          RunCommand("exiftool -s -s -s -ProfileDescription " + Quote(photo)).out) << ext;
            // The orientation tag is only checked when some metadata is written.
            if (c.choice != MetadataChoice::None) {
                EXPECT_NE(tags.find("Horizontal (normal)"), std::string::npos) << ext;
            }
        }
    }
}

// The sRGB profile written with converted photos carries a fixed creation date, not the time of the run:
// the same photos and design give the same bytes in every run.
TEST(WebFormats, TheSrgbProfileWrittenIsTheSameInEveryRun) {
    const std::vector<uint8_t>& profile = SrgbProfile();
    ASSERT_GE(profile.size(), 128u);
    // Twelve header bytes from offset 24 are compared against a constant, so a profile stamped at
    // run time would fail.
    const std::vector<uint8_t> created(profile.begin() + 24, profile.begin() + 36);
    EXPECT_EQ(created, (std::vector<uint8_t>{0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));  // 2026-01-01 00:00:00
}

TEST(WebFormats, AdobeRgbPhotoConvertsToSrgbLikeLittleCmsTools) {
    ScratchDir dir;
    const std::vector<uint8_t> adobe = testing::AdobeRgbProfile();
    // Only the Adobe RGB profile needs converting; sRGB, an empty profile and three stray bytes do
    // not.
    ASSERT_TRUE(NeedsSrgbConversion(adobe));
    EXPECT_FALSE(NeedsSrgbConversion(SrgbProfile()));
    EXPECT_FALSE(NeedsSrgbConversion({}));
    EXPECT_FALSE(NeedsSrgbConversion({1, 2, 3}));

    const Bitmap pic = testutil::MakeGradient(64, 48);
    TiffWriteParams t;
    t.icc = &adobe;
    const fs::path photo = dir / "adobe.tif";
    testutil::WriteBytes(photo, EncodeTiff(pic, t));
    // tificc applies the file's own profile and writes sRGB, perceptual intent.
    const auto r = RunCommand("tificc -t0 " + Quote(photo) + " " + Quote(dir / "ref.tif") + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string want = RunCommand("/usr/bin/convert " + Quote(dir / "ref.tif") + " -depth 8 rgb:-").out;
    // If the reference equalled the input, the closeness check below would prove nothing.
    ASSERT_NE(want, testutil::RgbOf(pic));  // the conversion does change the pixels

    const render::LoadedPhoto loaded = render::CodecPhotoLoader(render::kDefaultMaxPixels, true)(photo, {});
    // The loader's result must be within 1 per byte of the tificc reference.
    EXPECT_LE(Compare(testutil::RgbOf(loaded.bitmap), want).max, 1);

    // Written with the sRGB choice, the output carries the sRGB profile; with keep, the photo's own.
    for (const ColorChoice choice : {ColorChoice::Srgb, ColorChoice::Keep}) {
        OutputOptions o;
        o.format = OutputFormat::Webp;
        o.color = choice;
        const fs::path out = dir / (choice == ColorChoice::Srgb ? "s.webp" : "k.webp");
        // The loaded info is the source, so Keep writes the photo's own profile.
        Write(out, loaded.bitmap, WriteSource{photo, &loaded.info, nullptr}, o);
        const std::string desc = RunCommand("exiftool -s -s -s -ProfileDescription " + Quote(out)).out;
        EXPECT_NE(desc.find(choice == ColorChoice::Srgb ? "sRGB" : "Adobe RGB"), std::string::npos) << desc;
    }
}

TEST(WebFormats, BadPicturesAreErrors) {
    const Bitmap empty;
    EXPECT_THROW(EncodeWebp(empty, {}), Error);
    EXPECT_THROW(EncodeAvif(empty, {}), Error);
    EXPECT_THROW(EncodeJxl(empty, {}), Error);
    const Bitmap pic = testutil::MakePicture(8, 8);
    // Ten bytes of alpha for an 8 × 8 picture, which needs 64.
    const std::vector<uint8_t> short_alpha(10, 0);
    WebpWriteParams w;
    w.alpha = &short_alpha;
    EXPECT_THROW(EncodeWebp(pic, w), Error);
    JxlWriteParams j;
    j.alpha = &short_alpha;
    EXPECT_THROW(EncodeJxl(pic, j), Error);
    // 20000 is wider than WebP's largest allowed dimension.
    EXPECT_THROW(EncodeWebp(Bitmap(20000, 1), {}), Error);
}

}  // namespace
}  // namespace lumetra::codecs
