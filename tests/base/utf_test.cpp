// UTF-8 ↔ UTF-16 at the edge of files that store text in 16-bit code units.

#include <gtest/gtest.h>

#include <string>

#include "core/base/error.h"
#include "core/base/utf.h"

namespace {

using lumetra::Utf16ToUtf8;
using lumetra::Utf8ToUtf16;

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

using lumetra::SplitCharacters;
using lumetra::Utf16Length;

TEST(Utf8, CountsUtf16UnitsAndSplitsCharacters) {
    EXPECT_EQ(Utf16Length("AB"), 2u);
    EXPECT_EQ(Utf16Length("A\xF0\x9F\x98\x80"), 3u);  // an emoji is a surrogate pair
    EXPECT_EQ(Utf16Length("\xC3\xA9"), 1u);
    EXPECT_EQ(Utf16Length(std::string("\xE2\x82", 2)), 2u);  // each stray byte one replacement character
    const auto chars = SplitCharacters("a\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[1], "\xC3\xA9");
    EXPECT_EQ(chars[2], "\xF0\x9F\x98\x80");
    EXPECT_EQ(SplitCharacters("\xC0\xAF")[0], "\xEF\xBF\xBD");  // overlong '/' is not a slash
}

TEST(Utf8, StrictConversionsRefuseWhatLenientOnesReplace) {
    EXPECT_THROW(lumetra::Utf8ToUtf16Strict("\xC0\xAF"), lumetra::Error);
    EXPECT_THROW(lumetra::Utf16ToUtf8Strict(std::u16string{0xD83D}), lumetra::Error);
    EXPECT_EQ(lumetra::Utf8ToUtf16Strict("a\xC3\xA9"), u"a\u00E9");
    EXPECT_EQ(lumetra::EightBitToUtf8("caf\xE9"), "caf\xC3\xA9");  // Latin-1 when not UTF-8
    EXPECT_EQ(lumetra::EightBitToUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
