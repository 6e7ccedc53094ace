// Names and metadata from files are untrusted: on the terminal their control characters come out escaped,
// and the JSON report stays valid whatever bytes a file name holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumetra::testing::RunCommand;
using lumetra::testing::RunLumetra;
using lumetra::testing::TempDir;

using lumetra::testing::Quote;

// No escape, bell or C1 control reaches the terminal; the escaped form does.
void ExpectEscaped(const std::string& out, const std::string& what) {
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << what << ": " << out;
    EXPECT_EQ(out.find('\a'), std::string::npos) << what << ": " << out;
    EXPECT_NE(out.find("\\x1b[2J"), std::string::npos) << what << ": " << out;
}

TEST(UntrustedText, ControlCharactersAreEscapedInEveryCommand) {
    TempDir dir;
    const fs::path photo = dir / "photo.jpg";
    fs::copy_file(fs::path(LUMETRA_TEST_DATA) / "photos/Canon_40D.jpg", photo);
    const auto set = RunLumetra("exif " + Quote(photo) + " --set \"Model=$(printf 'X\\033[2J\\033]0;pwned\\007Y')\"");
    ASSERT_EQ(set.status, 0) << set.out;

    ExpectEscaped(RunLumetra("exif " + Quote(photo)).out, "exif");
    ExpectEscaped(RunLumetra("info " + Quote(photo)).out, "info");
    const auto json = RunLumetra("info --json " + Quote(photo));
    EXPECT_NE(json.out.find("X\\u001b[2J\\u001b]0;pwned\\u0007Y"), std::string::npos) << json.out;

    // A file name with an escape sequence and a byte that is not UTF-8.
    const fs::path hostile = dir / "a\x1b[2Jb\xff.jpg";
    fs::copy_file(photo, hostile);
    const auto rotated = RunLumetra("rotate --cw " + Quote(hostile));
    EXPECT_EQ(rotated.status, 0) << rotated.out;
    ExpectEscaped(rotated.out, "rotate");
    EXPECT_NE(rotated.out.find("b\\xff.jpg"), std::string::npos) << rotated.out;
    const auto run = RunLumetra("run --project '" LUMETRA_SOURCE_DIR "/examples/designs/corner-copyright.wtl' -o " +
                                Quote(dir / "out") + " " + Quote(hostile) + " " + Quote(dir / "missing\x1b[2J.jpg"));
    EXPECT_EQ(run.status, 1) << run.out;
    ExpectEscaped(run.out, "run");
}

TEST(UntrustedText, InfoJsonIsValidForANameThatIsNotUtf8) {
    TempDir dir;
    const fs::path odd = dir / "caf\xe9\x01.jpg";
    fs::copy_file(fs::path(LUMETRA_TEST_DATA) / "photos/Canon_40D.jpg", odd);
    const std::string json = dir.path().string() + "/info.json";
    const auto r = RunCommand(std::string(LUMETRA_BINARY_DIR) + "/src/cli/lumetra info --json " + Quote(odd) + " " +
                              Quote(dir / "gone\xff.jpg") + " > '" + json + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    // Python's parser is strict: raw bytes that are not UTF-8 or raw control characters fail it.
    const auto parsed = RunCommand("/usr/bin/python3 -c 'import json,sys; a = json.load(open(sys.argv[1], encoding=\"utf-8\")); "
                                   "print(a[0][\"file\"].encode(\"unicode_escape\").decode(), a[0][\"file_hex\"], "
                                   "a[0][\"exif_model\"], \"error\" in a[1])' '" + json + "'");
    ASSERT_EQ(parsed.status, 0) << parsed.out;
    EXPECT_NE(parsed.out.find("caf\\ufffd\\x01.jpg"), std::string::npos) << parsed.out;
    EXPECT_NE(parsed.out.find("636166e9012e6a7067 Canon EOS 40D True"), std::string::npos) << parsed.out;
}

// A value that does not fit in the photo's EXIF block fails with the reason and leaves the file as it was.
TEST(UntrustedText, ExifValueTooLongFailsAndKeepsTheFile) {
    TempDir dir;
    const fs::path photo = dir / "photo.jpg";
    fs::copy_file(fs::path(LUMETRA_TEST_DATA) / "photos/Canon_40D.jpg", photo);
    const std::string before = lumetra::testing::ReadAll(photo);
    const auto r = RunLumetra("exif " + Quote(photo) + " --set \"ImageDescription=$(head -c 64000 /dev/zero | tr '\\0' d)\"");
    EXPECT_EQ(r.status, 1) << r.out.substr(0, 400);
    EXPECT_NE(r.out.find("too long"), std::string::npos) << r.out.substr(0, 400);
    EXPECT_EQ(r.out.find("field written"), std::string::npos) << r.out.substr(0, 400);
    EXPECT_EQ(lumetra::testing::ReadAll(photo), before);
}

}  // namespace
