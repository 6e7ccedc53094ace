/*
 * Finds the per-user folders the program works in and keeps two small pieces of start-up state in
 * the settings. DocumentsFolder reads user-dirs.dirs through ParseUserDirsDocuments.
 * PrepareDataDir puts the data folder under that result and falls back to another folder when it
 * cannot be made; DataDir chains the three with ProgramFolder as the fallback. TakeIntroPending
 * and DailyUpdateCheckDue read settings keys and rewrite them, so each call changes what the next
 * call returns.
 */
#include "core/platform/data_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/platform/settings.h"

namespace lumetra::platform {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both give "", which the callers treat as absent.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Strips spaces and tabs at both ends and a trailing CR, so a file saved with CR LF endings still
// ends its value in a quote.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<fs::path> ParseUserDirsDocuments(std::string_view text, std::string_view home) {
    std::optional<fs::path> found;
    size_t start = 0;
    // The `<=` lets a last line without a newline be read; when the text ends in '\n', the final
    // pass sees an empty line and skips it.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != "XDG_DOCUMENTS_DIR") continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // Only a double-quoted value counts; an unquoted or half-quoted one is skipped.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        // "$HOME" must be the whole value or be followed by '/', so "$HOMEX/a" is not expanded.
        // Example: with home "/home/a", "$HOME/Docs" becomes "/home/a/Docs".
        if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
            // Without a home the line is skipped rather than turned into a relative path.
            if (home.empty()) continue;
            path = std::string(home) + std::string(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            path = std::string(value);
        } else {
            continue;
        }
        // The file's own escaping: a backslash makes the next character literal.
        std::string unescaped;
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '\\' && i + 1 < path.size()) ++i;
            unescaped += path[i];
        }
        found = fs::path(unescaped);  // the last assignment wins, as when the file is sourced by a shell
    }
    return found;
}

fs::path DocumentsFolder() {
    const std::string home = Env("HOME");
    fs::path config = Env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (config.empty() || config.is_relative()) config = fs::path(home) / ".config";
    std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
    if (in) {
        std::ostringstream buf;
        buf << in.rdbuf();
        if (auto docs = ParseUserDirsDocuments(buf.str(), home)) return *docs;
    }
    return fs::path(home) / "Documents";
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read the working directory is used instead; if that fails too,
    // current_path gives an empty path.
    if (ec || exe.empty()) return fs::current_path(ec);
    return exe.parent_path();
}

fs::path ProgramDataFolder() {
    std::error_code ec;
    if (const char* env = std::getenv("LUMETRA_DATA_DIR"); env && *env) return env;
    const fs::path installed = ProgramFolder() / ".." / "share" / "lumetra-studio";
    // lexically_normal folds the "..", so "/usr/bin/../share/lumetra-studio" becomes
    // "/usr/share/lumetra-studio".
    if (fs::is_directory(installed, ec)) return installed.lexically_normal();
    return LUMETRA_SOURCE_DATA_DIR;
}

fs::path DataDirUnder(const fs::path& documents) {
    // The empty last element adds the trailing separator that DataDirInfo::dir promises.
    return documents / "FennicPhoto Digital Studio" / "Lumetra Studio" / "";
}

DataDirInfo PrepareDataDir(const fs::path& documents, const fs::path& fallback) {
    DataDirInfo info;
    info.dir = DataDirUnder(documents);
    std::error_code ec;
    // An existing folder is returned without its sub-folders being checked.
    if (fs::is_directory(info.dir, ec)) return info;
    // create_directories returns false when it made nothing, and an empty documents path never
    // tries; both lead to the fallback.
    if (!documents.empty() && fs::create_directories(info.dir, ec) && !ec) {
        info.created = true;
        // A sub-folder that cannot be made is ignored, since the data folder itself now exists.
        for (const auto sub : kDataSubFolders) fs::create_directories(info.dir / sub, ec);
        return info;
    }
    info.fallback = true;
    info.dir = fallback / "";
    return info;
}

fs::path DataDir() { return PrepareDataDir(DocumentsFolder(), ProgramFolder()).dir; }

bool TakeIntroPending(Settings& settings) {
    IniFile ini = settings.ini();
    // A missing key or any value other than "OK" means no introduction is pending.
    if (ini.ReadString("Reg", "First", "") != "OK") return false;
    try {
        ini.DeleteKey("Reg", "First");
    } catch (const std::exception&) {
        // A read-only settings file shows the introduction again next time; nothing worse.
    }
    return true;
}

bool DailyUpdateCheckDue(Settings& settings, std::string_view today) {
    long long count = settings.UpdateCheckCount();
    // Example: the file holds count 0 and an older Date; the first call today raises it to 1,
    // stores today, resets it to 0 and returns true, and every later call that day finds 0 and
    // returns false.
    if (settings.Date() != today) {
        ++count;
        settings.SetUpdateCheckCount(count);
        settings.SetDate(std::string(today));
    }
    if (count <= 0) return false;
    settings.SetUpdateCheckCount(0);
    return true;
}

std::string TodayIsoDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of the static buffer localtime shares between
    // threads.
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

}  // namespace lumetra::platform
