// The command line as a first-time user meets it: "--" before file names that look like options, format names
// in any spelling, one-line usage errors, progress on a terminal only, and a run that would replace the
// photos it was given.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/run_command.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumetra::testing::CommandResult;
using lumetra::testing::ReadAll;
using lumetra::testing::RunCommand;
using lumetra::testing::TempDir;

const fs::path kExamples = fs::path(LUMETRA_SOURCE_DIR) / "examples";
const std::string kLumetra = std::string(LUMETRA_BINARY_DIR) + "/src/cli/lumetra";
// Single-quoted so that the path stays one shell word when it is spliced into an argument string.
const std::string kDesign = "'" + (kExamples / "designs" / "corner-copyright.wtl").string() + "'";

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// lumetra run inside `dir`, with a private HOME there so no real settings are touched.
CommandResult LumetraIn(const fs::path& dir, const std::string& args) {
    // The private HOME keeps the real settings untouched, and the session bus address names a
    // socket that does not exist, so the run cannot reach a desktop bus.
    return RunCommand("cd " + Quote(dir) + " && env HOME=" + Quote(dir / "home") +
                      " DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent " + kLumetra + " " + args);
}

// The same on a pseudo-terminal (util-linux `script`), `input` typed at it.
CommandResult LumetraOnTerminal(const fs::path& dir, const std::string& args, const std::string& input = "") {
    const std::string inner =
        "cd " + Quote(dir) + " && env HOME=" + Quote(dir / "home") + " " + kLumetra + " " + args;
    std::string quoted;
    // The whole command goes inside one single-quoted argument to script -c, so each quote in it
    // becomes '\'' : close the quote, add an escaped quote, reopen.
    for (char c : inner) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    // The input is sent after a one-second pause so that it arrives once the program is running,
    // and printf expands escapes, so an input of n\n types n and Enter; -e passes the child's exit
    // status on, and /dev/null throws away the typescript.
    return RunCommand("{ sleep 1; printf '" + input + "'; } | script -qec '" + quoted + "' /dev/null");
}

bool HasScript() {
    return fs::exists("/usr/bin/script");
}

TEST(CommandLine, DoubleDashEndsTheOptionsInEveryCommand) {
    TempDir dir;
    fs::create_directories(dir / "home");
    // A real photo under a name that starts with a dash, so any command that still parsed options
    // would take it for one.
    fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "-cw.jpg");
    const struct {
        const char* args;
        int status;
    } cases[] = {
        {"info -- -cw.jpg", 0},
        {"info --json -- -cw.jpg", 0},
        {"convert -o out --format png -- -cw.jpg", 0},
        {"exif -- -cw.jpg", 0},
        {"rotate --cw -- -cw.jpg", 0},
        {"flip --vertical -- -cw.jpg", 0},
        {"run --project DESIGN -o ran --on-clash overwrite -- -cw.jpg", 0},
        {"project show -- -cw.jpg", 1},  // read as a (damaged) template, not as an option
        {"ftp upload -- -cw.jpg", 3},    // no account: the upload cannot start, the name was taken as a file
    };
    for (const auto& c : cases) {
        std::string args = c.args;
        // DESIGN (6 characters) is a placeholder that is replaced by the quoted path of the
        // example template.
        if (const size_t at = args.find("DESIGN"); at != std::string::npos) args.replace(at, 6, kDesign);
        const CommandResult r = LumetraIn(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        // Neither an unknown-option error nor a pointer to the help may appear, even in the cases
        // that are expected to end with status 1 or 3.
        EXPECT_EQ(r.out.find("unknown option"), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("see lumetra"), std::string::npos) << c.args << "\n" << r.out;
    }
    // These files prove that convert and run took -cw.jpg as a photo and kept its name in their
    // output folders.
    EXPECT_TRUE(fs::exists(dir / "out" / "-cw.png"));
    EXPECT_TRUE(fs::exists(dir / "ran" / "-cw.jpg"));
    // Without "--" the same name is an option.
    EXPECT_EQ(LumetraIn(dir.path(), "info -cw.jpg").status, 2);
}

