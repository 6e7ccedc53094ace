// The lumetra executable's own contract: version, help and exit codes.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Result {
    int status;
    std::string out;
};

Result RunLumetra(const std::string& args) {
    const std::string cmd = std::string(LUMETRA_BINARY_DIR) + "/src/cli/lumetra " + args + " 2>&1";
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

}  // namespace
