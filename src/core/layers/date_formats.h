#pragma once
// The application-wide date and time formatting: colons as date and time separators, a long date of
// yyyy:mm:dd and a long time of hh:nn:ss, while the short date pattern stays the user's regional one.
// Patterns use the classic tokens: yyyy yy m mm d dd h hh n nn s ss, "/" for the date separator, ":" for the
// time separator, and text in single or double quotes as it stands.

#include <ctime>
#include <string>

namespace lumetra::layers {

struct DateFormats {
    char DateSeparator = ':';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "yyyy/mm/dd";
    std::string LongDateFormat = "yyyy':'mm':'dd";
    std::string LongTimeFormat = "hh':'nn':'ss";

    // The formats every part of the program uses, with the short date pattern of the user's region.
    static DateFormats Application();
};

// The short date pattern of the user's region (LC_TIME), converted to the tokens above.
std::string RegionalShortDatePattern();

// Converts a strftime date pattern ("%d.%m.%Y") to the tokens above ("dd/mm/yyyy").
std::string ShortDatePatternFromStrftime(const std::string& strftime_pattern);

// Formats t by a pattern of the tokens above.
std::string FormatDateTime(const std::string& pattern, const std::tm& t, const DateFormats& formats);

// The short date, a space and the long time; the time is left out when it is exactly midnight.
std::string DateTimeToStr(const std::tm& t, const DateFormats& formats);

}  // namespace lumetra::layers
