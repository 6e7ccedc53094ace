/*
 * Turns the raw EXIF block stored in an ImageInfo into an ExifRecord, and works out the date text
 * shown for a photo. MakeExifRecord decodes the block with Exiv2 and reads each tag through
 * ExifFields. Texts pass through ToUtf8, numbers become doubles or 32-bit integers, and absent
 * tags give empty text or 0. The EXIF DateTime text then goes to PhotoDateText, which checks it
 * with ParseExifDateTime. It falls back to the file time from FileCreationTime or to the current
 * time, and formats the result with FormatDateText.
 */
#include "core/codecs/exif_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <exiv2/exiv2.hpp>

#include <cmath>
#include <cstdio>

#include "core/codecs/metadata_read.h"

namespace lumetra::codecs {
namespace {

bool ValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes the lead byte announces: 110xxxxx gives 1,
        // 1110xxxx gives 2 and 11110xxx gives 3. A stray continuation byte, or 0xF8 and above,
        // gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Rejects a sequence cut short by the end of the text. A lone 0xC3 as the last byte gives
        // i 0 and n 1, and 0 + 1 >= 1 fails it. For n 0 the added 1 means the test never fires.
        if (n < 0 || i + static_cast<size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) >> 6) != 2) return false;
        i += static_cast<size_t>(n) + 1;
    }
    return true;
}

// EXIF ASCII is often written in a Windows code page; text that is not UTF-8 is read as Latin-1.
std::string ToUtf8(std::string s) {
    while (!s.empty() && s.back() == '\0') s.pop_back();
    // Trailing NULs were stripped above. Text that is already valid UTF-8 is kept as it is, and
    // otherwise each byte is taken as one Latin-1 code point.
    if (ValidUtf8(s)) return s;
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Bytes 0x80–0xFF become two-byte sequences: 0xE9 gives 0xC3 0xA9.
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Keeps a reference to the ExifData, so an instance must not outlive `ed` in MakeExifRecord.
class ExifFields {
public:
    explicit ExifFields(const Exiv2::ExifData& d) : d_(d) {}
    const Exiv2::Exifdatum* find(const char* key) const {
        auto it = d_.findKey(Exiv2::ExifKey(key));
        // An entry that is present but holds no values counts as absent, so the accessors below
        // never read index 0 of an empty value.
        return it != d_.end() && it->count() > 0 ? &*it : nullptr;
    }
    std::string text(const char* key) const {
        const auto* e = find(key);
        return e ? ToUtf8(e->toString()) : std::string();
    }
    double number(const char* key) const {
        const auto* e = find(key);
        if (!e) return 0;
        // Rationals are divided in double precision: toFloat would round 71/10 to 7.0999999.
        double v = 0;
        if (e->typeId() == Exiv2::unsignedRational || e->typeId() == Exiv2::signedRational) {
            const Exiv2::Rational q = e->toRational(0);
            // A zero denominator gives 0 rather than infinity or NaN, and any other non-finite
            // result is turned into 0 on return.
            v = q.second != 0 ? static_cast<double>(q.first) / q.second : 0;
        } else {
            v = e->toFloat(0);
        }
        return std::isfinite(v) ? v : 0;
    }
    int32_t integer(const char* key) const {
        const auto* e = find(key);
        // Only the first value is read, so a multi-valued tag gives its first component.
        return e ? static_cast<int32_t>(e->toLong(0)) : 0;
    }

private:
    const Exiv2::ExifData& d_;
};

}  // namespace

std::optional<std::tm> ParseExifDateTime(std::string_view s) {
    // Only the first 19 characters are checked against "YYYY:MM:DD HH:MM:SS", and anything after
    // them is ignored.
    if (s.size() < 19) return std::nullopt;
    // Reads exactly n digits starting at `at`. Any non-digit, including a sign or a space, fails.
    auto num = [&](size_t at, size_t n, int& out) {
        out = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, se;
    if (!num(0, 4, y) || s[4] != ':' || !num(5, 2, mo) || s[7] != ':' || !num(8, 2, d) || s[10] != ' ' ||
        !num(11, 2, h) || s[13] != ':' || !num(14, 2, mi) || s[16] != ':' || !num(17, 2, se))
        return std::nullopt;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Year 0 fails here, and so does an all-zero date.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || se > 59) return std::nullopt;
    // Gregorian leap years give February 29 days: 2000 and 2024 qualify, 1900 does not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[mo - 1] + (mo == 2 && leap ? 1 : 0)) return std::nullopt;
    // Zero-initialised, so tm_wday, tm_yday and tm_isdst stay 0. Only the six parsed fields carry
    // meaning.
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = se;
    return t;
}

std::string FormatDateText(const std::tm& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buf;
}

