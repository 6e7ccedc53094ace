/*
 * Decides whether a newer version exists. CheckNew fetches the update file with HttpGet, turns the
 * body into UTF-8 and hands it to InterpretUpdateText. That function compares the first line with
 * the program's version through ParseVersionNumber and cuts out the release notes. Numbers are
 * read with the decimal separator RegionalDecimalSeparator takes from the environment's locale.
 * Network and text failures become outcomes instead of exceptions, and message is only set when
 * Auto is false.
 */
#include "core/platform/update_check.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <exception>

#include "core/base/utf.h"

namespace lumetra::platform {

char RegionalDecimalSeparator() {
    // An empty locale name takes the numeric format from the environment; if the locale cannot be
    // built, the separator is '.'.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // Only a one-byte radix is used; an empty or multibyte one falls back to '.'. The char is
    // copied before freelocale because the returned string belongs to loc.
    const char sep = (radix && radix[0] && !radix[1]) ? radix[0] : '.';
    freelocale(loc);
    return sep;
}

std::optional<double> ParseVersionNumber(std::string_view text, char decimal_separator) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Rebuilds the number in the C form from_chars accepts: '-' is kept, '+' is dropped and the
    // regional separator becomes '.'. With ',' as the separator, " 7,7 " becomes "7.7".
    std::string normal;
    size_t i = 0;
    auto digits = [&] {
        size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') normal += text[i++], ++n;
        return n;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') normal += '-';
        ++i;
    }
    size_t mantissa = digits();
    if (i < text.size() && text[i] == decimal_separator) {
        normal += '.';
        ++i;
        mantissa += digits();
    }
    // At least one digit is required before or after the separator, so "," or "-" alone is
    // rejected while ",5" reads as 0.5.
    if (mantissa == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) normal += text[i++];
        // An exponent needs digits, so "1e" and "1e+" are rejected.
        if (digits() == 0) return std::nullopt;
    }
    // Any leftover character, such as '.' in "7.7" when the separator is ',', makes the whole
    // number invalid.
    if (i != text.size()) return std::nullopt;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), v);
    // from_chars reports an out-of-range value such as "1e999" as an error, which also gives
    // nullopt.
    if (ec != std::errc() || ptr != normal.data() + normal.size()) return std::nullopt;
    return v;
}

UpdateCheckResult InterpretUpdateText(std::string_view text, bool Auto, std::string_view program_version,
                                      char decimal_separator) {
    UpdateCheckResult r;
    const size_t lf = text.find('\n');
    // Without a line feed there is no version line, and the server's number reads as 0.
    const std::string_view version_line = lf == std::string_view::npos ? std::string_view() : text.substr(0, lf);
    const double server = ParseVersionNumber(version_line, decimal_separator).value_or(0.0);
    const double ours = ParseVersionNumber(program_version, decimal_separator).value_or(0.0);
    // An unreadable number counts as 0 on either side. So an unreadable server number never
    // announces an update, and equal numbers count as up to date.
    if (!(server > ours)) {
        r.outcome = UpdateOutcome::kUpToDate;
        if (!Auto) r.message = std::string(kMsgUpToDate);
        return r;
    }
    // With no line feed there is no version line to remove, and the whole text is searched.
    const std::string_view rest = lf == std::string_view::npos ? text : text.substr(lf + 1);
    const size_t download = rest.find("<download>");
    if (download == std::string_view::npos) {
        r.outcome = UpdateOutcome::kNoDownloadMarker;
        return r;
    }
    const std::string_view before = rest.substr(0, download);
    const size_t link = before.find("<link>");
    // The notes are the text after the version line up to "<link>", or up to "<download>" when
    // there is no link marker.
    r.notes = std::string(before.substr(0, link == std::string_view::npos ? download : link));
    // The last character before the download marker (normally the line break that ends the link line).
    if (download > 0) r.notes += before.back();
    r.outcome = UpdateOutcome::kNewVersion;
    return r;
}

UpdateCheckResult CheckNew(bool Auto, const UpdateCheckOptions& options) {
    HttpResponse response;
    try {
        HttpOptions http = options.http;
        // Content-Length is required whatever options the caller passed.
        http.require_content_length = true;
        response = HttpGet(options.address, http);
    } catch (const std::exception&) {
        UpdateCheckResult r;
        r.outcome = UpdateOutcome::kNoConnection;
        if (!Auto) r.message = std::string(kMsgNoNetwork);
        return r;
    }
    // Errors from the conversion or the interpretation become kUnreadable instead of escaping.
    try {
        return InterpretUpdateText(EightBitToUtf8(response.body), Auto, options.program_version,
                                   options.decimal_separator);
    } catch (const std::exception&) {
        UpdateCheckResult r;
        r.outcome = UpdateOutcome::kUnreadable;
        if (!Auto) r.message = std::string(kMsgServerUnavailable);
        return r;
    }
}

}  // namespace lumetra::platform
