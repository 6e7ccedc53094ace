// lumetra rotate, flip and exif on a copy of a real photo: results, exit codes and usage errors.

#include <gtest/gtest.h>

#include "../support/run_command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

lumetra::testing::CommandResult RunTool(const std::string& args) { return lumetra::testing::RunLumetra(args); }

TEST(SourceToolsCli, RotateFlipAndExif) {
    const fs::path dir = fs::temp_directory_path() / ("lumetra-cli-source-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path photo = dir / "photo.jpg";
    fs::copy_file(fs::path(LUMETRA_TEST_DATA) / "photos/Canon_PowerShot_S40.jpg", photo,
                  fs::copy_options::overwrite_existing);
    fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write);
    const std::string q = "'" + photo.string() + "'";

    auto r = RunTool("rotate --ccw " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("360 x 480 (lossless)"), std::string::npos) << r.out;
    r = RunTool("flip --vertical " + q + " '" + (dir / "missing.jpg").string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;  // one of two failed; the other was still done
    EXPECT_NE(r.out.find("360 x 480"), std::string::npos) << r.out;

    r = RunTool("exif " + q + " --set Model=X100 --set 'XP Title=Grüße'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("2 fields written"), std::string::npos) << r.out;
    r = RunTool("exif " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Resolution   *"), std::string::npos);
    EXPECT_NE(r.out.find("DPI (Pixels / Inch)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("360 x 480 Pixels"), std::string::npos);
    EXPECT_NE(r.out.find("X100"), std::string::npos);
    EXPECT_NE(r.out.find("Grüße"), std::string::npos);

    for (const std::string& bad : std::vector<std::string>{"rotate " + q, "rotate --cw --ccw " + q, "flip --sideways " + q, "rotate --cw",
                                   "exif", "exif " + q + " --set Flash=1", "exif " + q + " --set Nothing=1",
                                   "exif " + q + " --set"})
        EXPECT_EQ(RunTool(bad).status, 2) << bad;
    EXPECT_EQ(RunTool("exif " + q + " --set FNumber=abc").status, 1);
    fs::remove_all(dir);
}

}  // namespace
