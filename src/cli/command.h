#pragma once
// The `lumetra` subcommands. Each command lives in its own cmd_*.cpp and registers itself with
// LUMETRA_COMMAND, so adding a command touches no shared file.

#include <functional>
#include <string>
#include <vector>

namespace lumetra::cli {

// Exit codes shared by all commands.
enum ExitCode : int { kOk = 0, kSomeFailed = 1, kUsage = 2 };

struct Command {
    std::string name;
    std::string summary;  // one line for `lumetra --help`
    std::function<int(const std::vector<std::string>& args)> run;
};

std::vector<Command>& Registry();

// A mistake on a command line, told in one line that points to the command's help:
// "lumetra <command>: <message> (see lumetra <command> --help)". Returns kUsage.
int ReportUsageError(const std::string& command, const std::string& message);

struct Registrar {
    Registrar(std::string name, std::string summary, std::function<int(const std::vector<std::string>&)> run);
};

}  // namespace lumetra::cli

#define LUMETRA_CONCAT_(a, b) a##b
#define LUMETRA_CONCAT(a, b) LUMETRA_CONCAT_(a, b)
#define LUMETRA_COMMAND(name, summary, fn) \
    static const ::lumetra::cli::Registrar LUMETRA_CONCAT(lumetra_command_, __LINE__){name, summary, fn}
