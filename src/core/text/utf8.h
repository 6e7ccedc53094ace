#pragma once
// Small UTF-8 helpers: the engine keeps text in UTF-8, while some counts are in UTF-16 code units.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::text {

// Decodes one code point at s[i] and advances i. Malformed or truncated sequences, overlong forms,
// surrogates and values past U+10FFFF decode as U+FFFD and consume one byte, so hostile text never stalls.
char32_t DecodeUtf8(std::string_view s, size_t& i);

void AppendUtf8(std::string& out, char32_t cp);

// The number of UTF-16 code units the text takes (characters above U+FFFF count two).
size_t Utf16Length(std::string_view s);

// The text cut into its characters, each as its own UTF-8 string.
std::vector<std::string> SplitCharacters(std::string_view s);

}  // namespace lumetra::text
