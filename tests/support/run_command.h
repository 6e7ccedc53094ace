#pragma once
// Running a command line in a test: its exit status and everything it printed (stdout and stderr).

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace lumetra::testing {

struct CommandResult {
    int status = -1;  // the exit status, or -1 when the command did not exit normally
    std::string out;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A path as one word of a shell command (the tests' own temporary paths hold no single quote).
inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The lumetra executable of this build, with `args` appended.
inline CommandResult RunLumetra(const std::string& args) {
    return RunCommand(std::string(LUMETRA_BINARY_DIR) + "/src/cli/lumetra " + args);
}

}  // namespace lumetra::testing
