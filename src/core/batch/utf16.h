#pragma once
// UTF-8 (inside the engine) to UTF-16 (where a file format stores text in 16-bit code units) and back.
// Neither direction fails: input that is not well formed becomes U+FFFD, so a damaged string never stops
// the reading of a file and never produces bytes that are not valid UTF-8 or UTF-16.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumetra::batch {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Each ill-formed byte sequence (stray continuation bytes, truncated sequences, overlong forms, encoded
// surrogates, values above U+10FFFF) becomes one U+FFFD per byte that cannot start a valid sequence.
std::u16string Utf8ToUtf16(std::string_view utf8);

// Surrogate pairs become one code point; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace lumetra::batch
