// lumetra convert: its options are checked before any photo is touched.

#include <gtest/gtest.h>

#include "../support/run_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

// Each call starts with the convert command, so the cases list only its arguments.
lumetra::testing::CommandResult Convert(const std::string& args) {
    return lumetra::testing::RunLumetra("convert " + args);
}

TEST(ConvertCommand, HelpListsEveryOption) {
    const lumetra::testing::CommandResult r = Convert("--help");
    EXPECT_EQ(r.status, 0);
    // Every option that the next test rejects must also be named in the help text.
    for (const char* option : {"--format", "--quality", "--tiff-compression", "--depth", "--rle", "--ico-size",
                               "--transparent-color", "--dpi", "--exif-text", "--gif-palette", "--bw", "--lossless",
                               "--effort", "--metadata", "--colour"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// The photo a.jpg never exists, so status 2 with a usage message shows that the options are
// checked before any photo is read; a failed read would give status 1.
TEST(ConvertCommand, BadOptionsAreUsageErrors) {
    // The --effort range depends on the format: 0 to 6 for WebP, 0 to 10 for AVIF and 1 to 9 for
    // JPEG XL, and without --format the option does not apply at all.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "no photos given"},
        {"a.jpg", "no output folder"},
        {"a.jpg -o out --format heic", "unknown format \"heic\""},
        {"a.jpg -o out --format webp --quality 0", "--quality takes a whole number from 1 to 100"},
        {"a.jpg -o out --format webp --effort 7", "--effort takes a whole number from 0 to 6"},
        {"a.jpg -o out --format avif --effort 11", "--effort takes a whole number from 0 to 10"},
        {"a.jpg -o out --format jxl --effort 0", "--effort takes a whole number from 1 to 9"},
        {"a.jpg -o out --format avif --lossless", "--lossless does not apply"},
        {"a.jpg -o out --format png --quality 50", "--quality does not apply"},
        {"a.jpg -o out --effort 3", "--effort does not apply"},
        {"a.jpg -o out --metadata all", "keep, no-gps, copyright-only or none"},
        {"a.jpg -o out --colour p3", "keep or srgb"},
        {"a.jpg -o out --quality 0", "--quality takes a whole number from 1 to 100"},
        {"a.jpg -o out --quality 9x", "--quality takes"},
        {"a.jpg -o out --format bmp --depth mono", "not offered for this format"},
        {"a.jpg -o out --format ico --depth 24", "not offered for this format"},
        {"a.jpg -o out --rle", "--rle does not apply"},
        {"a.jpg -o out --format ico --ico-size 48", "16, 32 or 64"},
        {"a.jpg -o out --format gif --transparent-color fff", "RRGGBB"},
        {"a.jpg -o out --format png --transparent-color ffffff", "does not apply"},
        {"a.jpg -o out --dpi 0", "--dpi takes"},
        {"a.jpg -o out --format tif --tiff-compression g4", "none, lzw, jpeg or zip"},
        {"a.jpg -o out --gif-palette web", "adaptive, optimize or jitter"},
        {"a.jpg -o", "needs a value"},
        {"a.jpg -o out --colours", "unknown option"},
    };
    for (const auto& c : cases) {
        const lumetra::testing::CommandResult r = Convert(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        // Only part of the message is matched, so the wording around it may change.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
        // There must be exactly one newline: the error is a single line with no help text after
        // it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.args << "\n" << r.out;
    }
}

}  // namespace
