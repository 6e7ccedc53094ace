/*
 * Turns the user's regional short-date strftime pattern into the classic token language and
 * formats std::tm values by such patterns. RegionalShortDatePattern reads D_FMT for LC_TIME and
 * hands it to ShortDatePatternFromStrftime, and Application stores the result as the short date
 * pattern. FormatDateTime walks a pattern run by run of equal letters. DateTimeToStr joins the
 * short date with the long time.
 */
#include "core/layers/date_formats.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <cstdio>

namespace lumetra::layers {

namespace {

// "%0*d" pads with zeros to at least `width` digits without cutting longer values: Padded(7, 2)
// gives "07", Padded(2024, 2) gives "2024".
std::string Padded(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Length of the run of character c (case-insensitive) starting at i.
size_t RunLength(const std::string& s, size_t i) {
    // The caller must pass i < s.size(); the result is then at least 1, since s[i] matches itself.
    // For "yyyy/mm" at 0 it is 4.
    const int c = std::tolower(static_cast<unsigned char>(s[i]));
    size_t n = 0;
    while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == c) ++n;
    return n;
}

}  // namespace

DateFormats DateFormats::Application() {
    DateFormats f;
    f.ShortDateFormat = RegionalShortDatePattern();
    return f;
}

std::string RegionalShortDatePattern() {
    std::string pattern = "%Y/%m/%d";
    // A locale object of our own: the process-wide locale stays untouched, and an unknown or unset LANG
    // falls back to the C locale's pattern.
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    if (loc) {
        const char* d = nl_langinfo_l(D_FMT, loc);
        // An empty or missing D_FMT keeps the "%Y/%m/%d" default.
        if (d && *d) pattern = d;
        freelocale(loc);
    }
    return ShortDatePatternFromStrftime(pattern);
}

std::string ShortDatePatternFromStrftime(const std::string& p) {
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        // A lone '%' at the end is not a letter, so it is copied as it stands by the last branch.
        if (c == '%' && i + 1 < p.size()) {
            char k = p[++i];
            // Modifiers such as %Ey or %-d change nothing we keep.
            while ((k == 'E' || k == 'O' || k == '-' || k == '_' || k == '0' || k == '^' || k == '#') &&
                   i + 1 < p.size())
                k = p[++i];
            // Example: "%d.%m.%Y" becomes dd, '/', mm, '/', yyyy, giving "dd/mm/yyyy". Month names
            // (%b, %B) turn into numeric "mm".
            switch (k) {
                case 'Y': case 'G': out += "yyyy"; break;
                case 'y': case 'g': out += "yy"; break;
                case 'm': case 'b': case 'B': case 'h': out += "mm"; break;
                case 'd': out += "dd"; break;
                case 'e': out += "d"; break;
                case 'F': out += "yyyy/mm/dd"; break;
                case 'D': out += "mm/dd/yy"; break;
                default: break;  // weekday names and the like have no place in a short date
            }
        } else if (c == '/' || c == '-' || c == '.') {
            out += '/';
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            out += '"';
            out += c;
            out += '"';
        } else {
            out += c;
        }
    }
    // Trailing separators ("%d.%m.%Y." in some regions) would dangle after the ":" conversion.
    while (!out.empty() && (out.back() == '/' || out.back() == ' ')) out.pop_back();
    // A pattern with nothing usable, such as "%A" alone, gives the default "yyyy/mm/dd".
    return out.empty() ? "yyyy/mm/dd" : out;
}

std::string FormatDateTime(const std::string& pattern, const std::tm& t, const DateFormats& formats) {
    std::string out;
    // "m" right after an hour token means minutes, as in classic date patterns.
    bool after_hour = false;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Quoted text is copied without the quotes. An unclosed quote takes the rest of the
        // pattern.
        if (c == '\'' || c == '"') {
            const size_t end = pattern.find(c, i + 1);
            const size_t stop = end == std::string::npos ? pattern.size() : end;
            out.append(pattern, i + 1, stop - i - 1);
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        if (c == '/') { out += formats.DateSeparator; ++i; continue; }
        if (c == ':') { out += formats.TimeSeparator; ++i; continue; }
        // The whole run of one letter is one token, so its length picks the form: "d" is unpadded
        // and "dd" is two digits.
        const size_t n = RunLength(pattern, i);
        switch (lc) {
            case 'y':
                // Two letters or fewer give the last two digits of the year; three or more give
                // four digits. For 2024, "yy" gives "24".
                out += n <= 2 ? Padded((t.tm_year + 1900) % 100, 2) : Padded(t.tm_year + 1900, 4);
                after_hour = false;
                break;
            case 'm':
                // In "hh:mm", the ':' branch continues without clearing after_hour, so "mm" prints
                // minutes. In "mm/dd" it prints the month.
                if (after_hour)
                    out += Padded(t.tm_min, n >= 2 ? 2 : 1);
                else
                    out += Padded(t.tm_mon + 1, n >= 2 ? 2 : 1);
                after_hour = false;
                break;
            case 'd': out += Padded(t.tm_mday, n >= 2 ? 2 : 1); after_hour = false; break;
            case 'h': out += Padded(t.tm_hour, n >= 2 ? 2 : 1); after_hour = true; break;
            case 'n': out += Padded(t.tm_min, n >= 2 ? 2 : 1); after_hour = false; break;
            case 's': out += Padded(t.tm_sec, n >= 2 ? 2 : 1); after_hour = false; break;
            // Any other run, such as spaces or digits, is copied unchanged.
            default: out.append(pattern, i, n); break;
        }
        i += n;
    }
    return out;
}

std::string DateTimeToStr(const std::tm& t, const DateFormats& formats) {
    std::string s = FormatDateTime(formats.ShortDateFormat, t, formats);
    // Any non-zero second counts, so 00:00:01 still adds the time.
    if (t.tm_hour != 0 || t.tm_min != 0 || t.tm_sec != 0) s += ' ' + FormatDateTime(formats.LongTimeFormat, t, formats);
    return s;
}

}  // namespace lumetra::layers
