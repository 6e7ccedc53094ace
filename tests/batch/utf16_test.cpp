// UTF-8 ↔ UTF-16 at the edge of files that store text in 16-bit code units.

#include <gtest/gtest.h>

#include <string>

#include "core/batch/utf16.h"

namespace {

using lumetra::batch::Utf16ToUtf8;
using lumetra::batch::Utf8ToUtf16;

TEST(Utf16, WellFormedTextRoundTrips) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"", u""},
        {"AB\r\n", u"AB\r\n"},
        {"caf\xC3\xA9", u"caf\u00E9"},                  // two-byte form
        {"\xE2\x82\xAC 5", u"\u20AC 5"},                // three-byte form
        {"\xF0\x9F\x98\x80", std::u16string{0xD83D, 0xDE00}},  // U+1F600: a surrogate pair
        {"\xF4\x8F\xBF\xBF", std::u16string{0xDBFF, 0xDFFF}},  // U+10FFFF, the last code point
        {"\xEF\xBF\xBF", u"\uFFFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(Utf16, IllFormedUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\x80z", u"a\uFFFDz"},                      // stray continuation byte
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},              // sequence cut off at the end
        {"\xE2\x82" "A", u"\uFFFD\uFFFDA"},           // … and in the middle: the next character survives
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                // overlong "/"
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},      // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
}

TEST(Utf16, UnpairedSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D}), "\xEF\xBF\xBD");              // high at the end
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD83D, u'A'}), "\xEF\xBF\xBD" "A");    // high before a non-low
    EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD");  // reversed pair
}

}  // namespace
