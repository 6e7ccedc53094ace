#pragma once
// The FTP password as older settings files kept it in `ScrambledFtpPassword`: one leading marker character ("P")
// followed by the password exclusive-or'ed UTF-16 code unit by code unit with a fixed key text. This is
// scrambling, not protection; it is only ever read, so that an upgrade does not lose a working account.
// New passwords go to the keyring (credential_store.h).

#include <string>
#include <string_view>

namespace lumetra::platform {

// The key text of the old scrambling: eight decimal digits. Code unit i of the password (from 1) is
// combined with code unit i of this text while i < 8, so its last digit is never used.
inline constexpr std::u16string_view kLegacyPasswordKey = u"73519046";
// The code unit every position from 8 on is combined with. Outside ASCII, so that printable ASCII stays
// printable after scrambling.
inline constexpr char16_t kLegacyPasswordFiller = u'\u0100';

// Restores the password from a stored `ScrambledFtpPassword` value (UTF-8): its first character, whatever it is, is
// dropped and the rest unscrambled. "" and "P" give "". Throws Error when the result is not valid text.
std::string DecodeLegacyFtpPassword(std::string_view stored);

// The stored form of a password ("P" + scrambled), as older versions wrote it. Used to build fixtures and
// to check round trips; the program itself never writes it.
std::string EncodeLegacyFtpPassword(std::string_view password);

}  // namespace lumetra::platform
