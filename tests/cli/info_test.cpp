// lumetra info: text and JSON output for camera photos, and the per-file reason with exit code 1.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "../support/run_command.h"

namespace {

using Output = lumetra::testing::CommandResult;

// Every call prefixes the "info" subcommand. An empty argument string runs "info" with no files.
Output Info(const std::string& args) { return lumetra::testing::RunLumetra("info " + args); }

// Ends with "/" so file names can be appended straight after it.
const std::string kPhotos = std::string(LUMETRA_TEST_DATA) + "/photos/";

// Two photos in one call. Each expected line is a label padded to a fixed column followed by its
// value, and only their presence is checked, not their order.
TEST(InfoCommand, TextShowsCameraFieldsAndDate) {
    const Output o = Info("'" + kPhotos + "Canon_40D.jpg' '" + kPhotos + "Nikon_D70.jpg'");
    EXPECT_EQ(o.status, 0) << o.out;
    for (const char* want : {"Format              JPEG", "Width               100", "Model               Canon EOS 40D",
                             "DateTimeOriginal    2008:05:30 15:56:01", "Date                2008-07-31 10:38:11",
                             "Make                NIKON CORPORATION", "DateTimeOriginal    2008:03:15 09:52:01"})
        EXPECT_NE(o.out.find(want), std::string::npos) << want << "\n" << o.out;
}

// One readable photo and one missing path. The missing one makes the whole call exit with 1, while
// the readable one is still reported in full.
TEST(InfoCommand, JsonAndFailures) {
    const Output o = Info("--json '" + kPhotos + "Canon_40D.jpg' /nonexistent/photo.jpg");
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_NE(o.out.find("\"exif_make\": \"Canon\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\"width\": 100"), std::string::npos) << o.out;
    // A failure becomes its own JSON object that holds the file first and then the error, with the
    // reason's text starting "Cannot open".
    EXPECT_NE(o.out.find("\"file\": \"/nonexistent/photo.jpg\", \"error\": \"Cannot open"), std::string::npos) << o.out;

    const Output text = Info("/nonexistent/photo.jpg");
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find("/nonexistent/photo.jpg"), std::string::npos) << text.out;
    // No file at all, or an unknown option, is a usage error with status 2.
    EXPECT_EQ(Info("").status, 2);
    EXPECT_EQ(Info("--bogus x.jpg").status, 2);
}

// Every key of the JSON report is lower case with "_" between words, and the README's command-line section
// lists it.
TEST(InfoCommand, JsonKeysFollowOneStyleAndAreDocumented) {
    const Output o = Info("--json '" LUMETRA_SOURCE_DIR "/examples/photos/lake.jpg' /nonexistent.jpg");
    std::ifstream in(LUMETRA_SOURCE_DIR "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    std::set<std::string> keys;
    // The group captures a quoted key that comes right after "{" or ", " and before ": ". Keys
    // containing a quote or a backslash are not matched.
    const std::regex key("(?:\\{|, )\"([^\"\\\\]+)\": ");
    for (auto it = std::sregex_iterator(o.out.begin(), o.out.end(), key); it != std::sregex_iterator(); ++it)
        keys.insert((*it)[1]);
    // More than 40 distinct keys show that the full report was parsed, not just the error entry.
    EXPECT_GT(keys.size(), 40u) << o.out;
    for (const char* k : {"file", "error", "exif_present", "exif_iso_speed", "exif_date_time_original"})
        EXPECT_EQ(keys.count(k), 1u) << k;
    for (const std::string& k : keys) {
        // For example, "exif_iso_speed" matches this pattern, while "exifIso" or "exif__x" do not.
        EXPECT_TRUE(std::regex_match(k, std::regex("[a-z][a-z0-9]*(_[a-z0-9]+)*"))) << k;
        // Each key must appear in README.md wrapped in backticks.
        EXPECT_NE(readme.find("`" + k + "`"), std::string::npos) << k << " is not described in README.md";
    }
}

}  // namespace
