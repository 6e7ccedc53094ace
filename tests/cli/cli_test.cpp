// The lumetra executable's own contract: version, help and exit codes.

#include <gtest/gtest.h>

#include "../support/run_command.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/temp_dir.h"

namespace {

using lumetra::testing::RunLumetra;
using lumetra::testing::Quote;

TEST(Cli, VersionHelpAndUnknownCommand) {
    auto v = RunLumetra("--version");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("lumetra ", 0), 0u) << v.out;

    auto h = RunLumetra("--help");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find("Usage: lumetra"), std::string::npos);

    auto u = RunLumetra("no-such-command");
    EXPECT_EQ(u.status, 2);
    EXPECT_NE(u.out.find("unknown command"), std::string::npos);

    EXPECT_EQ(RunLumetra("").status, 2);
}

// Libraries that only some runs need are opened when first needed; linked, they (and what they bring, such
// as Highway's timer calibration, OpenMP's runtime, or GLib under HarfBuzz) would be loaded by every start,
// --version included.
TEST(Cli, RarelyNeededLibrariesAreNotLoadedAtStart) {
    const auto loaded = lumetra::testing::RunCommand("ldd " LUMETRA_BINARY_DIR "/src/cli/lumetra");
    ASSERT_EQ(loaded.status, 0) << loaded.out;
    ASSERT_NE(loaded.out.find("libstdc++"), std::string::npos) << loaded.out;  // the listing is real
    for (const char* name : {"libjxl", "libhwy", "libimagequant", "libgomp", "libavif", "libheif", "libraw",
                             "libopenjp2", "libtiff", "libcurl", "libsecret", "liblcms2", "libfreetype",
                             "libfontconfig", "libharfbuzz", "libglib", "libpng", "libwebp", "libgif"})
        EXPECT_EQ(loaded.out.find(name), std::string::npos) << name << " is linked:\n" << loaded.out;
}

// Opened on first use means not opened when unused: a JPEG run that draws no text opens none of the text
// stack and no PNG, WebP or GIF codec, and a photo without a colour profile does not open Little CMS. The
// dynamic linker's own log shows what the run loaded; the runs that do need a library show that the log
// would tell.
TEST(Cli, ARunOpensOnlyTheLibrariesItNeeds) {
    lumetra::testing::TempDir dir;
    const std::string design = Quote(dir / "resize.wtl");
    ASSERT_EQ(RunLumetra("project new " + design).status, 0);
    ASSERT_EQ(RunLumetra("project add " + design + " resize --long-side 200").status, 0);
    const std::string photo = " '" LUMETRA_SOURCE_DIR "/examples/photos/lake.jpg'";
    auto loaded = [&](const std::string& with_design, const std::string& options = "") {
        const auto r = lumetra::testing::RunCommand("LD_DEBUG=files XDG_CACHE_HOME=" + Quote(dir / "cache") + " " +
                                                    LUMETRA_BINARY_DIR "/src/cli/lumetra run --project " +
                                                    with_design + " -o " + Quote(dir / "out") +
                                                    " --on-clash overwrite --jobs 1" + options + photo);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    };
    const std::string plain = loaded(design);
    ASSERT_NE(plain.find("libjpeg"), std::string::npos) << plain;  // the log is there
    for (const char* name :
         {"libfreetype", "libharfbuzz", "libfontconfig", "liblcms2", "libpng", "libwebp", "libgif"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name << " was opened:\n" << plain;
    const std::string text = loaded("'" LUMETRA_SOURCE_DIR "/examples/designs/corner-copyright.wtl'");
    EXPECT_NE(text.find("libfreetype"), std::string::npos) << text;
    EXPECT_NE(text.find("libharfbuzz"), std::string::npos) << text;
    EXPECT_NE(loaded(design, " --format png").find("libpng"), std::string::npos);
    EXPECT_NE(loaded(design, " --format webp").find("libwebpmux"), std::string::npos);
    EXPECT_NE(loaded(design, " --format gif").find("libgif"), std::string::npos);
}

// One rule for every command: 0 done, 1 some files failed, 2 a wrong command line, 3 could not start. Each
// command's help states it, and the README documents it once.
TEST(Cli, EveryCommandFollowsOneExitStatusRule) {
    lumetra::testing::TempDir dir;
    const std::string d = "'" + dir.path().string() + "'";
    const std::string design = " --project '" LUMETRA_SOURCE_DIR "/examples/designs/corner-copyright.wtl' ";
    const std::string photo = " '" LUMETRA_SOURCE_DIR "/examples/photos/lake.jpg' ";
    lumetra::testing::WriteAll(dir / "file", "not a folder");
    lumetra::testing::WriteAll(dir / "not-a-design.wtl", "no");
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"info" + photo, 0},
        {"info" + photo + d + "/missing.jpg", 1},
        {"info --bogus" + photo, 2},
        {"run" + design + "-o " + d + "/out" + photo + d + "/missing.jpg", 1},
        {"run" + design + photo, 2},  // no -o
        {"run --project " + d + "/not-a-design.wtl -o " + d + "/out" + photo, 3},
        {"run" + design + "-o " + d + "/file/out" + photo, 3},  // the output folder cannot be made
        {"convert -o " + d + "/file/out" + photo, 3},
        {"convert -o " + d + "/conv" + photo + d + "/missing.jpg", 1},
        {"rotate --cw " + d + "/missing.jpg", 1},
        {"rotate " + d + "/missing.jpg", 2},
        {"exif " + d + "/missing.jpg", 1},
        {"exif --set NoSuchField=1" + photo, 2},
        {"check-update --address http://127.0.0.1:9/", 3},  // nothing listens on the discard port
    };
    for (const Case& c : cases) {
        const auto r = lumetra::testing::RunCommand("HOME=" + d + " XDG_CONFIG_HOME=" + d + " " LUMETRA_BINARY_DIR
                                                    "/src/cli/lumetra " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    }
    const std::string rule = "Exit status: 0 done; 1 some files failed or the run was stopped; 2 the command line";
    for (const char* command : {"run", "info", "convert", "rotate", "flip", "exif", "ftp", "project", "check-update"}) {
        const auto help = RunLumetra(std::string(command) + " --help");
        EXPECT_EQ(help.status, 0) << command;
        EXPECT_NE(help.out.find(rule), std::string::npos) << command << "\n" << help.out;
    }
    std::ifstream in(LUMETRA_SOURCE_DIR "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(readme.find("| 3 |"), std::string::npos) << "the README documents the exit status";
}

}  // namespace
