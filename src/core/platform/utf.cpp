/*
 * Converts between UTF-8 and UTF-16, built on a strict decoder for one code point and a matching
 * encoder. DecodeOne moves the index only past a well-formed sequence, so IsValidUtf8 and
 * Utf8ToUtf16 simply loop it to the end of the text. Utf16ToUtf8 joins surrogate pairs and passes
 * code points to AppendUtf8. EightBitToUtf8 uses the validator to choose between keeping the bytes
 * and reading each byte as one Latin-1 character.
 */
#include "core/platform/utf.h"

#include "core/error.h"

namespace lumetra::platform {

namespace {

// Decodes one code point at text[i]; returns false on malformed input.
bool DecodeOne(std::string_view text, size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int extra;
    char32_t min;
    // The lead byte sets the sequence length and the smallest code point it may carry. A
    // continuation byte (0x80 to 0xBF) or 0xF8 to 0xFF as a lead falls to the final else.
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // The lead and every continuation byte must lie inside the text, so a two-byte lead as the
    // last byte fails here.
    if (i + static_cast<size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values above 0x10FFFF
    // and the UTF-16 surrogate range.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

// Callers pass at most 0x10FFFF, which is the largest value a joined surrogate pair can give.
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

}  // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    char32_t cp;
    while (i < text.size()) {
        if (!DecodeOne(text, i, cp)) return false;
    }
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    size_t i = 0;
    char32_t cp;
    while (i < text.size()) {
        if (!DecodeOne(text, i, cp)) throw Error("The text is not valid UTF-8.");
        if (cp >= 0x10000) {
            // For U+1F600, subtracting 0x10000 gives 0xF600; its top ten bits give the unit D83D
            // and its low ten bits give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate pairs only with a low one right after it; a lone low one, or a high one
        // at the end, throws below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            throw Error("The text holds an unpaired UTF-16 surrogate.");
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string EightBitToUtf8(std::string_view bytes) {
    // Text that is valid UTF-8 is kept unchanged. Otherwise each byte becomes one code point, so
    // 0xE9 becomes C3 A9.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

}  // namespace lumetra::platform
