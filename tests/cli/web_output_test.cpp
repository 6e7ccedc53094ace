// lumetra convert writing the web formats: the reference decoders read the files, and a disk that fills up
// midway leaves no file under a final name and an existing one as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../support/adobe_rgb_profile.h"
#include "../support/run_command.h"
#include "../support/temp_dir.h"
#include "core/codecs/encode.h"

namespace {

namespace fs = std::filesystem;
using lumetra::testing::RunCommand;
using lumetra::testing::RunLumetra;

const fs::path kPhoto = fs::path(LUMETRA_TEST_DATA) / "photos/Canon_40D.jpg";

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(WebOutput, EachFormatIsReadByItsReferenceDecoder) {
    lumetra::testing::TempDir dir;
    const struct {
        const char* args;
        const char* ext;
        const char* decoder;  // the file and a PNG are appended
    } cases[] = {
        {"--format webp --quality 80 --effort 2", "webp", "dwebp -o"},
        {"--format WEBP --lossless", "webp", "dwebp -o"},
        {"--format avif --quality 60 --effort 9", "avif", "avifdec"},
        {"--format jxl --quality 70 --effort 3", "jxl", "djxl"},
        {"--format jxl --lossless --effort 1", "jxl", "djxl"},
    };
    for (const auto& c : cases) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        const auto r = RunLumetra("convert " + Q(kPhoto) + " -o " + Q(out) + " " + c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.out;
        const fs::path file = out / (std::string("Canon_40D.") + c.ext);
        ASSERT_TRUE(fs::exists(file)) << c.args;
        std::string cmd = c.decoder;
        cmd = cmd == "dwebp -o" ? "dwebp " + Q(file) + " -o " + Q(dir / "d.png") : cmd + " " + Q(file) + " " + Q(dir / "d.png");
        EXPECT_EQ(RunCommand(cmd + " 2>&1").status, 0) << c.args;
        EXPECT_EQ(RunCommand("identify -format %wx%h " + Q(dir / "d.png")).out, "100x68") << c.args;
    }
}

TEST(WebOutput, AFullDiskLeavesNoFileUnderTheFinalNameAndTheOldFileIntact) {
    lumetra::testing::TempDir dir;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::ofstream(out / "old.webp") << "the old file";
    fs::copy_file(kPhoto, dir / "old.jpg");
    // A file size limit of 4 KiB makes every longer write fail as a full disk would (SIGXFSZ ignored, the
    // write returns an error instead).
    for (const char* name : {"Canon_40D.jpg", "old.jpg"}) {
        const fs::path photo = name == std::string("old.jpg") ? dir / "old.jpg" : kPhoto;
        const auto r = RunCommand("bash -c 'ulimit -f 4; trap \"\" XFSZ; exec " + std::string(LUMETRA_BINARY_DIR) +
                                  "/src/cli/lumetra convert --overwrite --format webp --lossless " + Q(photo) +
                                  " -o " + Q(out) + "' 2>&1");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("lumetra convert: "), std::string::npos) << r.out;
    }
    std::string old;
    std::getline(std::ifstream(out / "old.webp"), old);
    EXPECT_EQ(old, "the old file");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"old.webp"});
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

int Distance(lumetra::Bgr a, lumetra::Bgr b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// A logo in sRGB on an Adobe RGB photo: kept in Adobe RGB, its colours are converted into the photo's space
// (and read as Adobe RGB they are the logo's again); converted to sRGB, the photo takes the logo as it is.
TEST(WebOutput, WatermarkColorsStayTheSameInThePhotosOwnProfile) {
    using lumetra::Bgr;
    lumetra::testing::TempDir dir;
    const std::vector<uint8_t> adobe = lumetra::testing::AdobeRgbProfile();
    const Bgr grey{90, 100, 110}, red{0, 0, 255}, brand{40, 60, 200};  // b, g, r
    lumetra::Bitmap photo(120, 80), logo(40, 20);
    photo.Fill(grey);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) logo.at(x, y) = x < 20 ? red : brand;
    lumetra::codecs::TiffWriteParams tiff;
    tiff.icc = &adobe;
    WriteFile(dir / "photo.tif", lumetra::codecs::EncodeTiff(photo, tiff));
    WriteFile(dir / "logo.png", lumetra::codecs::EncodePng(logo, lumetra::codecs::Depth::TrueColor, 0, 0));
    const fs::path design = dir / "logo.wtl";
    ASSERT_EQ(RunLumetra("project new " + Q(design)).status, 0);
    const auto added = RunLumetra("project add " + Q(design) + " logo --file " + Q(dir / "logo.png") +
                                  " --anchor centre --size 80 --opacity 100 2>&1");
    ASSERT_EQ(added.status, 0) << added.out;

    for (const char* color : {"keep", "srgb"}) {
        const fs::path out = dir / color;
        const auto r = RunLumetra("run --project " + Q(design) + " -o " + Q(out) + " --format png --depth 24 --colour " +
                                  color + " " + Q(dir / "photo.tif") + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string rgb = RunCommand("/usr/bin/convert " + Q(out / "photo.png") + " -depth 8 rgb:-").out;
        ASSERT_EQ(rgb.size(), 120u * 80u * 3u) << color;
        auto at = [&](int x, int y) {
            const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (y * 120 + x) * 3;
            return Bgr{p[2], p[1], p[0]};
        };
        const bool keep = color == std::string("keep");
        auto seen = [&](Bgr c) { return keep ? lumetra::testing::ToSrgb(adobe, c) : c; };
        // The logo is 64 × 32 around the middle: its red half on the left, the brand red on the right.
        EXPECT_LE(Distance(seen(at(45, 40)), red), 2) << color;
        EXPECT_LE(Distance(seen(at(75, 40)), brand), 2) << color;
        if (keep) {
            EXPECT_EQ(Distance(at(5, 5), grey), 0) << "the photo's own pixels are untouched";
            EXPECT_GT(Distance(at(75, 40), brand), 10) << "the numbers are Adobe RGB ones";
        }
        const std::string profile = RunCommand("exiftool -s -s -s -ProfileDescription " + Q(out / "photo.png")).out;
        EXPECT_NE(profile.find(keep ? "Adobe RGB" : "sRGB"), std::string::npos) << profile;
    }
}

}  // namespace
