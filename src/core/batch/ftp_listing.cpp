/*
 * Extracts sub-folder names from the raw text of an FTP folder listing. Lines splits the text on
 * LF, strips a trailing CR and drops blank lines. Tokens splits a line on spaces and records where
 * each token ends, so a name can be cut from the raw line with its inner spaces kept.
 * ParseMlsdFolders reads each line's type fact, ParseListFolders recognises the DOS form by its
 * <DIR> column and the Unix form by the shape of its date, and UsableName is the final filter for
 * both.
 */
#include "core/batch/ftp_listing.h"

#include <array>

namespace lumetra::batch {

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) out.push_back(line);
        start = end + 1;
    }
    return out;
}

// Rejects empty names, "." and "..", and any name holding a control byte or a '/', which could not
// be entered as one folder.
bool UsableName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/') return false;
    }
    return true;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

bool AllDigits(std::string_view s, size_t min, size_t max) {
    if (s.size() < min || s.size() > max) return false;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsMonth(std::string_view s) {
    static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    for (const auto m : months) {
        if (EqualsNoCase(s, m)) return true;
    }
    return false;
}

// Accepts a four-digit year such as "2024" or a time such as "9:05" or "10:15".
bool IsTimeOrYear(std::string_view s) {
    if (AllDigits(s, 4, 4)) return true;
    const size_t colon = s.find(':');
    return colon != std::string_view::npos && AllDigits(s.substr(0, colon), 1, 2) &&
           AllDigits(s.substr(colon + 1), 2, 2);
}

struct Token {
    std::string_view text;
    size_t end;  // offset just after the token
};

// Splits on ' ' only, so tabs stay inside tokens, and stops after max tokens without reading the
// rest of the line.
std::vector<Token> Tokens(std::string_view line, size_t max) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size() && out.size() < max) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back({line.substr(start, i - start), i});
    }
    return out;
}

}  // namespace

// Facts are split on ';', and those without '=' are skipped, including the empty one after a
// trailing ';'. Only type=dir in any case counts, so cdir and pdir entries never appear, and when
// a line has several type facts the last one wins. Example: "type=dir;perm=el; My Photos" gives
// "My Photos".
std::vector<std::string> ParseMlsdFolders(std::string_view listing) {
    std::vector<std::string> out;
    for (const auto line : Lines(listing)) {
        // "fact=value;fact=value; name": the name follows the first space.
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) continue;
        std::string_view facts = line.substr(0, space);
        const std::string_view name = line.substr(space + 1);
        bool folder = false;
        while (!facts.empty()) {
            size_t semi = facts.find(';');
            const std::string_view fact = facts.substr(0, semi);
            facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
            const size_t eq = fact.find('=');
            if (eq == std::string_view::npos) continue;
            if (EqualsNoCase(fact.substr(0, eq), "type")) folder = EqualsNoCase(fact.substr(eq + 1), "dir");
        }
        if (folder && UsableName(name)) out.emplace_back(name);
    }
    return out;
}

std::vector<std::string> ParseListFolders(std::string_view listing) {
    std::vector<std::string> out;
    for (const auto line : Lines(listing)) {
        // Twelve tokens cover every date position tried below. The name is cut from the raw line,
        // so its own tokens need not be among them.
        const auto tokens = Tokens(line, 12);
        if (tokens.size() >= 4 && tokens[2].text == "<DIR>") {
            // DOS form: "01-31-24  10:15AM       <DIR>          name"
            size_t at = tokens[2].end;
            while (at < line.size() && line[at] == ' ') ++at;
            const std::string_view name = line.substr(at);
            if (UsableName(name)) out.emplace_back(name);
            continue;
        }
        // Lines drops empty lines, so front() is safe. Only entries whose permissions start with
        // 'd' are folders, so files and links ('l') are skipped.
        if (line.front() != 'd') continue;
        // Unix form: permissions, links, owner, [group,] size, month, day, time or year, name. The date is
        // found by its shape, so listings without a group column parse too; the name is everything after
        // the single blank that follows the date.
        for (size_t k = 1; k + 2 < tokens.size(); ++k) {
            // k starts at 1 so the permission token is never taken as a month. Example:
            // "drwxr-xr-x 2 u g 4096 Jan 5 10:15 My Photos" matches at k = 5, and the name starts
            // one byte after "10:15".
            if (!IsMonth(tokens[k].text) || !AllDigits(tokens[k + 1].text, 1, 2) || !IsTimeOrYear(tokens[k + 2].text))
                continue;
            // Exactly one blank is skipped, so a name that begins with spaces keeps them. The
            // first match ends the search even when its name is rejected.
            const size_t at = tokens[k + 2].end + 1;
            if (at >= line.size()) break;
            std::string_view name = line.substr(at);
            if (UsableName(name)) out.emplace_back(name);
            break;
        }
    }
    return out;
}

}  // namespace lumetra::batch
