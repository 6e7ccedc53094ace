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
    // The copy is what each command rewrites, so the fixture under the test data directory is
    // never touched. overwrite_existing replaces a copy left behind by an earlier run that had the
    // same pid.
    fs::copy_file(fs::path(LUMETRA_TEST_DATA) / "photos/Canon_PowerShot_S40.jpg", photo,
                  fs::copy_options::overwrite_existing);
    // copy_file carries the source file's permissions over, so the owner is given write access
    // before the tool rewrites the copy.
    fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write);
    // The single quotes keep a temp path that contains spaces as one shell argument.
    const std::string q = "'" + photo.string() + "'";

    // Turning the 480 × 360 photo counterclockwise swaps its sides to 360 × 480 without
    // re-encoding it.
    auto r = RunTool("rotate --ccw " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("360 x 480 (lossless)"), std::string::npos) << r.out;
    // A vertical flip keeps the 360 × 480 size.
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

    // Each of these is a usage error and exits with 2. The cases are: no direction, two
    // directions, an unknown direction, no file, exif with no file, a field that is not accepted
    // for --set, an unknown field, and --set with no value.
    for (const std::string& bad : std::vector<std::string>{"rotate " + q, "rotate --cw --ccw " + q, "flip --sideways " + q, "rotate --cw",
                                   "exif", "exif " + q + " --set Flash=1", "exif " + q + " --set Nothing=1",
                                   "exif " + q + " --set"})
        EXPECT_EQ(RunTool(bad).status, 2) << bad;
    // A known field with a value that cannot be parsed is a failure in the run, not a usage error,
    // so the exit status is 1.
    EXPECT_EQ(RunTool("exif " + q + " --set FNumber=abc").status, 1);
    fs::remove_all(dir);
}

// Canon_PowerShot_S40.jpg is 480 × 360 at 4:2:0: 360 is not a whole number of 16-pixel blocks, so a
// clockwise turn cannot be made block by block. Each choice is checked with independent readers.
TEST(SourceToolsCli, JpegTurnsThatCannotBeLosslessOfferTheLosslessChoices) {
    const fs::path dir = fs::temp_directory_path() / ("lumetra-cli-partial-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path photo = dir / "photo.jpg";
    const std::string q = "'" + photo.string() + "'";
    // Every turn rewrites the photo in place, so each case starts again from a fresh copy.
    auto fresh = [&] {
        fs::copy_file(fs::path(LUMETRA_TEST_DATA) / "photos/Canon_PowerShot_S40.jpg", photo,
                      fs::copy_options::overwrite_existing);
        fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write);
    };
    auto seen = [&](const std::string& command) { return lumetra::testing::RunCommand(command + " " + q).out; };
    // The hash of the untouched photo's decoded pixels is taken once and compared after the
    // orientation-only turns.
    const std::string scan_before = [&] {
        fresh();
        return seen("identify -format '%#'");  // a hash of the decoded pixels
    }();

    auto r = RunTool("rotate --cw " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("360 x 480 (encoded again)"), std::string::npos) << r.out;

    fresh();
    r = RunTool("rotate --orientation-only --cw " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("360 x 480 (orientation only"), std::string::npos) << r.out;
    // With --orientation-only the stored size stays 480x360 and the decoded pixels are identical
    // to the original's.
    EXPECT_EQ(seen("identify -format '%wx%h %#'"), "480x360 " + scan_before) << "the pixels changed";
    // In EXIF, Orientation 6 means the image is displayed turned 90° clockwise.
    EXPECT_EQ(seen("exiftool -s3 -n -Orientation"), "6\n");
    // Turned back: the Orientation says upright again, still without touching the pixels.
    r = RunTool("rotate --ccw --orientation-only " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(seen("exiftool -s3 -n -Orientation"), "1\n");
    EXPECT_EQ(seen("identify -format '%#'"), scan_before);

    fresh();
    r = RunTool("rotate --cw --trim " + q);
    EXPECT_EQ(r.status, 0) << r.out;
    // Trimming drops the partial block row: 360 / 16 = 22.5, so 22 × 16 = 352 rows survive and
    // become the width after the turn.
    EXPECT_NE(r.out.find("352 x 480 (lossless, partial edge blocks dropped)"), std::string::npos) << r.out;
    EXPECT_EQ(seen("identify -format '%wx%h'"), "352x480");
    EXPECT_EQ(seen("exiftool -s3 -n -ExifImageWidth -ExifImageHeight"), "352\n480\n");

    // --trim and --orientation-only together are rejected as a usage error.
    EXPECT_EQ(RunTool("rotate --cw --trim --orientation-only " + q).status, 2);
    fs::remove_all(dir);
}

}  // namespace
