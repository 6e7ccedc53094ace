// Turning never rewrites what it cannot turn faithfully: a file that reads only by passing over damage is
// refused as it is, a type that cannot be written back says so, and an EXIF block that is written again
// stays readable for other programs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/codecs/gif_writer.h"
#include "core/source_edit/exiv2_support_internal.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/rotate_source.h"
#include "../support/run_command.h"
#include "file_fixtures.h"
#include "jpeg_fixtures.h"

namespace lumetra::source_edit {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;
using lumetra::testing::RunCommand;

using lumetra::testing::Quote;

bool HaveTool(const char* name) { return RunCommand(std::string("command -v ") + name).status == 0; }

// A little-endian EXIF block whose first directory holds Make, Model and Orientation and, last, a camera's
// malformed entry: tag 0x0001 with value type 0, which no TIFF reader knows.
std::vector<uint8_t> ExifWithInvalidEntry() {
    std::vector<uint8_t> b = {'I', 'I', 42, 0};
    Le32(b, 8);
    const std::string make("Canon\0", 6), model("EOS 40D\0", 8);
    const uint32_t values = 8 + 2 + 4 * 12 + 4;
    Le16(b, 4);
    auto entry = [&b](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Le16(b, tag);
        Le16(b, type);
        Le32(b, count);
        Le32(b, value);
    };
    entry(0x010F, 2, static_cast<uint32_t>(make.size()), values);
    entry(0x0110, 2, static_cast<uint32_t>(model.size()), values + static_cast<uint32_t>(make.size()));
    entry(0x0112, 3, 1, 1);
    entry(0x0001, 0, 1, 0);
    Le32(b, 0);
    b.insert(b.end(), make.begin(), make.end());
    b.insert(b.end(), model.begin(), model.end());
    return b;
}

// The block in an APP1 segment after the JFIF header that libjpeg-turbo writes first.
std::vector<uint8_t> WithExif(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& exif) {
    std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), exif.begin(), exif.end());
    app1[2] = static_cast<uint8_t>((app1.size() - 2) >> 8);
    app1[3] = static_cast<uint8_t>(app1.size() - 2);
    const size_t after_app0 = 4 + (size_t{jpeg[4]} << 8 | jpeg[5]);
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(after_app0), app1.begin(), app1.end());
    return jpeg;
}

TEST(RotateFaithfully, ExifWithAnInvalidEntryStaysReadableForOtherReaders) {
    if (!HaveTool("exiftool")) GTEST_SKIP() << "exiftool is not installed";
    TempDir dir;
    // 32 × 32 turns block by block; 20 × 12 is decoded and encoded again. Both rebuild the EXIF block.
    for (const auto [w, h] : {std::pair{32, 32}, std::pair{20, 12}}) {
        const fs::path p = dir.path() / "camera.jpg";
        WriteAll(p, WithExif(MakeJpeg(Quadrants(w, h), 90), ExifWithInvalidEntry()));
        ASSERT_NE(RunCommand("exiftool -s3 -Make " + Quote(p)).out.find("Canon"), std::string::npos);
        RotateSource(p, Transform::RotateClockwise);
        RotateSource(p, Transform::RotateCounterClockwise);
        const std::string seen = RunCommand("exiftool -s -Make -Model -Orientation -Warning " + Quote(p)).out;
        EXPECT_NE(seen.find("Make                            : Canon"), std::string::npos) << w << ": " << seen;
        EXPECT_NE(seen.find("Model                           : EOS 40D"), std::string::npos) << w << ": " << seen;
        EXPECT_EQ(seen.find("Warning"), std::string::npos) << w << ": " << seen;
        if (HaveTool("identify")) {
            EXPECT_EQ(RunCommand("identify -format '%[EXIF:Make]' " + Quote(p) + " 2>/dev/null").out, "Canon") << w;
        }
    }
}

