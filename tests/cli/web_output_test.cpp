// lumetra convert writing the web formats: the reference decoders read the files, and a disk that fills up
// midway leaves no file under a final name and an existing one as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../support/run_command.h"
#include "../support/temp_dir.h"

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

}  // namespace
