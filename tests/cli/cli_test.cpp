// The lumetra executable's own contract: version, help and exit codes.

#include <gtest/gtest.h>

#include "../support/run_command.h"

#include <array>
#include <cstdio>
#include <string>

namespace {

using lumetra::testing::RunLumetra;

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