// Three frames, the third behind a damaged block introducer: readers stop after frame 2.
std::vector<uint8_t> GifWithDamagedThirdFrame() {
    auto frames = [](int count) {
        codecs::GifWriter writer(4, 2);
        writer.PutLoop(0);
        for (int i = 0; i < count; ++i) {
            codecs::IndexedImage image;
            image.width = 4;
            image.height = 2;
            image.palette = {{255, 0, 0}, {0, 0, 255}};
            image.indexes = {0, 1, 1, static_cast<uint8_t>(i % 2), 1, 0, 0, 1};
            codecs::GifControl control;
            control.delay = 10;
            writer.PutFrame(image, 0, 0, &control);
        }
        return writer.Finish();
    };
    std::vector<uint8_t> three = frames(3);
    const std::vector<uint8_t> two = frames(2);
    // Two frames without the trailer are where the third frame's blocks start.
    if (!std::equal(two.begin(), two.end() - 1, three.begin())) throw std::runtime_error("GIF writer not prefix-stable");
    three[two.size() - 1] = 0x99;
    return three;
}

TEST(RotateFaithfully, FilesThatDoNotReadCleanlyAreRefusedAndLeftAsTheyWere) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> stray = MakeJpeg(Quadrants(32, 32), 90);
    stray.insert(stray.begin() + 20, {0x00, 0x00});  // two bytes between the JFIF header and the next marker
    const Case cases[] = {
        // A run of 6 pixels in rows 4 wide, then the rest of the picture.
        {"run-past-row.bmp", MakeRle8Bmp(4, 2, 2, {6, 1, 0, 0, 4, 0, 0, 1})},
        // One row of two, and the stream ends without its end-of-bitmap code.
        {"cut-short.bmp", MakeRle8Bmp(4, 2, 2, {4, 1, 0, 0})},
        {"damaged.gif", GifWithDamagedThirdFrame()},
        {"stray.jpg", stray},
        {"array.bmp", MakeBitmapArray({MakeBmp1({"1010", "0101"}, {0, 0, 0}, {255, 255, 255})})},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const fs::path p = dir.path() / c.name;
        WriteAll(p, c.bytes);
        try {
            RotateSource(p, Transform::RotateClockwise);
            ADD_FAILURE() << c.name << " was rewritten";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("does not read cleanly"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("left unchanged"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(p), c.bytes) << c.name;
    }
}

TEST(RotateFaithfully, RefusalsGiveTheRealReason) {
    TempDir dir;
    struct Case {
        const char* name;
        const char* make;  // how the file is made: a convert or avifenc command line, empty for a PNM
        const char* reason;
    };
    const Case cases[] = {
        {"a.webp", "convert -size 8x6 xc:red -define webp:lossless=true", "WebP picture, a type that cannot be written back"},
        {"a.psd", "convert -size 8x6 xc:red", "PSD picture, a type that cannot be written back"},
        {"a.jp2", "convert -size 8x6 xc:red", "JPEG 2000 picture, a type that cannot be written back"},
        {"a.avif", "avifenc", "HEIF picture, a type that cannot be written back"},
        {"a.ppm", "", "PNM picture, a type that cannot be written back"},
        {"png-named.bmp", "convert -size 8x6 xc:red png:", "holds a PNG picture under another type's name"},
    };
    for (const Case& c : cases) {
        const fs::path p = dir.path() / c.name;
        const std::string make = c.make;
        if (make.empty()) {
            const std::string ppm = "P6\n2 1\n255\n\x10\x20\x30\x40\x50\x60";
            WriteAll(p, std::vector<uint8_t>(ppm.begin(), ppm.end()));
        } else if (make == "avifenc") {
            if (!HaveTool("avifenc") || !HaveTool("convert")) continue;
            const fs::path png = dir.path() / "for-avif.png";
            ASSERT_EQ(RunCommand("convert -size 8x6 xc:red " + Quote(png)).status, 0);
            if (RunCommand("avifenc " + Quote(png) + " " + Quote(p)).status != 0) continue;
        } else {
            if (!HaveTool("convert")) continue;
            const std::string out = make.back() == ':' ? make + p.string() : make + " " + Quote(p);
            if (RunCommand(out).status != 0 || !fs::exists(p)) continue;  // no delegate for this type
        }
        const std::vector<uint8_t> before = ReadAll(p);
        try {
            RotateSource(p, Transform::RotateClockwise);
            ADD_FAILURE() << c.name << " was rewritten";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(p), before) << c.name;
    }
}

}  // namespace
}  // namespace lumetra::source_edit
