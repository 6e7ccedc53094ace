/*
 * Converts between UTF-8 bytes and code points. Utf16Length and SplitCharacters both walk the text
 * with DecodeUtf8, which advances at least one byte per call, so their loops always end.
 */
#include "core/text/utf8.h"

namespace lumetra::text {

char32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int n = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte gives n, the number of continuation bytes, and min, the smallest value that
    // form may encode. C0 80 decodes to 0, below min 0x80, so it yields U+FFFD.
    if ((b0 & 0xE0) == 0xC0) { n = 1; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { n = 2; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { n = 3; cp = b0 & 0x07; min = 0x10000; }
    else { ++i; return 0xFFFD; }
    // The last continuation byte is s[i + n], so that index must lie before the end.
    if (i + n >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return 0xFFFD; }
    i += n + 1;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t Utf16Length(std::string_view s) {
    size_t n = 0;
    // "é" (2 bytes) counts 1; a character above U+FFFF (4 bytes) counts 2, a surrogate pair.
    for (size_t i = 0; i < s.size();) n += DecodeUtf8(s, i) > 0xFFFF ? 2 : 1;
    return n;
}

std::vector<std::string> SplitCharacters(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        std::string ch;
        // A malformed byte comes back as the three bytes of U+FFFD, so the pieces need not add up
        // to the input.
        AppendUtf8(ch, DecodeUtf8(s, i));
        out.push_back(std::move(ch));
    }
    return out;
}

}  // namespace lumetra::text
