/*
 * Expands placeholder tokens in text-layer lines. The lines are joined with CR LF into one string,
 * and each token is replaced, in a fixed sequence, by a photo fact or by the formatted current
 * time. The result is then split back into lines.
 */
#include "core/layers/placeholders.h"

#include <ctime>

namespace lumetra::layers {

namespace {

std::tm SystemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into this local struct rather than a shared static buffer, so concurrent
    // workers do not overwrite each other's result.
    localtime_r(&t, &local);
    return local;
}

template <typename ValueFn>
void ReplaceAll(std::string& s, std::string_view placeholder, ValueFn value) {
    size_t pos = 0;
    while ((pos = s.find(placeholder, pos)) != std::string::npos) {
        // The value is produced once per occurrence, so each current-time token reads the clock
        // afresh.
        const std::string v = value();
        s.replace(pos, placeholder.size(), v);
        // Continue after the value: it is not searched again for the same placeholder.
        pos += v.size();
    }
}

}  // namespace

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) {
        s += l;
        // The last line also gets a terminator; SplitLines drops it without adding a line, so
        // lines without breaks round-trip unchanged.
        s += "\r\n";
    }
    return s;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // CR LF is one break, and a lone CR or LF is each one: "a\r\r\nb" gives "a", "" and "b".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string ExpandPlaceholders(std::string s, const PhotoFacts* facts, const DateFormats& formats,
                               const std::function<std::tm()>& now) {
    // A missing photo maps to this default, so f is always a valid reference.
    static const PhotoFacts kNoPhoto{};
    const PhotoFacts& f = facts ? *facts : kNoPhoto;
    auto fixed = [](const std::string& v) { return [&v] { return v; }; };
    ReplaceAll(s, kPlaceholderName, fixed(f.name));
    ReplaceAll(s, kPlaceholderSize, fixed(f.size_text));
    ReplaceAll(s, kPlaceholderSystemTime, [&] { return DateTimeToStr(now ? now() : SystemNow(), formats); });
    ReplaceAll(s, kPlaceholderPhotoTime, fixed(f.date_text));
    ReplaceAll(s, kPlaceholderOriginalTime, fixed(f.exif.exif_Original_DateTime));
    ReplaceAll(s, kPlaceholderMaker, fixed(f.exif.exif_make));
    ReplaceAll(s, kPlaceholderModel, fixed(f.exif.exif_model));
    ReplaceAll(s, kPlaceholderCopyright, fixed(f.exif.exif_copyright));
    ReplaceAll(s, kPlaceholderSoftware, fixed(f.exif.exif_software));
    ReplaceAll(s, kPlaceholderArtist, fixed(f.exif.exif_artist));
    return s;
}

std::vector<std::string> ExpandLines(const std::vector<std::string>& lines, const PhotoFacts* facts,
                                     const DateFormats& formats, const std::function<std::tm()>& now) {
    // Expansion runs on the joined text, so a value containing CR or LF yields extra lines.
    return SplitLines(ExpandPlaceholders(JoinLines(lines), facts, formats, now));
}

}  // namespace lumetra::layers
