#pragma once
// fontconfig's answers to font requests, kept in a small file between runs. Loading the font configuration
// (parsing its XML and reading the caches of every font folder) costs a short run more than drawing its
// text; a run whose fonts are all in this file never loads it.
//
// The file is trusted only while everything fontconfig's answer depends on is as it was when the file was
// written: the environment variables it reads, the program's name, and every configuration file, font folder
// and the places where a user's configuration or fonts could appear (their modification times, sizes and
// inodes, or their absence). A font file that changed since is not used either. A file that is damaged,
// from another version or out of date is ignored and replaced by the next answer stored.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::text {

struct FontRequest {
    std::string face;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontRequest&) const = default;
};

struct FontAnswer {
    std::string file;
    int index = 0;
    std::string family;
};

// The file's content, as read or to be written.
struct FontLookups {
    std::string environment;  // see CurrentFontEnvironment
    struct Watched {
        std::string path;
        std::string stamp;  // see FileStamp; "-" for a path that does not exist
    };
    std::vector<Watched> watched;
    struct Entry {
        FontRequest request;
        FontAnswer answer;
        std::string file_stamp;
    };
    std::vector<Entry> entries;
};

// Null when `text` is not a complete, well-formed lookup file.
std::optional<FontLookups> ParseFontLookups(std::string_view text);
// Entries whose strings hold a tab, a line break or a NUL are left out (they cannot be written back).
std::string FormatFontLookups(const FontLookups& lookups);

// What fontconfig reads from the environment, with the program's name, as one line.
std::string CurrentFontEnvironment();
// Modification time, size and inode of `path` (links followed), or "-" when it cannot be read.
std::string FileStamp(const std::string& path);
// The places where fonts or a user's font configuration could appear, which fontconfig only lists once
// they exist.
std::vector<std::string> UserFontPlaces();
// $XDG_CACHE_HOME/lumetra/font-lookups (else under ~/.cache); empty when neither is known.
std::filesystem::path DefaultFontLookupFile();

class FontLookupCache {
public:
    // An empty path keeps nothing: every lookup misses and nothing is written.
    explicit FontLookupCache(std::filesystem::path file);

    // The stored answer, when the file is valid for the present configuration and the font file unchanged.
    std::optional<FontAnswer> Find(const FontRequest& request);
    // Stores fontconfig's answer and rewrites the file. `watched` lists the configuration's files and
    // folders, consulted only when the file is started afresh. Failing to write is not an error: the cache
    // only saves time.
    void Store(const FontRequest& request, const FontAnswer& answer, const std::vector<std::string>& watched);

private:
    void Load();

    std::filesystem::path file_;
    bool loaded_ = false;
    std::optional<FontLookups> valid_;  // the file's content when it matches the present configuration
};

}  // namespace lumetra::text
