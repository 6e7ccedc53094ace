/*
 * Checks how placeholders in text lines are expanded and how dates are formatted for them. Fixed
 * helpers supply a std::tm built from calendar fields, a year-first short date format and a photo
 * record with known name, size, date and EXIF values. Where the current time matters, a clock
 * lambda is passed so the output can be predicted. Expansion is checked per placeholder, for
 * repeats, for values that themselves contain placeholder text, for a missing photo and for line
 * breaks inside values.
 */
#include <gtest/gtest.h>

#include "core/layers/date_formats.h"
#include "core/layers/placeholders.h"

namespace lumetra::layers {
namespace {

// std::tm counts years from 1900 and months from 0, so At(2014, 6, 1, …) stores tm_year 114 and
// tm_mon 5.
std::tm At(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return t;
}

DateFormats YearFirst() {
    DateFormats f;
    f.ShortDateFormat = "yyyy/mm/dd";
    return f;
}

// date_text and the original EXIF time use different separators, so the photo-time and
// original-time placeholders can be told apart in the results.
PhotoFacts Photo() {
    PhotoFacts p;
    p.name = "IMG_0001.JPG";
    p.size_text = "1600 x 1200";
    p.date_text = "2014-06-01 10:00:00";
    p.exif.exif_model = "X100";
    p.exif.exif_Original_DateTime = "2014:06:01 10:00:00";
    p.exif.exif_make = "Fuji";
    p.exif.exif_copyright = "(c) Ann";
    p.exif.exif_software = "fw 2.0";
    p.exif.exif_artist = "Ann";
    return p;
}

TEST(Placeholders, EachPlaceholderTakesItsValue) {
    const PhotoFacts p = Photo();
    const DateFormats f = YearFirst();
    // The injected clock fixes the system time. With the yyyy/mm/dd short format it prints as
    // 2014:06:01 10:00:00, because slashes come out as colons.
    auto now = [] { return At(2014, 6, 1, 10, 0, 0); };
    const struct {
        std::string_view ph;
        std::string want;
    } cases[] = {
        {kPlaceholderName, "IMG_0001.JPG"},      {kPlaceholderSize, "1600 x 1200"},
        {kPlaceholderSystemTime, "2014:06:01 10:00:00"}, {kPlaceholderPhotoTime, "2014-06-01 10:00:00"},
        {kPlaceholderOriginalTime, "2014:06:01 10:00:00"}, {kPlaceholderMaker, "Fuji"},
        {kPlaceholderModel, "X100"},            {kPlaceholderCopyright, "(c) Ann"},
        {kPlaceholderSoftware, "fw 2.0"},       {kPlaceholderArtist, "Ann"},
    };
    // Wrapping each placeholder in angle brackets shows that the text around it is kept.
    for (const auto& c : cases) EXPECT_EQ(ExpandPlaceholders("<" + std::string(c.ph) + ">", &p, f, now), "<" + c.want + ">");
    // Neither the token without its first character nor a lowercase %name form is replaced; both
    // come back unchanged.
    EXPECT_EQ(ExpandPlaceholders(std::string(kPlaceholderName).substr(1) + " </%name*\\>", &p, f, now),
              std::string(kPlaceholderName).substr(1) + " </%name*\\>");
}

TEST(Placeholders, LineFromTheExampleAndRepeatedPlaceholders) {
    const PhotoFacts p = Photo();
    // The second line shows that every occurrence of a placeholder on one line is replaced, not
    // just the first.
    const auto lines = ExpandLines({"Shot </%MND*\\> at </%OTIME*\\>", "</%NAME*\\>/</%NAME*\\>"}, &p, YearFirst());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Shot X100 at 2014:06:01 10:00:00");
    EXPECT_EQ(lines[1], "IMG_0001.JPG/IMG_0001.JPG");
}

TEST(Placeholders, ValuesAreSearchedByLaterPlaceholdersOnly) {
    PhotoFacts p = Photo();
    p.exif.exif_artist = "</%A*\\>";
    p.exif.exif_make = "Maker </%CR*\\>";
    p.exif.exif_copyright = "C";
    p.name = "</%SIZE*\\> </%NAME*\\>";
    EXPECT_EQ(ExpandPlaceholders("</%A*\\>", &p, YearFirst()), "</%A*\\>");
    EXPECT_EQ(ExpandPlaceholders("</%MRE*\\>", &p, YearFirst()), "Maker C");
    EXPECT_EQ(ExpandPlaceholders("</%NAME*\\>", &p, YearFirst()), "1600 x 1200 </%NAME*\\>");
    // A later value is not searched by an earlier placeholder.
    p.exif.exif_software = "</%MRE*\\>";
    EXPECT_EQ(ExpandPlaceholders("</%SW*\\>", &p, YearFirst()), "</%MRE*\\>");
}

TEST(Placeholders, CurrentTimeIsTakenForEachOccurrence) {
    int calls = 0;
    // Each call to the clock bumps the seconds, so the two occurrences print 05 and 06, and calls
    // ends at 2.
    auto now = [&] { return At(2020, 1, 2, 3, 4, 5 + calls++); };
    EXPECT_EQ(ExpandPlaceholders("</%STIME*\\>|</%STIME*\\>", nullptr, YearFirst(), now),
              "2020:01:02 03:04:05|2020:01:02 03:04:06");
    EXPECT_EQ(calls, 2);
}

TEST(Placeholders, NoPhotoMeansEmptyValues) {
    // With a null photo, every photo-dependent placeholder expands to an empty string.
    EXPECT_EQ(ExpandPlaceholders("[</%NAME*\\>][</%A*\\>][</%PTIME*\\>]", nullptr, YearFirst()), "[][][]");
}

// "\r\n" counts as one break, and a lone "\r" or "\n" counts as one break each, so "\n\r" gives an
// empty line between. A trailing break adds no empty last line, but a blank line before it is
// kept, and empty text gives no lines.
TEST(Placeholders, LineBreaksSplitAndInsideValuesAddLines) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    PhotoFacts p = Photo();
    p.exif.exif_artist = "Ann\r\nBob";
    // A value containing CRLF splits into extra lines, and the empty second input line still comes
    // through.
    EXPECT_EQ(ExpandLines({"by </%A*\\>", ""}, &p, YearFirst()), (std::vector<std::string>{"by Ann", "Bob", ""}));
    EXPECT_EQ(ExpandLines({"no placeholders"}, &p, YearFirst()), (std::vector<std::string>{"no placeholders"}));
}

// Slashes in the short date print as colons. The time is appended unless it is exactly midnight,
// so one second past midnight shows it.
TEST(DateFormats, ShortDateWithColonsAndTimeUnlessMidnight) {
    DateFormats f;
    f.ShortDateFormat = "dd/mm/yyyy";
    EXPECT_EQ(DateTimeToStr(At(2014, 6, 1, 10, 0, 0), f), "01:06:2014 10:00:00");
    EXPECT_EQ(DateTimeToStr(At(2014, 6, 1, 0, 0, 0), f), "01:06:2014");
    EXPECT_EQ(DateTimeToStr(At(2014, 6, 1, 0, 0, 1), f), "01:06:2014 00:00:01");
    EXPECT_EQ(FormatDateTime(f.LongDateFormat, At(2014, 6, 1, 9, 8, 7), f), "2014:06:01");
    // Single-letter tokens print without leading zeros. The mm after h is read as minutes and
    // stays padded, giving 9:08.
    EXPECT_EQ(FormatDateTime("d/m/yy h:mm", At(2014, 6, 1, 9, 8, 7), f), "1:6:14 9:08");
}

// The %d, %m, %y and %Y fields become tokens, and the ".", "-" and "/" separators all become "/".
// A trailing separator is dropped, %Ey is treated as yy, and an empty pattern gives yyyy/mm/dd.
TEST(DateFormats, RegionalPatternsBecomeTokens) {
    const struct {
        const char* strftime;
        const char* tokens;
    } cases[] = {
        {"%m/%d/%y", "mm/dd/yy"},
        {"%d.%m.%Y", "dd/mm/yyyy"},
        {"%Y-%m-%d", "yyyy/mm/dd"},
        {"%d.%m.%Y.", "dd/mm/yyyy"},
        {"%Ey", "yy"},
        {"", "yyyy/mm/dd"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortDatePatternFromStrftime(c.strftime), c.tokens) << c.strftime;
    // Only a non-empty result is checked, so the test does not depend on the exact regional value.
    EXPECT_FALSE(RegionalShortDatePattern().empty());
}

}  // namespace
}  // namespace lumetra::layers
