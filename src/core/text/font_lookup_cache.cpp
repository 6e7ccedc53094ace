/*
 * Keeps fontconfig's answers to font requests in a small tab-separated text file so that later
 * runs need not load fontconfig. The file holds a header, an env line, path lines stamping each
 * watched configuration or font place, font lines mapping a request to a file, index and family,
 * and an end line. Load runs once, on the first Find or Store, and accepts the file only when the
 * environment string and every watched stamp still match. Find also checks the stamp of the
 * answer's own file. Store starts a fresh set when nothing valid was loaded, adds or replaces the
 * entry and rewrites the whole file.
 */
#include "core/text/font_lookup_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "core/base/atomic_file.h"

namespace lumetra::text {

namespace {

constexpr std::string_view kHeader = "lumetra font lookups 1";
constexpr std::string_view kEnd = "end";
constexpr size_t kMaxFileBytes = size_t{1} << 20;  // a few hundred entries at most; anything larger is not ours

// Tabs and newlines separate fields and lines, and NUL is refused too. The explicit length 3 is
// needed because a plain literal view would stop at the NUL.
bool Writable(std::string_view s) { return s.find_first_of(std::string_view("\t\n\0", 3)) == std::string_view::npos; }

// This always yields at least one field: "a\tb" gives {"a","b"}, an empty line gives {""}, and
// "a\t" gives {"a",""}.
std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(separator, start);
        fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

std::optional<bool> ParseFlag(std::string_view s) {
    if (s == "0") return false;
    if (s == "1") return true;
    return std::nullopt;
}

std::optional<int> ParseIndex(std::string_view s) {
    int value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars accepts a leading minus, so negatives are refused here, and trailing text such as
    // "3x" fails the end check.
    if (s.empty() || error != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

// Reads what is there in steps rather than making room for the largest allowed file first: the file is a few
// kilobytes, and a megabyte made ready for it would be cleared, page by page, at every start of a run.
std::string ReadSmallFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text;
    char step[16384];
    // The loop also runs after a short last read: read then fails, but gcount still holds the
    // bytes it got.
    while (in.read(step, sizeof step) || in.gcount() > 0) {
        text.append(step, static_cast<size_t>(in.gcount()));
        // An oversized file reads as empty, which parsing rejects, so it is treated like a missing
        // one.
        if (text.size() > kMaxFileBytes) return {};
    }
    return text;
}

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : std::string();
}

}  // namespace

std::optional<FontLookups> ParseFontLookups(std::string_view text) {
    // Requiring a final newline rejects a file cut off mid-write, and removing it keeps Split from
    // yielding an empty last line.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    text.remove_suffix(1);
    const std::vector<std::string_view> lines = Split(text, '\n');
    // The header, env and end lines make three the least, and "end" must be the very last line.
    if (lines.size() < 3 || lines.front() != kHeader || lines.back() != kEnd) return std::nullopt;
    FontLookups out;
    constexpr std::string_view kEnv = "env\t";
    if (lines[1].substr(0, kEnv.size()) != kEnv) return std::nullopt;
    out.environment = std::string(lines[1].substr(kEnv.size()));
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> f = Split(lines[i], '\t');
        // A path line is "path", stamp, path name, so f[1] is the stamp and f[2] the place it
        // belongs to.
        if (f[0] == "path" && f.size() == 3 && !f[2].empty() && !f[1].empty()) {
            if (!out.entries.empty()) return std::nullopt;  // the watched paths come first
            out.watched.push_back({std::string(f[2]), std::string(f[1])});
        } else if (f[0] == "font" && f.size() == 8) {
            const auto bold = ParseFlag(f[1]);
            const auto italic = ParseFlag(f[2]);
            const auto index = ParseIndex(f[3]);
            if (!bold || !italic || !index || f[4].empty() || f[6].empty()) return std::nullopt;
            FontLookups::Entry e;
            e.request = {std::string(f[5]), *bold, *italic};
            e.answer = {std::string(f[6]), *index, std::string(f[7])};
            e.file_stamp = std::string(f[4]);
            out.entries.push_back(std::move(e));
        } else {
            return std::nullopt;
        }
    }
    // A set with no watched places is refused; Store never builds one either.
    if (out.watched.empty()) return std::nullopt;
    return out;
}

// Entries that could not be read back are dropped rather than written: a tab, newline or NUL in a
// field, or an empty file or stamp. The env and path lines are not checked here because Store
// checks them before they join the set.
std::string FormatFontLookups(const FontLookups& lookups) {
    std::string out;
    out.append(kHeader).append("\n");
    out.append("env\t").append(lookups.environment).append("\n");
    for (const auto& w : lookups.watched) out.append("path\t").append(w.stamp).append("\t").append(w.path).append("\n");
    for (const auto& e : lookups.entries) {
        if (!Writable(e.request.face) || !Writable(e.answer.file) || !Writable(e.answer.family) ||
            !Writable(e.file_stamp) || e.answer.file.empty() || e.file_stamp.empty())
            continue;
        out.append("font\t")
            .append(e.request.bold ? "1" : "0")
            .append("\t")
            .append(e.request.italic ? "1" : "0")
            .append("\t")
            .append(std::to_string(e.answer.index))
            .append("\t")
            .append(e.file_stamp)
            .append("\t")
            .append(e.request.face)
            .append("\t")
            .append(e.answer.file)
            .append("\t")
            .append(e.answer.family)
            .append("\n");
    }
    out.append(kEnd).append("\n");
    return out;
}

