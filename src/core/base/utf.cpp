/*
 * Converts text between UTF-8, UTF-16 and Latin-1, all built on NextUtf8, which decodes one code
 * point and rejects ill-formed input. The lenient conversions put U+FFFD in place of each bad byte
 * or unpaired surrogate. The strict template instantiations throw Error at the first one. Counting
 * and splitting go through DecodeUtf8, which always advances, so they never stall on bad input.
 */
#include "core/base/utf.h"

#include "core/base/error.h"

namespace lumetra {

bool NextUtf8(std::string_view s, size_t& i, char32_t& cp) {
    // The caller must keep i below s.size(), because this byte is read unchecked.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    size_t extra;
    char32_t value, min;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, value = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, value = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, value = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // The sequence needs bytes i+1 to i+extra, so a lead byte too close to the end fails here.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        value = (value << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), surrogate
    // values, and four-byte values past U+10FFFF.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    cp = value;
    i += extra + 1;
    return true;
}

char32_t DecodeUtf8(std::string_view s, size_t& i) {
    char32_t cp;
    if (NextUtf8(s, i, cp)) return cp;
    ++i;
    return kReplacementChar;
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

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // For example, U+1F600 becomes 0xF600 here and is split into the pair D83D DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

bool IsValidUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0; i < s.size();)
        if (!NextUtf8(s, i, cp)) return false;
    return true;
}

namespace {

template <bool kStrict>
std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each UTF-16 unit comes from at least one byte, so the input size bounds the output.
    out.reserve(utf8.size());
    char32_t cp;
    for (size_t i = 0; i < utf8.size();) {
        if (NextUtf8(utf8, i, cp)) {
            AppendUtf16(out, cp);
            continue;
        }
        if (kStrict) throw Error("The text is not valid UTF-8.");
        out += static_cast<char16_t>(kReplacementChar);
        ++i;
    }
    return out;
}

template <bool kStrict>
std::string ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one is joined into one code point; any other
        // surrogate is unpaired.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (kStrict) throw Error("The text holds an unpaired UTF-16 surrogate.");
            cp = kReplacementChar;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) { return ToUtf16<false>(utf8); }
std::string Utf16ToUtf8(std::u16string_view utf16) { return ToUtf8<false>(utf16); }
std::u16string Utf8ToUtf16Strict(std::string_view utf8) { return ToUtf16<true>(utf8); }
std::string Utf16ToUtf8Strict(std::u16string_view utf16) { return ToUtf8<true>(utf16); }

std::string EightBitToUtf8(std::string_view bytes) {
    // Latin-1 bytes equal the code points U+0000 to U+00FF, so byte E9 becomes C3 A9.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

size_t Utf16Length(std::string_view s) {
    size_t n = 0;
    // Each ill-formed byte becomes U+FFFD and counts as one unit.
    for (size_t i = 0; i < s.size();) n += DecodeUtf8(s, i) > 0xFFFF ? 2 : 1;
    return n;
}

std::vector<std::string> SplitCharacters(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        std::string ch;
        // Each ill-formed byte becomes its own U+FFFD entry.
        AppendUtf8(ch, DecodeUtf8(s, i));
        out.push_back(std::move(ch));
    }
    return out;
}

}  // namespace lumetra
