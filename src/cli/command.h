#pragma once
// The `lumetra` subcommands. Each command lives in its own cmd_*.cpp and registers itself with
// LUMETRA_COMMAND, so adding a command touches no shared file.

#include <functional>
#include <string>
#include <vector>

namespace lumetra::cli {

// Exit codes shared by all commands; kExitStatusHelp says the same to the user in every --help.
enum ExitCode : int {
    kOk = 0,          // everything asked was done
    kSomeFailed = 1,  // the command ran, but some files failed (or the run was stopped)
    kUsage = 2,       // the command line is wrong: nothing was done
    kCannotStart = 3, // nothing was done: something the command needs is unusable (the design or its
                      // pictures, the output folder, the FTP server, login or folder, the keyring, the password)
};

inline constexpr const char* kExitStatusHelp =
    "\nExit status: 0 done; 1 some files failed or the run was stopped; 2 the command line is wrong;\n"
    "3 the command could not start (its design or pictures, the output folder, the FTP server, login\n"
    "or folder, the keyring or the password cannot be used).\n";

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