std::optional<std::time_t> FileCreationTime(const std::filesystem::path& path) {
    struct statx sx {};
    // Birth time is asked for, but not every file system records it. The returned mask says which
    // fields were filled, so birth time wins and modification time is the next choice.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        if (sx.stx_mask & STATX_BTIME) return static_cast<std::time_t>(sx.stx_btime.tv_sec);
        if (sx.stx_mask & STATX_MTIME) return static_cast<std::time_t>(sx.stx_mtime.tv_sec);
    }
    // Plain stat is the fallback when statx itself fails.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mtime;
    return std::nullopt;
}

std::string PhotoDateText(std::string_view exif_datetime, const std::filesystem::path& path, std::time_t now) {
    std::tm local{};
    // An EXIF date keeps its own clock time unchanged, while `now` and file times are converted to
    // local time by localtime_r.
    if (!exif_datetime.empty()) {
        if (auto t = ParseExifDateTime(exif_datetime)) return FormatDateText(*t);
        localtime_r(&now, &local);
        return FormatDateText(local);
    }
    const std::time_t when = FileCreationTime(path).value_or(now);
    localtime_r(&when, &local);
    return FormatDateText(local);
}

ExifRecord MakeExifRecord(const ImageInfo& info, const std::filesystem::path& path) {
    ExifRecord r;
    r.EXIF_PixelXDimension = info.width;
    r.EXIF_PixelYDimension = info.height;
    std::string datetime;
    if (!info.metadata.exif.empty()) {
        // Exiv2 is set up before any parsing.
        InitExiv2();
        try {
            Exiv2::ExifData ed;
            Exiv2::ExifParser::decode(ed, info.metadata.exif.data(), static_cast<uint32_t>(info.metadata.exif.size()));
            if (!ed.empty()) {
                const ExifFields f(ed);
                // has_exif is set only when decoding yields at least one entry.
                r.has_exif = true;
                r.exif_make = f.text("Exif.Image.Make");
                r.exif_software = f.text("Exif.Image.Software");
                r.exif_copyright = f.text("Exif.Image.Copyright");
                r.exif_artist = f.text("Exif.Image.Artist");
                r.exif_model = f.text("Exif.Image.Model");
                r.exif_imagedesk = f.text("Exif.Image.ImageDescription");
                datetime = f.text("Exif.Image.DateTime");
                r.exif_Original_DateTime = f.text("Exif.Photo.DateTimeOriginal");
                r.exif_Created_DateTime = f.text("Exif.Photo.DateTimeDigitized");
                r.exif_shutterspeed = f.number("Exif.Photo.ShutterSpeedValue");
                r.exif_fnumber = f.number("Exif.Photo.FNumber");
                r.exif_flength = f.number("Exif.Photo.FocalLength");
                r.exif_exposuretime = f.number("Exif.Photo.ExposureTime");
                if (const auto* c = f.find("Exif.Photo.UserComment")) {
                    // When the value is a CommentValue, comment() gives the text without the
                    // charset prefix that UserComment carries. Other kinds of value fall back to
                    // toString.
                    const auto* cv = dynamic_cast<const Exiv2::CommentValue*>(&c->value());
                    r.exif_UserComments = ToUtf8(cv ? const_cast<Exiv2::CommentValue*>(cv)->comment() : c->toString());
                }
                r.exif_Orientation = f.integer("Exif.Image.Orientation");
                // Exposure and Fstops copy ExposureTime and FNumber rather than reading other
                // tags.
                r.exif_Exposure = r.exif_exposuretime;
                r.exif_Exposure_Program = f.integer("Exif.Photo.ExposureProgram");
                r.exif_Fstops = r.exif_fnumber;
                r.EXIF_Aperture = f.number("Exif.Photo.ApertureValue");
                r.EXIF_MaxAperture = f.number("Exif.Photo.MaxApertureValue");
                r.EXIF_Compressed_BPP = f.number("Exif.Photo.CompressedBitsPerPixel");
                r.EXIF_ISO_speed = f.integer("Exif.Photo.ISOSpeedRatings");
                r.EXIF_XResolution = f.number("Exif.Image.XResolution");
                r.EXIF_YResolution = f.number("Exif.Image.YResolution");
                r.EXIF_MeteringMode = f.integer("Exif.Photo.MeteringMode");
                r.EXIF_LightSource = f.integer("Exif.Photo.LightSource");
                r.EXIF_Flash = f.integer("Exif.Photo.Flash");
            }
        } catch (const std::exception&) {
            // A damaged EXIF block gives the fields read before the damage.
        }
    }
    // This runs even when the EXIF block is missing or damaged, so exif_datetime is always filled.
    r.exif_datetime = PhotoDateText(datetime, path, std::time(nullptr));
    return r;
}

}  // namespace lumetra::codecs
