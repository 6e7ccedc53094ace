#pragma once
// UTF-8 <-> UTF-16 at the edges where a value is defined in UTF-16 code units.

#include <string>
#include <string_view>

namespace lumetra::platform {

// Throws Error on malformed UTF-8 (overlong forms, surrogates, truncated sequences).
std::u16string Utf8ToUtf16(std::string_view text);
// Throws Error on an unpaired surrogate.
std::string Utf16ToUtf8(std::u16string_view text);
bool IsValidUtf8(std::string_view text);
// Bytes of an 8-bit text as UTF-8: kept when already valid UTF-8, otherwise read as Latin-1.
std::string EightBitToUtf8(std::string_view bytes);

}  // namespace lumetra::platform
