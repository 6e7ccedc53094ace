/*
 * Escapes control characters and malformed UTF-8 bytes as "\xHH", so file text can go to a
 * terminal, and copies everything else unchanged.
 */
#include "core/base/printable_text.h"

#include "core/base/utf.h"

namespace lumetra {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        char32_t cp = 0;
        if (!NextUtf8(text, i, cp)) {
            // A malformed sequence escapes only its first byte, and the scan resumes at the next
            // one.
            AppendEscaped(out, text.substr(i, 1));
            ++i;
        } else if (IsControl(cp)) {
            // Every byte of the character is escaped: ESC becomes "\x1b", and a two-byte C1
            // control gives two escapes.
            AppendEscaped(out, text.substr(start, i - start));
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    return out;
}

}  // namespace lumetra
