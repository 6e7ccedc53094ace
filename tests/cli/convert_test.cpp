// lumetra convert: its options are checked before any photo is touched.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Result {
    int status;
    std::string out;
};

Result Convert(const std::string& args) {
    const std::string cmd = std::string(LUMETRA_BINARY_DIR) + "/src/cli/lumetra convert " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ConvertCommand, HelpListsEveryOption) {
    const Result r = Convert("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--format", "--quality", "--tiff-compression", "--depth", "--rle", "--ico-size",
                               "--transparent-color", "--dpi", "--exif-text", "--gif-palette", "--bw"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(ConvertCommand, BadOptionsAreUsageErrors) {
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"", "no photos given"},
        {"a.jpg", "no output folder"},
        {"a.jpg -o out --format webp", "unknown format"},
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
        {"a.jpg -o out --colour", "unknown option"},
    };
    for (const auto& c : cases) {
        const Result r = Convert(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
    }
}

}  // namespace
