// Untrusted text shown on a terminal: control characters and broken UTF-8 escaped, everything else kept.

#include "core/base/printable_text.h"

#include <gtest/gtest.h>

namespace lumetra {
namespace {

TEST(Printable, EscapesControlsAndBrokenBytesOnly) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain name.jpg", "plain name.jpg"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7"},
        {"X\x1b[2J\x1b]0;pwned\aY", "X\\x1b[2J\\x1b]0;pwned\\x07Y"},
        {"a\tb\nc\rd", "a\\x09b\\x0ac\\x0dd"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7F", "del\\x7f"},
        {"c1 \xC2\x9B" "2J", "c1 \\xc2\\x9b2J"},         // the one-character CSI
        {"latin1 \xE9t\xE9", "latin1 \\xe9t\\xe9"},         // not UTF-8
        {"cut \xE6\x97", "cut \\xe6\\x97"},                 // truncated sequence
        {"over \xC0\xAF", "over \\xc0\\xaf"},               // overlong "/"
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printable(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace lumetra
