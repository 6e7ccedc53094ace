#pragma once
// The check for a newer version: a small text file on the maker's server whose first line is the newest
// version number, followed by release notes up to the "<link>" and "<download>" markers.

#include <optional>
#include <string>
#include <string_view>

#include "core/platform/http_client.h"

namespace lumetra::platform {

// The version the about window shows; what the server's number is compared with.
inline constexpr std::string_view kProgramVersion = "7.7";

inline constexpr std::string_view kMsgNoNetwork = "Cannot check for updates. Please check your network connection.";
inline constexpr std::string_view kMsgUpToDate = "You have the latest version.\rNo update is available.";
inline constexpr std::string_view kMsgServerUnavailable = "The update server is unavailable. Please try again later.";

enum class UpdateOutcome {
    kNoConnection,      // no text: request failed, error status, or no Content-Length
    kUpToDate,          // the server's number is not greater than ours
    kUnreadable,        // the text could not be interpreted
    kNoDownloadMarker,  // newer, but the file has no "<download>": nothing is announced
    kNewVersion,        // newer: `notes` go to the new-version window
};

struct UpdateCheckResult {
    UpdateOutcome outcome = UpdateOutcome::kNoConnection;
    std::string notes;    // for kNewVersion
    std::string message;  // what the message window shows; empty when the check stays silent
};

// The decimal separator of the user's number format (LC_NUMERIC, LC_ALL or LANG); '.' when unknown.
char RegionalDecimalSeparator();

// A decimal number written with `decimal_separator`: optional blanks around it, optional sign, digits with
// an optional fraction, an optional exponent. Anything else (a trailing CR, the other separator) is nullopt.
std::optional<double> ParseVersionNumber(std::string_view text, char decimal_separator);

// Interprets the fetched text (already UTF-8). `message` is filled for a manual check (Auto false).
UpdateCheckResult InterpretUpdateText(std::string_view text, bool Auto, std::string_view program_version,
                                      char decimal_separator);

struct UpdateCheckOptions {
    std::string address;  // the update file's full address (Settings::UpdateAddress)
    HttpOptions http;     // agent, timeouts
    std::string program_version = std::string(kProgramVersion);
    char decimal_separator = RegionalDecimalSeparator();
};

// Runs one check: Auto false for the "Check for updates" button (every outcome gets a message), true for the
// daily check (only a new version speaks). Never throws for network or server trouble.
UpdateCheckResult CheckNew(bool Auto, const UpdateCheckOptions& options);

}  // namespace lumetra::platform
