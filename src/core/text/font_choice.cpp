/*
 * Matches a design's font name against this machine's family list, trying the exact spelling
 * before an ASCII case-insensitive match, and builds the FontChoice that ChooseFont and
 * DefaultFont return. A stored index is used only when the name is empty.
 */
#include "core/text/font_choice.h"

#include <algorithm>

namespace lumetra::text {

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

int FindFamily(const std::vector<std::string>& families, std::string_view name) {
    if (name.empty()) return -1;
    for (size_t i = 0; i < families.size(); ++i)
        if (families[i] == name) return int(i);
    // This loop runs only when no exact match exists, so with both "Arial" and "arial" listed,
    // "arial" gets its own entry.
    for (size_t i = 0; i < families.size(); ++i)
        if (EqualIgnoringCase(families[i], name)) return int(i);
    return -1;
}

FontChoice ChooseFont(const std::vector<std::string>& families, const std::string& name, int stored_index) {
    if (name.empty()) {
        if (stored_index >= 0 && size_t(stored_index) < families.size())
            return {families[size_t(stored_index)], stored_index, true};
        return DefaultFont(families);
    }
    const int found = FindFamily(families, name);
    if (found >= 0) return {families[size_t(found)], found, true};
    // An uninstalled name keeps its stored index, which may lie outside the list.
    return {name, stored_index, false};
}

FontChoice DefaultFont(const std::vector<std::string>& families) {
    const int found = FindFamily(families, kDefaultFontName);
    if (found >= 0) return {families[size_t(found)], found, true};
    return {std::string(kDefaultFontName), 0, false};
}

}  // namespace lumetra::text
