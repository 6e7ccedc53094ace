// lumetra: the command line of Lumetra Studio — headless batch runs and the engine's tools for scripts.

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/base/printable_text.h"
#include "core/version.h"

namespace lumetra::cli {

// A function-local static is built on first use, so registrars in other files can push into it
// during their own static initialization without depending on the order in which files are
// initialized.
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}

Registrar::Registrar(std::string name, std::string summary,
                     std::function<int(const std::vector<std::string>&)> run) {
    // Registration order follows static initialization across files, which is not fixed; PrintHelp
    // sorts a copy for display.
    Registry().push_back({std::move(name), std::move(summary), std::move(run)});
}

int ReportUsageError(const std::string& command, const std::string& message) {
    std::cerr << "lumetra " << command << ": " << lumetra::Printable(message) << " (see lumetra " << command << " --help)\n";
    return kUsage;
}

static void PrintHelp(std::ostream& out) {
    out << "Usage: lumetra <command> [options]\n"
           "       lumetra --version | --help\n\n"
           "Lumetra Studio puts watermarks on photographs in batch.\n";
    // Copied, so sorting for display leaves the registry's order untouched.
    auto commands = Registry();
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
    if (!commands.empty()) out << "\nCommands:\n";
    for (const auto& c : commands) {
        out << "  " << c.name;
        // Pads each name to 16 columns: "run" gets 13 spaces, and a name of 16 or more characters
        // gets none.
        for (size_t i = c.name.size(); i < 16; ++i) out << ' ';
        out << c.summary << '\n';
    }
    out << "\nRun 'lumetra <command> --help' for a command's options.\n";
}

}  // namespace lumetra::cli

int main(int argc, char** argv) {
    using namespace lumetra::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // With no command at all, the help goes to stderr and the exit is kUsage, since nothing was
    // asked.
    if (args.empty()) {
        PrintHelp(std::cerr);
        return kUsage;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        std::cout << "lumetra " << lumetra::kVersion << '\n';
        return kOk;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return kOk;
    }
    // The first command registered under a name is the one run.
    for (const auto& c : Registry()) {
        if (c.name == args[0]) {
            try {
                // Only the arguments after the command name are passed on; an escaping
                // std::exception becomes one line and kSomeFailed.
                return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
            } catch (const std::exception& e) {
                std::cerr << "lumetra " << c.name << ": " << lumetra::Printable(e.what()) << '\n';
                return kSomeFailed;
            }
        }
    }
    std::cerr << "lumetra: unknown command '" << args[0] << "' (see lumetra --help)\n";
    return kUsage;
}
