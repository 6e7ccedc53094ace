/*
 * Reads and edits INI text line by line, keeping every line it does not change. ParseIni splits
 * the text and Classify tags each line as section, key or other; FindIniValue, SetIniValue and
 * DeleteIniKey walk those lines, and Join writes them back with LF endings. IniFile wraps each of
 * these in a fresh Load of the file and, for edits, a Save through WriteFileAtomically, so nothing
 * is held between calls and each write is a whole read, edit and replace of the file.
 */
#include "core/platform/ini_file.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/error.h"

namespace lumetra::platform {

namespace fs = std::filesystem;

namespace {

// The INI convention trims blanks around names and values; tabs count as blanks.
std::string_view Trim(std::string_view s) {
    // Only space and tab count; CR never reaches here inside a line because ParseIni already
    // splits on it.
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII letters only, so bytes of non-ASCII names are compared exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A '[' line without ']' and a line starting with '=' both stay kOther; text after a header's ']'
// is ignored, so "[Reg] x" is the section "Reg".
IniLine Classify(std::string line) {
    IniLine out;
    const std::string_view t = Trim(line);
    if (!t.empty() && t.front() == '[') {
        const size_t close = t.find(']');
        if (close != std::string_view::npos) {
            out.kind = IniLine::Kind::kSection;
            out.name = std::string(Trim(t.substr(1, close - 1)));
        }
    } else if (!t.empty() && t.front() != ';' && t.front() != '#') {
        const size_t eq = t.find('=');
        if (eq != std::string_view::npos && eq > 0) {
            out.kind = IniLine::Kind::kKey;
            out.name = std::string(Trim(t.substr(0, eq)));
            out.value = std::string(Trim(t.substr(eq + 1)));
        }
    }
    // The raw text is kept for every kind of line, so Join reproduces untouched lines byte for
    // byte.
    out.text = std::move(line);
    return out;
}

void CheckName(std::string_view what, std::string_view name) {
    // A name with surrounding blanks is refused because Classify trims, and would read it back as
    // a different name.
    bool bad = name.empty() || Trim(name).size() != name.size();
    for (const char c : name) {
        if (c == '=' || c == '[' || c == ']' || c == '\r' || c == '\n' || c == '\0') bad = true;
    }
    // A key starting with ';' or '#' would be read back as a comment line.
    if (!bad && what == "key" && (name.front() == ';' || name.front() == '#')) bad = true;
    if (bad) throw Error("Invalid settings " + std::string(what) + " name \"" + std::string(name) + "\".");
}

std::string CleanValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (c != '\r' && c != '\n' && c != '\0') out += c;
    }
    return out;
}

}  // namespace

bool IniNameEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

std::vector<IniLine> ParseIni(std::string_view text) {
    // The byte order mark is not part of any line, so Join does not write it back.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<IniLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        lines.push_back(Classify(std::string(text.substr(start, end - start))));
        // CR LF counts as one break, a lone CR or LF as one each. Example: "a\r\nb" gives two
        // lines, "a\r\rb" three with an empty middle one; a text ending in a break gets no empty
        // last line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::optional<long long> ParseIniInteger(std::string_view text) {
    text = Trim(text);
    // from_chars rejects a leading '+', so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Trailing characters such as "12abc" and values out of the long long range both give nullopt.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

namespace {

// Every line, the last included, gets '\n', so a rewritten file always ends in a line break and CR
// LF endings become LF.
std::string Join(const std::vector<IniLine>& lines) {
    std::string text;
    for (const auto& l : lines) {
        text += l.text;
        text += '\n';
    }
    return text;
}

}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section, std::string_view key) {
    bool inside = false;
    for (const auto& l : ParseIni(text)) {
        if (l.kind == IniLine::Kind::kSection) {
            // A later section with the same name is entered again, so the first match in file
            // order wins, even from a repeated section.
            inside = IniNameEquals(l.name, section);
        } else if (inside && l.kind == IniLine::Kind::kKey && IniNameEquals(l.name, key)) {
            return l.value;
        }
    }
    return std::nullopt;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    CheckName("section", section);
    CheckName("key", key);
    // Both names are checked before the text is parsed, so a bad name throws with nothing changed.
    const std::string line = std::string(key) + "=" + CleanValue(value);
    auto lines = ParseIni(text);
    // The key goes into the first section of that name, replacing its first occurrence of the key, or after
    // the section's last key line so that comments further down stay where they were.
    size_t section_at = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == IniLine::Kind::kSection && IniNameEquals(lines[i].name, section)) {
            section_at = i;
            break;
        }
    }
    if (section_at == lines.size()) {
        // A blank line separates the new section unless the text is empty or already ends in a
        // blank line.
        if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back(Classify(""));
        lines.push_back(Classify("[" + std::string(section) + "]"));
        lines.push_back(Classify(line));
    } else {
        size_t insert_at = section_at + 1;
        bool replaced = false;
        // Only the first section of that name is searched. Example: in "[A]", "x=1", ";c", writing
        // y inserts "y=..." after "x=1" and above ";c".
        for (size_t i = section_at + 1; i < lines.size() && lines[i].kind != IniLine::Kind::kSection; ++i) {
            if (lines[i].kind != IniLine::Kind::kKey) continue;
            if (IniNameEquals(lines[i].name, key)) {
                // Keep the spelling the file already uses for the key.
                lines[i] = Classify(lines[i].name + "=" + CleanValue(value));
                replaced = true;
                break;
            }
            insert_at = i + 1;
        }
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), Classify(line));
    }
    return Join(lines);
}

std::optional<std::string> DeleteIniKey(std::string_view text, std::string_view section, std::string_view key) {
    bool inside = false;
    bool changed = false;
    std::vector<IniLine> kept;
    for (auto& l : ParseIni(text)) {
        // Every section of that name is searched, so every copy of the key goes.
        if (l.kind == IniLine::Kind::kSection) inside = IniNameEquals(l.name, section);
        if (inside && l.kind == IniLine::Kind::kKey && IniNameEquals(l.name, key)) {
            changed = true;
            continue;
        }
        kept.push_back(std::move(l));
    }
    // nullopt lets DeleteKey skip the write, so a missing key neither rewrites nor creates the
    // file.
    if (!changed) return std::nullopt;
    return Join(kept);
}

IniFile::IniFile(fs::path path) : path_(std::move(path)) {}

std::string IniFile::Load() const {
    std::ifstream in(path_, std::ios::binary);
    // A missing or unreadable file reads as empty text, so the first write creates it.
    if (!in) return {};
    std::ostringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

void IniFile::Save(const std::string& text) const {
    WriteFileAtomically(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
    return FindIniValue(Load(), section, key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    auto v = Find(section, key);
    return v ? *v : std::string(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // The default passes through as 1 or 0, and any nonzero integer in the file reads as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

long long IniFile::ReadInteger(std::string_view section, std::string_view key, long long def) const {
    auto v = Find(section, key);
    if (!v) return def;
    return ParseIniInteger(*v).value_or(def);
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Each write loads the file anew, so keys changed by another process since the last call are
    // kept.
    Save(SetIniValue(Load(), section, key, value));
}

void IniFile::WriteStrings(std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& values) {
    std::string text = Load();
    // One Load and one Save for all keys; a bad name throws from SetIniValue before Save runs.
    for (const auto& [key, value] : values) text = SetIniValue(text, section, key, value);
    Save(text);
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
    if (auto text = DeleteIniKey(Load(), section, key)) Save(*text);
}

}  // namespace lumetra::platform
