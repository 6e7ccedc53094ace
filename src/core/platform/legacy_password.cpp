/*
 * Reads and writes the old scrambled FTP password form. Decode converts the stored text to UTF-16,
 * drops the marker unit and runs Scramble on the rest. Encode runs Scramble and puts "P" in front.
 */
#include "core/platform/legacy_password.h"

#include "core/base/utf.h"

namespace lumetra::platform {

namespace {

// Exclusive-or is its own inverse, so the same walk scrambles and restores.
std::u16string Scramble(std::u16string text) {
    for (size_t i = 1; i <= text.size(); ++i) {
        const char16_t k = i < kLegacyPasswordKey.size() ? kLegacyPasswordKey[i - 1] : kLegacyPasswordFiller;
        text[i - 1] = static_cast<char16_t>(text[i - 1] ^ k);
    }
    return text;
}

}  // namespace

std::string DecodeLegacyFtpPassword(std::string_view stored) {
    std::u16string units = Utf8ToUtf16Strict(stored);
    if (units.empty()) return {};
    // The marker is whatever the first code unit is; it is not compared with "P".
    units.erase(0, 1);
    return Utf16ToUtf8Strict(Scramble(std::move(units)));
}

std::string EncodeLegacyFtpPassword(std::string_view password) {
    return "P" + Utf16ToUtf8Strict(Scramble(Utf8ToUtf16Strict(password)));
}

}  // namespace lumetra::platform
