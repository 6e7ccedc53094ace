/*
 * Converts between UTF-8 and UTF-16 by decoding one code point at a time and re-encoding it with
 * AppendUtf16 or AppendUtf8. Each ill-formed unit or byte becomes U+FFFD, and the scan moves on by
 * one position.
 */
#include "core/batch/utf16.h"

namespace lumetra::batch {

namespace {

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
        // Callers pass only values up to U+10FFFF, so the four-byte form is the last one needed.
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
        // Example: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D and then 0xDE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Each input byte yields at most one code unit (a four-byte sequence yields two), so the input
    // size bounds the output.
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // Length of the sequence and the smallest value it may encode (anything lower is an overlong form).
        size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        // 0xC0 and 0xC1 are left out because any two-byte sequence they start is overlong. Bytes
        // 0x80–0xC1 and 0xF5–0xFF leave len at 0 and become U+FFFD.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07, min = 0x10000;
        }
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(utf8[i + k]);
            if (!IsContinuation(cc)) {
                ok = false;
            } else {
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        // Example: ED A0 80 decodes to 0xD800, a surrogate, and is rejected; F4 90 80 80 decodes
        // to 0x110000, above 0x10FFFF.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            // Resynchronise on the next byte: the continuation bytes of a broken sequence each count as
            // their own error, which keeps the scan simple and never skips a valid character.
            out += static_cast<char16_t>(kReplacementChar);
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    size_t i = 0;
    const size_t n = utf16.size();
    while (i < n) {
        const char32_t u = utf16[i];
        // A high surrogate is combined only when the next unit is a low surrogate; otherwise it
        // falls to the next branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (char32_t{utf16[i + 1]} - 0xDC00));
            i += 2;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, kReplacementChar);
            ++i;
        } else {
            AppendUtf8(out, u);
            ++i;
        }
    }
    return out;
}

}  // namespace lumetra::batch
