#pragma once
// Text from files (their names, their metadata) shown on a terminal. Such text is untrusted: an escape
// sequence in an EXIF field or a file name could clear the screen, retitle the window or hide what follows.

#include <string>
#include <string_view>

namespace lumetra {

// `text` with every control character (U+0000 to U+001F, U+007F, U+0080 to U+009F) and every byte that is
// not part of well-formed UTF-8 written as "\xHH", one per byte. Printable characters, including every
// other non-ASCII letter, stay as they are.
std::string Printable(std::string_view text);

}  // namespace lumetra
