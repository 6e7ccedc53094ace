/*
 * Turns a field's typed text into a number. Both parsers first strip the spaces and tabs around it
 * and one leading '+', then require std::from_chars to use up every remaining character, so '12a'
 * or an empty entry gives nothing.
 */
#include "core/editor/field_text.h"

#include <cmath>

namespace lumetra::editor {

namespace {

// The number itself: without the spaces and tabs around it and without a leading '+'.
std::string_view NumberPart(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // Only one '+' is dropped, after the blanks, so ' +5 ' reads as 5 but '++5' and '+ 5' are
    // refused. A '-' is left for from_chars to read.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    return s;
}

}  // namespace

std::optional<int> ParseWholeEntry(std::string_view text) {
    text = NumberPart(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value beyond int's range makes from_chars report an error, so the entry is refused rather
    // than clamped.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> ParseNumberEntry(std::string_view text, std::chars_format format) {
    text = NumberPart(text);
    double v = 0;
    // The finiteness check refuses 'inf' and 'nan', which from_chars can read as doubles.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, format);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace lumetra::editor
