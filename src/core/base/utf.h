#pragma once
// Text encodings at the edges of the engine. Text is UTF-8 inside; file formats and counts that are in
// UTF-16 code units (project files, EXIF XP tags, vertical text) convert here, and 8-bit texts from old
// files are read as Latin-1 when they are not UTF-8.
//
// Two kinds of conversion: the lenient ones never fail (each ill-formed byte or unpaired surrogate becomes
// U+FFFD, so damaged text never stops the reading of a file), the strict ones throw Error where a value the
// user typed must not be changed silently.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point at s[i] and advances i past it; false (i unchanged) on an ill-formed sequence:
// stray continuation bytes, truncation, overlong forms, surrogates, values past U+10FFFF.
bool NextUtf8(std::string_view s, size_t& i, char32_t& cp);

// As NextUtf8, but an ill-formed sequence gives U+FFFD and consumes one byte, so a scan never stalls.
char32_t DecodeUtf8(std::string_view s, size_t& i);

void AppendUtf8(std::string& out, char32_t cp);
void AppendUtf16(std::u16string& out, char32_t cp);

bool IsValidUtf8(std::string_view s);

// Lenient.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Strict: throw Error on ill-formed UTF-8 or an unpaired surrogate.
std::u16string Utf8ToUtf16Strict(std::string_view utf8);
std::string Utf16ToUtf8Strict(std::u16string_view utf16);

// Bytes of an 8-bit text as UTF-8: kept when already valid UTF-8, otherwise read as Latin-1.
std::string EightBitToUtf8(std::string_view bytes);

// The number of UTF-16 code units the text takes (characters above U+FFFF count two).
size_t Utf16Length(std::string_view s);

// The text cut into its characters, each as its own UTF-8 string.
std::vector<std::string> SplitCharacters(std::string_view s);

}  // namespace lumetra