TEST(CommandLine, FormatNamesInAnyCase) {
    TempDir dir;
    const std::string photo = Quote(kExamples / "photos" / "lake.jpg");
    const struct {
        const char* format;
        const char* extension;
    } cases[] = {{"JPG", "jpg"},  {"jpeg", "jpg"}, {"Jpeg", "jpg"},
                 {"tiff", "tif"}, {"TIF", "tif"},  {"PNG", "png"}, {"WebP", "webp"}};
    for (const auto& c : cases) {
        // Each spelling writes to a folder named after it, so one case's output cannot satisfy
        // another case's check; jpeg and Jpeg, for example, land in different folders.
        const fs::path out = dir / c.format;
        const CommandResult r =
            RunCommand(kLumetra + " convert -o " + Quote(out) + " --format " + c.format + " " + photo);
        EXPECT_EQ(r.status, 0) << c.format << "\n" << r.out;
        // The extension is normalised: jpeg, Jpeg and JPG all give .jpg, and tiff and TIF both
        // give .tif.
        EXPECT_TRUE(fs::exists(out / (std::string("lake.") + c.extension))) << c.format;
    }
    EXPECT_EQ(RunCommand(kLumetra + " convert -o x --format heic " + photo).status, 2);
}

TEST(CommandLine, UsageErrorsAreOneLineThatPointsToTheHelp) {
    const struct {
        const char* args;
        const char* command;
    } cases[] = {
        {"run --bogus", "run"},
        {"run --project x.wtl -o out", "run"},
        {"run --project x.wtl -o out --on-clash sometimes a.jpg", "run"},
        {"run --project x.wtl -o out --format webp --quality 0 a.jpg", "run"},
        {"run --project x.wtl -o out --format heic a.jpg", "run"},
        {"convert a.jpg", "convert"},
        {"convert a.jpg -o out --quality 0", "convert"},
        {"info", "info"},
        {"info --bogus a.jpg", "info"},
        {"rotate a.jpg", "rotate"},
        {"flip --sideways a.jpg", "flip"},
        {"exif", "exif"},
        {"exif a.jpg --set", "exif"},
        {"project", "project"},
        {"project show", "project"},
        {"project frobnicate", "project"},
        {"check-update --bogus", "check-update"},
        {"ftp", "ftp"},
        {"ftp account --port 21", "ftp"},
        {"ftp upload --bogus a.jpg", "ftp"},
    };
    for (const auto& c : cases) {
        const CommandResult r = lumetra::testing::RunLumetra(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        // The first newline must be the last character, so the message is a single line that ends
        // in a newline.
        EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << c.args << " printed more than one line:\n" << r.out;
        // The pointer names the command that was misused, not the top-level help.
        EXPECT_NE(r.out.find("(see lumetra " + std::string(c.command) + " --help)"), std::string::npos)
            << c.args << "\n"
            << r.out;
    }
    const CommandResult unknown = lumetra::testing::RunLumetra("frobnicate");
    EXPECT_EQ(unknown.out, "lumetra: unknown command 'frobnicate' (see lumetra --help)\n");
}

TEST(CommandLine, RunShowsTheStageOfThePhotoOnATerminalOnly) {
    TempDir dir;
    fs::create_directories(dir / "home");
    const std::string args = "run --project " + kDesign + " -o out --jobs 1 --on-clash overwrite " +
                             Quote(kExamples / "photos" / "lake.jpg");
    const CommandResult piped = LumetraIn(dir.path(), args);
    EXPECT_EQ(piped.status, 0) << piped.out;
    // Piped output carries no carriage-return redraws and no stage names.
    for (const char* absent : {"\r", "composing", "encoding"})
        EXPECT_EQ(piped.out.find(absent), std::string::npos) << absent << "\n" << piped.out;

    if (!HasScript()) GTEST_SKIP() << "needs util-linux script for a terminal";
    const CommandResult tty = LumetraOnTerminal(dir.path(), args);
    EXPECT_EQ(tty.status, 0) << tty.out;
    // On a terminal, each of the four stages is shown for the photo, and the closing summary still
    // prints.
    for (const char* stage :
         {"reading lake.jpg", "composing lake.jpg", "encoding lake.jpg", "writing lake.jpg"})
        EXPECT_NE(tty.out.find(stage), std::string::npos) << stage << "\n" << tty.out;
    EXPECT_NE(tty.out.find("1 task(s) completed: 1 written, 0 failed."), std::string::npos) << tty.out;
}

TEST(CommandLine, OverwritingThePhotosGivenNeedsConsent) {
    TempDir dir;
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "photos");
    fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "photos" / "lake.jpg");
    const std::string original = ReadAll(dir / "photos" / "lake.jpg");
    const std::string run = "run --project " + kDesign + " --on-clash overwrite -o photos ";

    // Not on a terminal: refused, unless --force; "-o ./photos/" is the same folder.
    CommandResult r = LumetraIn(dir.path(), run + "photos/lake.jpg");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
    // The same clash in another spelling: ./photos/ as the output and the folder itself as the
    // input still count as one place.
    r = LumetraIn(dir.path(), "run --project " + kDesign + " --on-clash overwrite -o ./photos/ photos");
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_EQ(ReadAll(dir / "photos" / "lake.jpg"), original);
    // Another output folder, or another clash answer, needs no consent.
    EXPECT_EQ(LumetraIn(dir.path(), "run --project " + kDesign + " --on-clash overwrite -o elsewhere photos")
                  .status,
              0);
    EXPECT_EQ(LumetraIn(dir.path(), "run --project " + kDesign + " --on-clash copy -o photos photos").status,
              0);
    EXPECT_EQ(ReadAll(dir / "photos" / "lake.jpg"), original);

    if (HasScript()) {
        // Answering n at the prompt leaves the photo untouched; answering y then replaces it.
        r = LumetraOnTerminal(dir.path(), run + "photos/lake.jpg", "n\\n");
        EXPECT_NE(r.out.find("Replace the originals? [y/N]"), std::string::npos) << r.out;
        EXPECT_EQ(ReadAll(dir / "photos" / "lake.jpg"), original);
        r = LumetraOnTerminal(dir.path(), run + "photos/lake.jpg", "y\\n");
        EXPECT_NE(r.out.find("1 written"), std::string::npos) << r.out;
        EXPECT_NE(ReadAll(dir / "photos" / "lake.jpg"), original);
        // Restores the original, so the --force run below starts from the same bytes as it does
        // without a terminal.
        fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "photos" / "lake.jpg",
                      fs::copy_options::overwrite_existing);
    }
    // --force gives consent without a terminal: the run succeeds and the photo changes.
    r = LumetraIn(dir.path(), run + "--force photos/lake.jpg");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(ReadAll(dir / "photos" / "lake.jpg"), original);
}

