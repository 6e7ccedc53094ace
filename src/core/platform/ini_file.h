#pragma once
// INI files as the settings have always been kept: sections and keys compared without regard to case, every
// read and write going to the file at the moment it is asked for (nothing is cached, so two windows or two
// processes never see stale values), text in UTF-8.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::platform {

// One parsed line of an INI text. Lines that are neither a section header nor a key (comments, blanks,
// junk) are kept verbatim so that rewriting a file never loses what a user put there.
struct IniLine {
    enum class Kind { kOther, kSection, kKey } kind = Kind::kOther;
    std::string text;     // the line as it was, without its line break
    std::string name;     // section or key name, trimmed
    std::string value;    // key value, trimmed
};

// Splits an INI text into lines (LF, CR LF or lone CR ends a line; a UTF-8 byte order mark is skipped).
std::vector<IniLine> ParseIni(std::string_view text);

// The edits IniFile makes, on a text in memory (IniFile reads the file, applies one, writes the result).
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key);
// Throws Error for names that could not be read back as the same key (see IniFile::WriteString).
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);
// nullopt when the key was not there.
std::optional<std::string> DeleteIniKey(std::string_view text, std::string_view section, std::string_view key);

// ASCII case-insensitive comparison, the way section and key names are matched.
bool IniNameEquals(std::string_view a, std::string_view b);

class IniFile {
public:
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The value of the first matching key of the first matching section; nullopt when the file, section or
    // key is missing or the file cannot be read.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // Any integer other than 0 is true; a value that is not an integer yields the default.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // A value that is not an integer yields the default.
    long long ReadInteger(std::string_view section, std::string_view key, long long def) const;

    // Writes key=value, creating the file and section when needed. A CR or LF inside the value would start
    // a new line (and so could add keys nobody wrote): such characters are dropped. Names that could not be
    // read back as the same key (empty, with '=', brackets, line breaks or surrounding blanks) throw Error.
    // The file is replaced through a temporary file and a rename; throws Error when it cannot be written.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteInteger(std::string_view section, std::string_view key, long long value);
    // Several keys of one section in one rewrite of the file (the same rules as WriteString); a bad name
    // throws before anything is written.
    void WriteStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& values);
    // Removes every occurrence of the key in the section; nothing happens when it is missing.
    void DeleteKey(std::string_view section, std::string_view key);

private:
    std::string Load() const;
    void Save(const std::string& text) const;

    std::filesystem::path path_;
};

// Strict integer parse of a whole (trimmed) text: optional sign and decimal digits only.
std::optional<long long> ParseIniInteger(std::string_view text);

}  // namespace lumetra::platform
