// lumetra run end to end on the bundled examples: every design writes every photo, any number of workers
// writes the same bytes, and failures and mistakes give the documented exit codes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumetra::testing::RunLumetra;
using lumetra::testing::TempDir;

const fs::path kExamples = fs::path(LUMETRA_SOURCE_DIR) / "examples";

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(RunCommand, OneAndTwoWorkersWriteIdenticalFiles) {
    TempDir one, two;
    for (const char* design : {"corner-copyright", "tiled-text", "logo-with-frame"}) {
        const std::string common = "run --project " + Quote(kExamples / "designs" / (std::string(design) + ".wtl")) +
                                   " " + Quote(kExamples / "photos") + " --on-clash overwrite";
        const auto a = RunLumetra(common + " -o " + Quote(one / design) + " --jobs 1");
        const auto b = RunLumetra(common + " -o " + Quote(two / design) + " --jobs 2");
        ASSERT_EQ(a.status, 0) << a.out;
        ASSERT_EQ(b.status, 0) << b.out;
        EXPECT_NE(a.out.find("3 task(s) completed: 3 written, 0 failed."), std::string::npos) << a.out;
        for (const char* photo : {"lake.jpg", "dunes.jpg", "forest.jpg"}) {
            const std::string x = Bytes(one / design / photo), y = Bytes(two / design / photo);
            EXPECT_GT(x.size(), 10000u) << design << "/" << photo;
            EXPECT_TRUE(x == y) << design << "/" << photo << " differs between one and two workers";
            EXPECT_NE(x, Bytes(kExamples / "photos" / photo)) << "the watermark changed nothing";
        }
    }
}

TEST(RunCommand, FailuresAndMistakesGiveTheirExitCodes) {
    TempDir dir;
    fs::copy_file(kExamples / "photos" / "lake.jpg", dir / "good.jpg");
    // A JPEG cut off after its first kilobyte: its header still reads, its pixels do not.
    const std::string lake = Bytes(kExamples / "photos" / "lake.jpg");
    std::ofstream(dir / "broken.jpg", std::ios::binary) << lake.substr(0, 1024);
    const std::string design = " --project " + Quote(kExamples / "designs" / "corner-copyright.wtl");

    const auto partly = RunLumetra("run" + design + " -o " + Quote(dir / "out") + " " + Quote(dir / "good.jpg") +
                                   " " + Quote(dir / "broken.jpg"));
    EXPECT_EQ(partly.status, 1) << partly.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "good.jpg"));
    EXPECT_FALSE(fs::exists(dir / "out" / "broken.jpg"));

    // An existing output with --on-clash stop: nothing replaced, exit 1.
    const std::string before = Bytes(dir / "out" / "good.jpg");
    const auto stopped = RunLumetra("run" + design + " -o " + Quote(dir / "out") + " --on-clash stop " +
                                    Quote(dir / "good.jpg") + " < /dev/null");
    EXPECT_EQ(stopped.status, 1) << stopped.out;
    EXPECT_EQ(Bytes(dir / "out" / "good.jpg"), before);

    const auto copy = RunLumetra("run" + design + " -o " + Quote(dir / "out") + " --on-clash copy " + Quote(dir / "good.jpg"));
    EXPECT_EQ(copy.status, 0) << copy.out;
    EXPECT_TRUE(fs::exists(dir / "out" / "good_Copy1.jpg"));

    EXPECT_EQ(RunLumetra("run" + design + " " + Quote(dir / "good.jpg")).status, 2);  // no -o
    EXPECT_EQ(RunLumetra("run --project " + Quote(dir / "good.jpg") + " -o " + Quote(dir / "o") + " " +
                         Quote(dir / "good.jpg")).status, 2);  // not a design
    EXPECT_EQ(RunLumetra("run" + design + " -o " + Quote(dir / "o") + " --jobs 0 " + Quote(dir / "good.jpg")).status, 2);
}

TEST(RunCommand, DryRunShowsTargetsAndWritesNothing) {
    TempDir dir;
    const auto r = RunLumetra("run --dry-run --format png --project " +
                              Quote(kExamples / "designs" / "tiled-text.wtl") + " -o " + Quote(dir / "out") + " " +
                              Quote(kExamples / "photos"));
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find((dir / "out" / "lake.png").string()), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