// The PNG header's bit depth and colour type (IHDR bytes 24 and 25).
std::pair<int, int> PngDepthAndColorType(const fs::path& png) {
    const std::string b = ReadAll(png);
    // The 8-byte signature, the 4-byte chunk length, the 4-byte IHDR type and the 4-byte width and
    // height put the depth at byte 24 and the colour type at byte 25; a shorter file gives {-1,
    // -1}.
    if (b.size() < 26) return {-1, -1};
    return {static_cast<unsigned char>(b[24]), static_cast<unsigned char>(b[25])};
}

TEST(CommandLine, PngTrueColorBesideThePaletteDefault) {
    TempDir dir;
    const std::string photo = Quote(kExamples / "photos" / "lake.jpg");
    ASSERT_EQ(RunCommand(kLumetra + " convert -o " + Quote(dir / "pal") + " --format png " + photo).status,
              0);
    ASSERT_EQ(RunCommand(kLumetra + " convert -o " + Quote(dir / "rgb") + " --format png --depth 24 " + photo)
                  .status,
              0);
    // Colour type 3 is an indexed palette, which is the default; colour type 2 is RGB, which
    // --depth 24 chooses.
    EXPECT_EQ(PngDepthAndColorType(dir / "pal" / "lake.png"), std::make_pair(8, 3));  // palette
    EXPECT_EQ(PngDepthAndColorType(dir / "rgb" / "lake.png"), std::make_pair(8, 2));  // RGB
    // For the same photo, the true-colour file is larger than the palette one.
    EXPECT_GT(fs::file_size(dir / "rgb" / "lake.png"), fs::file_size(dir / "pal" / "lake.png"));
    EXPECT_NE(RunCommand(kLumetra + " convert --help").out.find("png 256|24"), std::string::npos);
    // 16 is not one of the PNG depths offered, so it is a usage error.
    EXPECT_EQ(RunCommand(kLumetra + " convert -o x --format png --depth 16 " + photo).status, 2);
}

}  // namespace
