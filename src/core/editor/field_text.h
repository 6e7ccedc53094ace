#pragma once
// Reading what is typed into a panel's number field: spaces and tabs around it and a leading '+' are
// allowed, anything else that is not part of the number refuses the whole entry.

#include <charconv>
#include <optional>
#include <string_view>

namespace lumetra::editor {

// A whole number, or nothing.
std::optional<int> ParseWholeEntry(std::string_view text);
// A finite decimal number in the given notation (fixed: no exponent), or nothing.
std::optional<double> ParseNumberEntry(std::string_view text, std::chars_format format = std::chars_format::general);

}  // namespace lumetra::editor
