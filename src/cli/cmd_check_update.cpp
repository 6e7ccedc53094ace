// lumetra check-update: asks the maker's server whether a newer version exists, as the "Check for updates"
// button does (or, with --auto, as the daily check does: silent unless there is something new).

#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/platform/data_dir.h"
#include "core/platform/settings.h"
#include "core/platform/update_check.h"

namespace lumetra::cli {
namespace {

constexpr const char* kUsageText =
    "Usage: lumetra check-update [--auto] [--address URL]\n"
    "  --auto         print only when a newer version exists\n"
    "  --address URL  the update file's address (default: the UpdateServer setting + /update/qz.txt)\n"
    "The check counts as done (status 0) when the server answered; a server that cannot be reached or read\n"
    "is status 3.\n";

// Server messages may break lines with carriage returns, and each one becomes a newline so the
// terminal shows separate lines: "a\r\nb" becomes "a\n\nb".
std::string Lines(std::string text) {
    for (auto& c : text) {
        if (c == '\r') c = '\n';
    }
    return text;
}

int RunCheckUpdate(const std::vector<std::string>& args) {
    bool Auto = false;
    std::string address;
    bool options_done = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // The command takes no operands, so any argument after "--" is an error.
        if (options_done) {
            return ReportUsageError("check-update", "unexpected argument '" + args[i] + "'");
        } else if (args[i] == "--") {
            options_done = true;
        } else if (args[i] == "--auto") {
            Auto = true;
        } else if (args[i] == "--address") {
            if (i + 1 >= args.size()) return ReportUsageError("check-update", "--address needs a value");
            address = args[++i];
        } else if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsageText << kExitStatusHelp;
            return kOk;
        } else {
            return ReportUsageError("check-update", "unknown option " + args[i]);
        }
    }
    const platform::Settings settings(platform::DataDir());
    platform::UpdateCheckOptions options;
    // An --address given on the command line replaces the address from the settings file.
    options.address = address.empty() ? settings.UpdateAddress() : address;
    // --auto is passed on to CheckNew; the outcome it returns decides what is printed and the exit
    // status.
    const auto result = platform::CheckNew(Auto, options);
    switch (result.outcome) {
        case platform::UpdateOutcome::kNewVersion:
            std::cout << "A new version is available.\n"
                      << result.notes << (result.notes.empty() || result.notes.back() == '\n' ? "" : "\n")
                      << "Download: " << settings.DownloadAddress() << "\n";
            return kOk;
        case platform::UpdateOutcome::kUpToDate:
        case platform::UpdateOutcome::kNoDownloadMarker:
            // Up to date and no download marker both count as a finished check. An empty message
            // prints nothing.
            if (!result.message.empty()) std::cout << Lines(result.message) << "\n";
            return kOk;
        case platform::UpdateOutcome::kNoConnection:
        case platform::UpdateOutcome::kUnreadable:
            // Failures to reach or read the server go to standard error and end with kCannotStart.
            if (!result.message.empty()) std::cerr << Lines(result.message) << "\n";
            return kCannotStart;
    }
    // Reached only for an outcome value outside the enumerators handled above.
    return kCannotStart;
}

}  // namespace
}  // namespace lumetra::cli

// Registers the command under the name check-update with its one-line description.
LUMETRA_COMMAND("check-update", "check whether a newer version is available", lumetra::cli::RunCheckUpdate);