std::string CurrentFontEnvironment() {
    // fontconfig finds its configuration, the user's folders and the default language through these; its
    // rules may also test the program's name, which it takes from the executable's file name.
    std::string env;
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG", "LC_ALL",
                             "LC_CTYPE", "LANG", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* v = std::getenv(name);
        // A set variable is written NAME=value and an unset one NAME!, so unset and set-to-empty
        // differ. 0x1f separates the entries.
        env.append(name).append(v ? "=" : "!").append(v ? v : "").append("\x1f");
    }
    char exe[PATH_MAX];
    // readlink adds no NUL, so n alone gives the length. On failure n is -1 and the program name
    // is left empty.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    env.append("program=").append(n > 0 ? std::filesystem::path(std::string(exe, static_cast<size_t>(n))).filename().string()
                                        : std::string());
    return env;
}

// Modification time to the nanosecond, size and inode together form the stamp. A path that cannot
// be stat-ed gives "-", so a place that does not exist yet still has a stamp, and its later
// creation changes it.
std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "-";
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
           std::to_string(st.st_size) + ":" + std::to_string(st.st_ino);
}

// HOME-based defaults apply when the XDG variables are unset or empty. With no HOME and no XDG
// variables the list is empty.
std::vector<std::string> UserFontPlaces() {
    const std::string home = Env("HOME");
    std::string config = Env("XDG_CONFIG_HOME");
    std::string data = Env("XDG_DATA_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (data.empty() && !home.empty()) data = home + "/.local/share";
    std::vector<std::string> places;
    if (!config.empty())
        for (const char* p : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"}) places.push_back(config + p);
    if (!data.empty()) places.push_back(data + "/fonts");
    if (!home.empty())
        for (const char* p : {"/.fonts", "/.fonts.conf", "/.fonts.conf.d"}) places.push_back(home + p);
    return places;
}

// Only absolute values are used. Without either, the path is empty, which turns the cache off in
// Load and Store.
std::filesystem::path DefaultFontLookupFile() {
    const std::string xdg = Env("XDG_CACHE_HOME");
    if (!xdg.empty() && xdg[0] == '/') return std::filesystem::path(xdg) / "lumetra" / "font-lookups";
    const std::string home = Env("HOME");
    if (!home.empty() && home[0] == '/') return std::filesystem::path(home) / ".cache" / "lumetra" / "font-lookups";
    return {};
}

FontLookupCache::FontLookupCache(std::filesystem::path file) : file_(std::move(file)) {}

void FontLookupCache::Load() {
    // This is set first so that a missing or rejected file is not read again on every Find.
    loaded_ = true;
    if (file_.empty()) return;
    std::optional<FontLookups> read = ParseFontLookups(ReadSmallFile(file_));
    // Any difference, such as another LANG or executable name, discards the whole file, as does
    // any watched place whose stamp has changed.
    if (!read || read->environment != CurrentFontEnvironment()) return;
    for (const auto& w : read->watched)
        if (FileStamp(w.path) != w.stamp) return;
    valid_ = std::move(read);
}

std::optional<FontAnswer> FontLookupCache::Find(const FontRequest& request) {
    if (!loaded_) Load();
    if (!valid_) return std::nullopt;
    for (const auto& e : valid_->entries)
        if (e.request == request) {
            // A changed font file makes only this lookup miss, and the other entries stay usable.
            // A later Store for the same request overwrites this entry.
            if (FileStamp(e.answer.file) != e.file_stamp) return std::nullopt;
            return e.answer;
        }
    return std::nullopt;
}

void FontLookupCache::Store(const FontRequest& request, const FontAnswer& answer,
                            const std::vector<std::string>& watched) {
    if (file_.empty()) return;
    if (!loaded_) Load();
    // With nothing valid loaded, the given paths become the new watched set, and entries of a
    // rejected file are lost when it is rewritten.
    if (!valid_) {
        FontLookups fresh;
        fresh.environment = CurrentFontEnvironment();
        if (!Writable(fresh.environment)) return;
        for (const std::string& path : watched) {
            if (!Writable(path) || path.empty()) return;  // a folder the file cannot name would go unwatched
            fresh.watched.push_back({path, FileStamp(path)});
        }
        if (fresh.watched.empty()) return;
        valid_ = std::move(fresh);
    }
    FontLookups::Entry entry{request, answer, FileStamp(answer.file)};
    if (entry.file_stamp == "-") return;
    bool replaced = false;
    // Parsing allows repeated requests, so every matching entry is overwritten, not just the
    // first.
    for (auto& e : valid_->entries)
        if (e.request == request) {
            e = entry;
            replaced = true;
        }
    if (!replaced) valid_->entries.push_back(std::move(entry));
    // The whole set is formatted and written again at each Store, one file write per new lookup.
    const std::string text = FormatFontLookups(*valid_);
    try {
        std::error_code ec;
        // The error code keeps a folder that cannot be made from throwing here. Only the write
        // below can end in the catch.
        std::filesystem::create_directories(file_.parent_path(), ec);
        WriteFileAtomically(file_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                            LinkAtTarget::kReplaceLink);
    } catch (...) {
        // A read-only or full cache folder only means the next run asks fontconfig again.
    }
}

}  // namespace lumetra::text
