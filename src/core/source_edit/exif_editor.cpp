/*
 * Reads a photo's file facts and a fixed set of EXIF tags into the editor's name/value grid, and
 * writes edited cells back into a JPEG. ReadParameters fills a header row and nine file rows from
 * statx and a picture probe; when the photo has EXIF data, it adds one row per kFields entry,
 * formatted by ValueOf, with its shown value kept as the read value. WriteParameters converts each
 * changed editable cell with Convert and applies the changes. It then mirrors them into existing
 * XMP through SyncXmp and reads the rewritten bytes back in CheckWritten before the file is
 * replaced. Numbers are formatted and parsed with the caller's NumberFormat separators throughout.
 */
#include "core/source_edit/exif_editor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/codecs/exif_entries.h"
#include "core/codecs/probe.h"
#include "core/base/error.h"
#include "core/base/utf.h"
#include "core/imaging/rounding.h"
#include "core/source_edit/exif_meanings_internal.h"
#include "core/source_edit/exiv2_support_internal.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/source_file_internal.h"

namespace lumetra::source_edit {

namespace fs = std::filesystem;

namespace {

// ValueOf switches on this to show a tag and Convert to write one. Convert handles Text, Integer,
// Number, Version, Comment and Xp; the other kinds appear only in read-only rows.
enum class Kind {
    Text,         // ASCII tag
    Integer,      // SHORT, LONG or a one-byte UNDEFINED
    Number,       // (signed) rational
    Exposure,     // rational shown as a fraction of a second
    Version,      // four UNDEFINED characters
    Comment,      // UserComment with its character-set prefix
    Xp,           // Windows XP tag: UTF-16LE in a BYTE array
    GpsVersion,   // four BYTEs
    GpsAltitude,  // rational, below sea level when the reference is 1
    GpsLatitude,  // three rationals and a reference letter
    GpsLongitude,
};

// cell is the grid label and key the Exiv2 key. A label ending in a star goes with editable false,
// and FieldName strips the star for messages and lookups.
struct Field {
    const char* cell;
    const char* key;
    Kind kind;
    bool editable;
};

// Rows 10 to 61, in grid order.
constexpr Field kFields[] = {
    {"ImageDescription", "Exif.Image.ImageDescription", Kind::Text, true},
    {"Make", "Exif.Image.Make", Kind::Text, true},
    {"Model", "Exif.Image.Model", Kind::Text, true},
    {"Orientation", "Exif.Image.Orientation", Kind::Integer, true},
    {"XResolution", "Exif.Image.XResolution", Kind::Number, true},
    {"YResolution", "Exif.Image.YResolution", Kind::Number, true},
    {"Software", "Exif.Image.Software", Kind::Text, true},
    {"DateTime", "Exif.Image.DateTime", Kind::Text, true},
    {"Copyright", "Exif.Image.Copyright", Kind::Text, true},
    {"ExposureTime   *", "Exif.Photo.ExposureTime", Kind::Exposure, false},
    {"FNumber", "Exif.Photo.FNumber", Kind::Number, true},
    {"ExposureProgram", "Exif.Photo.ExposureProgram", Kind::Integer, true},
    {"ExifVersion", "Exif.Photo.ExifVersion", Kind::Version, true},
    {"DateTimeOriginal", "Exif.Photo.DateTimeOriginal", Kind::Text, true},
    {"DateTimeDigitized", "Exif.Photo.DateTimeDigitized", Kind::Text, true},
    {"CompressedBitsPerPixel   *", "Exif.Photo.CompressedBitsPerPixel", Kind::Number, false},
    {"ShutterSpeedValue   *", "Exif.Photo.ShutterSpeedValue", Kind::Number, false},
    {"ApertureValue   *", "Exif.Photo.ApertureValue", Kind::Number, false},
    {"BrightnessValue   *", "Exif.Photo.BrightnessValue", Kind::Number, false},
    {"ExposureBiasValue   *", "Exif.Photo.ExposureBiasValue", Kind::Number, false},
    {"MaxApertureValue   *", "Exif.Photo.MaxApertureValue", Kind::Number, false},
    {"SubjectDistance   *", "Exif.Photo.SubjectDistance", Kind::Number, false},
    {"MeteringMode   *", "Exif.Photo.MeteringMode", Kind::Integer, false},
    {"LightSource   *", "Exif.Photo.LightSource", Kind::Integer, false},
    {"Flash   *", "Exif.Photo.Flash", Kind::Integer, false},
    {"FocalLength   *", "Exif.Photo.FocalLength", Kind::Number, false},
    {"SubsecTime   *", "Exif.Photo.SubSecTime", Kind::Text, false},
    {"SubsecTimeOriginal   *", "Exif.Photo.SubSecTimeOriginal", Kind::Text, false},
    {"SubsecTimeDigitized   *", "Exif.Photo.SubSecTimeDigitized", Kind::Text, false},
    {"FlashPixVersion   *", "Exif.Photo.FlashpixVersion", Kind::Version, false},
    {"ColorSpace   *", "Exif.Photo.ColorSpace", Kind::Integer, false},
    {"ExifImageWidth", "Exif.Photo.PixelXDimension", Kind::Integer, true},
    {"ExifImageHeight", "Exif.Photo.PixelYDimension", Kind::Integer, true},
    {"RelatedSoundFile", "Exif.Photo.RelatedSoundFile", Kind::Text, true},
    {"FocalPlaneXResolution   *", "Exif.Photo.FocalPlaneXResolution", Kind::Number, false},
    {"FocalPlaneYResolution   *", "Exif.Photo.FocalPlaneYResolution", Kind::Number, false},
    {"FocalPlaneResolutionUnit   *", "Exif.Photo.FocalPlaneResolutionUnit", Kind::Integer, false},
    {"ExposureIndex   *", "Exif.Photo.ExposureIndex", Kind::Number, false},
    {"SensingMethod   *", "Exif.Photo.SensingMethod", Kind::Integer, false},
    {"FileSource   *", "Exif.Photo.FileSource", Kind::Integer, false},
    {"SceneType   *", "Exif.Photo.SceneType", Kind::Integer, false},
    {"UserComment", "Exif.Photo.UserComment", Kind::Comment, true},
    {"XP Title", "Exif.Image.XPTitle", Kind::Xp, true},
    {"XP Comment", "Exif.Image.XPComment", Kind::Xp, true},
    {"XP Author", "Exif.Image.XPAuthor", Kind::Xp, true},
    {"XP Keywords", "Exif.Image.XPKeywords", Kind::Xp, true},
    {"XP Subject   *", "Exif.Image.XPSubject", Kind::Xp, false},
    {"GPS Version ID   *", "Exif.GPSInfo.GPSVersionID", Kind::GpsVersion, false},
    {"GPS Datestamp   *", "Exif.GPSInfo.GPSDateStamp", Kind::Text, false},
    {"GPS Altitude   *", "Exif.GPSInfo.GPSAltitude", Kind::GpsAltitude, false},
    {"GPS Latitude   *", "Exif.GPSInfo.GPSLatitude", Kind::GpsLatitude, false},
    {"GPS Longitude   *", "Exif.GPSInfo.GPSLongitude", Kind::GpsLongitude, false},
};
// Ties the table to the grid layout: the field rows fill exactly the rows between the rows without
// EXIF and the full grid.
static_assert(std::size(kFields) == kRowsWithExif - kRowsWithoutExif);

// The nine file rows, in the same order as file_values in ReadParameters.
constexpr const char* kFileRows[] = {
    "Resolution   *", "Bit depth   *", "Frames   *", "Format   *", "DPI (Pixels / Inch)    *",
    "Created   *",    "Modified   *",  "Accessed   *", "Size   *",
};

// Used when a file stores no resolution: the screen resolution pictures are assumed to have.
constexpr double kDefaultDpi = 96;

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Every typed cell is trimmed, so surrounding spaces do not fail a number parse and a cell of only
// spaces counts as cleared.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// ---- text encodings -------------------------------------------------------------------------------------


// Old cameras write Latin-1 into ASCII tags; shown as such rather than as broken UTF-8.
std::string TextFromTag(std::string_view raw) {
    // Cut at the first NUL, so a terminator and anything after it never reach the grid.
    raw = raw.substr(0, raw.find('\0'));
    return EightBitToUtf8(raw);
}

// Decodes UTF-16 in either byte order up to the first zero unit; an odd trailing byte is ignored
// because a unit needs k + 1 < bytes. The qualified call below reaches the library's u16string
// overload, not this one.
std::string Utf16ToUtf8(const uint8_t* p, std::size_t bytes, bool big_endian) {
    std::u16string units;
    for (std::size_t k = 0; k + 1 < bytes; k += 2) {
        const auto u = static_cast<char16_t>(big_endian ? (p[k] << 8) | p[k + 1] : (p[k + 1] << 8) | p[k]);
        if (u == 0) break;
        units += u;
    }
    return lumetra::Utf16ToUtf8(units);
}

// Code points above U+FFFF become a surrogate pair: U+1F600 becomes 0xD83D 0xDE00. row only names
// the cell in the error.
std::vector<uint16_t> Utf8ToUtf16(std::string_view s, const std::string& row) {
    std::vector<uint16_t> out;
    char32_t cp;
    for (std::size_t i = 0; i < s.size();) {
        if (!NextUtf8(s, i, cp)) throw Error("\"" + row + "\" holds text that is not valid UTF-8.");
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
    }
    return out;
}

// ---- reading values -------------------------------------------------------------------------------------

std::vector<uint8_t> RawBytes(const Exiv2::Exifdatum& d, Exiv2::ByteOrder order) {
    // The byte size is clamped at zero, and copy runs only on a non-empty buffer; the bytes come
    // in the requested byte order.
    std::vector<uint8_t> buf(static_cast<std::size_t>(std::max<long>(d.size(), 0)));
    if (!buf.empty()) d.copy(buf.data(), order);
    return buf;
}

// The n-th component as a double: rationals are divided out, and other types go through toLong. A
// missing component, a zero denominator or a non-finite result gives nullopt, so callers show a
// blank or a zero instead of dividing by zero.
std::optional<double> NumberAt(const Exiv2::Exifdatum& d, long n) {
    if (n >= d.count()) return std::nullopt;
    double v;
    if (d.typeId() == Exiv2::unsignedRational) {
        const auto& r = static_cast<const Exiv2::URationalValue&>(d.value()).value_[static_cast<std::size_t>(n)];
        if (r.second == 0) return std::nullopt;
        v = static_cast<double>(r.first) / r.second;
    } else if (d.typeId() == Exiv2::signedRational) {
        const auto& r = static_cast<const Exiv2::RationalValue&>(d.value()).value_[static_cast<std::size_t>(n)];
        if (r.second == 0) return std::nullopt;
        v = static_cast<double>(r.first) / r.second;
    } else {
        v = static_cast<double>(d.toLong(n));
    }
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// Only the first component is shown; a tag without components gives an empty cell.
std::string IntegerText(const Exiv2::Exifdatum& d) {
    if (d.count() < 1) return {};
    return std::to_string(d.toLong(0));
}

// Degrees, minutes and seconds, each with two decimals, then the reference, e.g. 48.00°51.00'
// 29.60'' N. A missing component counts as 0, and a missing reference leaves only the trailing
// space.
std::string GpsCoordinate(const Exiv2::ExifData& exif, const char* key, const char* ref_key,
                          const NumberFormat& f) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return {};
    std::string ref;
    auto r = exif.findKey(Exiv2::ExifKey(ref_key));
    if (r != exif.end()) ref = TextFromTag(r->toString());
    return FormatFixed2(NumberAt(*it, 0).value_or(0), f) + "\u00B0" + FormatFixed2(NumberAt(*it, 1).value_or(0), f) +
           "' " + FormatFixed2(NumberAt(*it, 2).value_or(0), f) + "'' " + ref;
}

// Coordinates need a second tag, so they are handled before the key lookup; any other missing tag
// gives an empty cell.
std::string ValueOf(const Field& field, const Exiv2::ExifData& exif, Exiv2::ByteOrder order, const NumberFormat& f) {
    if (field.kind == Kind::GpsLatitude)
        return GpsCoordinate(exif, field.key, "Exif.GPSInfo.GPSLatitudeRef", f);
    if (field.kind == Kind::GpsLongitude)
        return GpsCoordinate(exif, field.key, "Exif.GPSInfo.GPSLongitudeRef", f);
    auto it = exif.findKey(Exiv2::ExifKey(field.key));
    if (it == exif.end()) return {};
    switch (field.kind) {
        case Kind::Text: return TextFromTag(it->toString());
        case Kind::Integer: return IntegerText(*it);
        case Kind::Number: {
            auto v = NumberAt(*it, 0);
            return v ? FormatNumber(*v, f) : std::string();
        }
        case Kind::Exposure: {
            auto v = NumberAt(*it, 0);
            return v ? ExposureFraction(*v) : std::string();
        }
        case Kind::Version: {
            // The four undefined bytes are shown as they stand, as text.
            const std::vector<uint8_t> raw = RawBytes(*it, order);
            return TextFromTag(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
        }
        case Kind::Comment: {
            const std::vector<uint8_t> raw = RawBytes(*it, order);
            // Fewer than eight bytes cannot even hold the character-code prefix.
            if (raw.size() < 8) return {};
            const std::string_view code(reinterpret_cast<const char*>(raw.data()), 8);
            const uint8_t* text = raw.data() + 8;
            const std::size_t n = raw.size() - 8;
            std::string out;
            // A UNICODE comment is UTF-16: a byte-order mark, when present, overrides the block's
            // byte order and is skipped. Any other code, blank ones included, is shown as 8-bit
            // text.
            if (code == std::string_view("UNICODE\0", 8)) {
                bool big = order == Exiv2::bigEndian;
                std::size_t skip = 0;
                if (n >= 2 && text[0] == 0xFE && text[1] == 0xFF) big = true, skip = 2;
                else if (n >= 2 && text[0] == 0xFF && text[1] == 0xFE) big = false, skip = 2;
                out = Utf16ToUtf8(text + skip, n - skip, big);
            } else {
                out = TextFromTag(std::string_view(reinterpret_cast<const char*>(text), n));
            }
            // Cameras pad the comment with spaces to a fixed length.
            while (!out.empty() && out.back() == ' ') out.pop_back();
            return out;
        }
        case Kind::Xp: {
            const std::vector<uint8_t> raw = RawBytes(*it, order);
            // XP tags are always read little-endian, whatever the block's byte order.
            return Utf16ToUtf8(raw.data(), raw.size(), false);
        }
        case Kind::GpsVersion: {
            std::string out;
            // Joined with dots: the bytes 2 2 0 0 show as 2.2.0.0.
            for (long k = 0; k < it->count(); ++k) out += (k ? "." : "") + std::to_string(it->toLong(k));
            return out;
        }
        case Kind::GpsAltitude: {
            auto v = NumberAt(*it, 0);
            if (!v) return {};
            auto ref = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"));
            // A missing reference, or any value other than 1, keeps the altitude positive.
            if (ref != exif.end() && ref->count() > 0 && ref->toLong(0) == 1) *v = -*v;
            return FormatNumber(*v, f);
        }
        default: return {};
    }
}

// ---- file information -----------------------------------------------------------------------------------

struct FileTimes {
    int64_t created = 0, modified = 0, accessed = 0;
    uint64_t size = 0;
};

// Throws with the system's error text when the file cannot be examined; only whole seconds are
// kept.
FileTimes TimesOf(const fs::path& path) {
    struct statx sx{};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        throw Error("Cannot read \"" + path.string() + "\": " + std::generic_category().message(errno) + ".");
    FileTimes t;
    t.modified = sx.stx_mtime.tv_sec;
    t.accessed = sx.stx_atime.tv_sec;
    // File systems without a birth time: the last modification is the oldest time known.
    t.created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    t.size = sx.stx_size;
    return t;
}

// Display names for the MIME types Exiv2 reports; an unknown type is shown as the MIME string
// itself.
std::string FormatName(const std::string& mime) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"image/jpeg", "JPEG Bitmap"},         {"image/png", "Portable Network Graphics"},
        {"image/gif", "CompuServe Bitmap"},    {"image/tiff", "TIFF Bitmap"},
        {"image/x-ms-bmp", "Windows Bitmap"},  {"image/bmp", "Windows Bitmap"},
        {"image/targa", "Targa Bitmap"},       {"image/x-targa", "Targa Bitmap"},
        {"image/webp", "WebP"},                {"image/jp2", "JPEG 2000"},
        {"image/x-photoshop", "Photoshop"},
    };
    for (const auto& [m, name] : kNames)
        if (mime == m) return name;
    return mime;
}

// Resolution per inch from XResolution and ResolutionUnit. A missing unit counts as 2 (inches),
// unit 3 (centimetres) is multiplied by 2.54, and any other unit gives 0, so the caller falls back
// to kDefaultDpi. Example: 118 per centimetre gives 299.72.
double DpiFromExif(const Exiv2::ExifData& exif) {
    auto x = exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"));
    if (x == exif.end()) return 0;
    const double v = NumberAt(*x, 0).value_or(0);
    auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    const long u = unit != exif.end() && unit->count() > 0 ? unit->toLong(0) : 2;
    if (u == 3) return v * 2.54;
    if (u == 2) return v;
    return 0;
}

// The XMP properties that mirror one EXIF tag (Xmp.tiff.Model for Exif.Image.Model, and so on), as Exiv2's
// own EXIF-to-XMP mapping gives them, with the value the tag converts to.
Exiv2::XmpData XmpCounterpart(const Exiv2::ExifData& exif, const std::string& key) {
    // Only the tags with this key are copied into their own block, so copyExifToXmp maps just
    // those and the result holds this tag's XMP properties alone.
    Exiv2::ExifData one;
    for (const Exiv2::Exifdatum& d : exif)
        if (d.key() == key) one.add(d);
    Exiv2::XmpData xmp;
    if (!one.empty()) Exiv2::copyExifToXmp(one, xmp);
    return xmp;
}

// Keeps the photo's XMP in step with the edited EXIF tags, for the properties both hold: a property the
// XMP already has takes the tag's new value, or goes when the tag is removed. No XMP is added where the
// photo has none: only what already says the same thing twice is kept the same.
void SyncXmp(const Exiv2::ExifData& before, const Exiv2::ExifData& after, const std::vector<std::string>& keys,
             Exiv2::XmpData& xmp) {
    if (xmp.empty()) return;
    for (const std::string& key : keys) {
        const Exiv2::XmpData old_props = XmpCounterpart(before, key);
        const Exiv2::XmpData new_props = XmpCounterpart(after, key);
        // Properties from both the old and the new mapping are visited, so one the new value no
        // longer maps to is still removed. Duplicates are dropped so each property is handled
        // once.
        std::vector<std::string> props;
        for (const Exiv2::Xmpdatum& d : old_props) props.push_back(d.key());
        for (const Exiv2::Xmpdatum& d : new_props) props.push_back(d.key());
        std::sort(props.begin(), props.end());
        props.erase(std::unique(props.begin(), props.end()), props.end());
        for (const std::string& prop : props) {
            // A language alternative or an array is stored as several data under one key.
            bool had = false;
            for (auto it = xmp.begin(); it != xmp.end();) {
                if (it->key() == prop) {
                    it = xmp.erase(it);
                    had = true;
                } else {
                    ++it;
                }
            }
            // A property the photo did not have is skipped; one it had is refilled from the new
            // mapping, or stays removed when the tag was cleared.
            if (!had) continue;
            for (const Exiv2::Xmpdatum& d : new_props)
                if (d.key() == prop) xmp.add(d);
        }
    }
}

}  // namespace

// ---- formatting -----------------------------------------------------------------------------------------

std::string ExposureFraction(double seconds) {
    // Divides microseconds over 10^6 by the factors 10 down to 2 until none divides both: 0.5 s
    // gives 500000/1000000, which reduces to 1/2 sec. Fractions of a microsecond are truncated.
    int64_t den = 1000000;
    int64_t num = Trunc(1e6 * seconds);
    for (bool changed = true; changed;) {
        changed = false;
        for (int64_t d = 10; d >= 2; --d) {
            if (num % d == 0 && den % d == 0) {
                num /= d;
                den /= d;
                changed = true;
            }
        }
    }
    return std::to_string(num) + "/" + std::to_string(den) + " sec";
}

// The shortest text that reads back as the same double, with '.' replaced by the caller's
// separator: 2.8 gives "2,8" with a comma. A failed conversion gives an empty string.
std::string FormatNumber(double value, const NumberFormat& f) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, ec == std::errc() ? end : buf);
    for (char& c : s)
        if (c == '.') c = f.decimal_separator;
    return s;
}

// Rounds to hundredths first and negates in unsigned arithmetic, so the sign survives for values
// between -1 and 0: -0.05 gives "-0.05", and 2.999 gives "3.00".
std::string FormatFixed2(double value, const NumberFormat& f) {
    const int64_t hundredths = Round(value * 100.0);
    const uint64_t mag = hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
    std::string frac = std::to_string(mag % 100);
    if (frac.size() < 2) frac.insert(0, "0");
    return (hundredths < 0 ? "-" : "") + std::to_string(mag / 100) + f.decimal_separator + frac;
}

std::string FormatKilobytes(uint64_t bytes, const NumberFormat& f) {
    // Kilobytes of 1024 bytes, rounded to hundredths, with thousands grouped from the right:
    // 1536000 bytes give 1,500.00 KB with ',' and '.'.
    const uint64_t hundredths = static_cast<uint64_t>(Round(static_cast<double>(bytes) * 100.0 / 1024.0));
    std::string whole = std::to_string(hundredths / 100);
    for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<std::size_t>(i), f.thousands_separator);
    std::string frac = std::to_string(hundredths % 100);
    if (frac.size() < 2) frac.insert(0, "0");
    return whole + f.decimal_separator + frac + " KB";
}

// Local time as YYYY-MM-DD HH:MM:SS; a time localtime_r cannot convert gives an empty cell.
std::string FormatLocalTime(int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return {};
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// After trimming, accepts only an optional leading sign, digits and at most one decimal separator,
// which is rewritten to '.' for from_chars. With ',' as separator, "+2,8" gives 2.8, while "-",
// "1,2,3" and "1e3" give nullopt.
std::optional<double> ParseDecimal(std::string_view text, const NumberFormat& f) {
    text = Trim(text);
    std::string normal;
    bool digits = false, separator = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c == '-' || c == '+') && i == 0) normal += c;
        else if (std::isdigit(static_cast<unsigned char>(c))) normal += c, digits = true;
        else if (c == f.decimal_separator && !separator) normal += '.', separator = true;
        else return std::nullopt;
    }
    if (!digits) return std::nullopt;
    // from_chars does not accept a leading '+', so it is dropped here.
    if (normal[0] == '+') normal.erase(0, 1);
    double v = 0;
    auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), v);
    if (ec != std::errc() || end != normal.data() + normal.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// ---- the grid -------------------------------------------------------------------------------------------

std::string FieldName(std::string_view cell) {
    // "ExposureTime   *" becomes "ExposureTime": the outer spaces, then the star, then the spaces
    // before it are removed.
    cell = Trim(cell);
    if (!cell.empty() && cell.back() == '*') cell.remove_suffix(1);
    return std::string(Trim(cell));
}

// A case-insensitive match on the label without its star; index 0, the header row, is skipped.
ExifRow* ExifParameters::find(std::string_view field) {
    const std::string wanted = Lower(Trim(field));
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (Lower(FieldName(rows[i].name)) == wanted) return &rows[i];
    return nullptr;
}

// Reuses the non-const search, which only reads the rows.
const ExifRow* ExifParameters::find(std::string_view field) const {
    return const_cast<ExifParameters*>(this)->find(field);
}

ExifParameters ReadParameters(const fs::path& path, const NumberFormat& f, const codecs::ImageInfo* given) {
    const std::vector<uint8_t> bytes = ReadSourceFile(path);
    const FileTimes times = TimesOf(path);

    // What the picture is: the caller's probe, our JPEG header reader, or what Exiv2 knows of the format.
    struct {
        bool known = false;
        int width = 0, height = 0;
        std::string depth, frames, format;
        double dpi = 0;
    } pic;
    ExivImage image;
    try {
        image = OpenExiv(bytes);
    } catch (const Error&) {
        // Not a format Exiv2 reads: the file rows can still be shown when a probe knows the picture.
    }
    // Other types are probed here when the caller has not: their depth, frames and resolution are the
    // file's own, not blanks and an assumed resolution.
    std::optional<codecs::ImageInfo> probed;
    // JPEGs are left to the header reader below, so the probe runs only for other files the caller
    // gave no info for; a failed probe leaves given null.
    if (!given && !LooksLikeJpeg(bytes)) {
        try {
            probed = codecs::ProbeMemory(bytes);
            given = &*probed;
        } catch (const Error&) {
        }
    }
    // The caller's or probed info wins over the JPEG header, which wins over Exiv2's pixel size;
    // only the first that applies fills pic.
    if (given) {
        pic.known = true;
        pic.width = given->width;
        pic.height = given->height;
        pic.depth = std::to_string(given->bits_per_pixel());
        pic.frames = std::to_string(given->frame_count);
        // Other formats get their name later, from Exiv2's MIME type or the codec's format name.
        pic.format = given->format == codecs::ImageFormat::Jpeg ? "JPEG Bitmap" : "";
        pic.dpi = given->dpi_x;
    } else if (LooksLikeJpeg(bytes)) {
        const JpegHeader h = ReadJpegHeader(bytes);
        pic.known = true;
        pic.width = h.width;
        pic.height = h.height;
        pic.depth = std::to_string(8 * h.components);
        pic.frames = "1";
        pic.format = "JPEG Bitmap";
        // JFIF density unit 1 counts dots per inch and 2 dots per centimetre; unit 0 gives no
        // resolution here.
        if (h.has_jfif && h.density_unit == 1) pic.dpi = h.x_density;
        else if (h.has_jfif && h.density_unit == 2) pic.dpi = h.x_density * 2.54;
    } else if (image) {
        pic.known = true;
        pic.width = image->pixelWidth();
        pic.height = image->pixelHeight();
    }
    if (!pic.known) throw Error("\"" + path.string() + "\" is not a picture whose information can be read.");
    if (pic.format.empty() && image) pic.format = FormatName(image->mimeType());
    if (pic.format.empty() && given) pic.format = codecs::FormatName(given->format);
    // The picture's own resolution falls back to EXIF's XResolution, then to kDefaultDpi.
    if (pic.dpi <= 0 && image) pic.dpi = DpiFromExif(image->exifData());
    if (pic.dpi <= 0) pic.dpi = kDefaultDpi;

    ExifParameters p;
    p.path = path;
    // A photo Exiv2 could not open, or one without tags, gets no field rows, and WriteParameters
    // then writes nothing.
    p.has_exif = image && !image->exifData().empty();
    p.rows.reserve(kRowsWithExif);
    // The header row.
    p.rows.push_back({"                    Name", "                    Value", false, {}, {}});
    const std::string file_values[] = {
        std::to_string(pic.width) + " x " + std::to_string(pic.height) + " Pixels",
        pic.depth,
        pic.frames,
        pic.format,
        // Whole dots per inch: formats that store pixels a metre (PNG, BMP) read back a hair off (150.0124).
        std::to_string(SafeRound(pic.dpi)) + " DPI",
        FormatLocalTime(times.created),
        FormatLocalTime(times.modified),
        FormatLocalTime(times.accessed),
        FormatKilobytes(times.size, f),
    };
    // File rows are read-only and keep their shown value as the read value.
    for (int i = 0; i < 9; ++i) p.rows.push_back({kFileRows[i], file_values[i], false, file_values[i], {}});
    if (p.has_exif) {
        const Exiv2::ByteOrder order = image->byteOrder();
        try {
            for (const Field& field : kFields) {
                std::string v = ValueOf(field, image->exifData(), order, f);
                // The value is stored twice: WriteParameters treats a row as edited only when its
                // value differs from this read copy.
                p.rows.push_back({field.cell, v, field.editable, v, field.key});
            }
            p.shown = DescribeExif(image->exifData(), order, f);
        } catch (const Error&) {
            // Errors of this program pass on unchanged; only other exceptions are wrapped with the
            // library's message.
            throw;
        } catch (const std::exception& e) {  // Exiv2's errors and the std exceptions of its checks
            throw Error(std::string("The photo's EXIF data cannot be read: ") + e.what() + ".");
        }
    }
    return p;
}

// ---- writing back ---------------------------------------------------------------------------------------

namespace {

// The message names the cell without its star. It is thrown while converting, before any tag is
// changed.
[[noreturn]] void BadValue(const Field& field, const std::string& what) {
    throw Error("\"" + FieldName(field.cell) + "\" must be " + what + "; nothing was written.");
}

// A '-' is passed to from_chars, so negatives parse and the caller range-checks them. An empty
// cell or anything after the digits gives nullopt.
std::optional<int64_t> ParseInteger(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A decimal as typed, kept exact: "2.8" is 14/5, not the nearest binary fraction.
std::optional<Exiv2::URational> ParseRational(std::string_view text, const NumberFormat& f) {
    // ParseDecimal checks only the syntax; the exact fraction is built from the typed digits
    // below.
    if (!ParseDecimal(text, f)) return std::nullopt;
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A negative value cannot be stored as an unsigned rational.
    if (!text.empty() && text.front() == '-') return std::nullopt;
    std::string whole, frac;
    const std::size_t sep = text.find(f.decimal_separator);
    whole = std::string(text.substr(0, sep));
    if (sep != std::string_view::npos) frac = std::string(text.substr(sep + 1));
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    // Trailing fraction zeros and leading whole zeros are dropped: "007.50" gives 75/10, which
    // reduces to 15/2.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    // Dropping fraction digits until the numerator fits 32 bits keeps as much precision as the tag can hold.
    while (true) {
        // Up to 19 digits fit a uint64_t; the gcd reduction comes before the 32-bit check, so 1.25
        // becomes 125/100 and then 5/4.
        if (whole.size() + frac.size() <= 19) {
            uint64_t num = 0;
            for (char c : whole + frac) num = num * 10 + static_cast<uint64_t>(c - '0');
            uint64_t den = 1;
            for (std::size_t i = 0; i < frac.size(); ++i) den *= 10;
            const uint64_t g = std::gcd(num, den);
            if (g > 1) num /= g, den /= g;
            if (num <= std::numeric_limits<uint32_t>::max() && den <= std::numeric_limits<uint32_t>::max())
                return Exiv2::URational(static_cast<uint32_t>(num), static_cast<uint32_t>(den));
        }
        // With no fraction digits left, the whole part alone is too large, e.g. 4294967296, and
        // the cell is rejected.
        if (frac.empty()) return std::nullopt;
        frac.pop_back();
    }
}

struct PendingChange {
    std::string key;
    std::unique_ptr<Exiv2::Value> value;  // null: remove the tag
};

// Raw bytes as a value of the given type, for the UNDEFINED and BYTE tags whose content is built
// here.
std::unique_ptr<Exiv2::Value> BytesValue(Exiv2::TypeId type, const std::vector<uint8_t>& bytes) {
    auto v = std::make_unique<Exiv2::DataValue>(type);
    v->read(bytes.data(), static_cast<long>(bytes.size()));
    return v;
}

PendingChange Convert(const Field& field, const std::string& text, const Exiv2::ExifData& exif,
                      Exiv2::ByteOrder order, const NumberFormat& f) {
    PendingChange change{field.key, nullptr};
    // A cleared cell removes the tag rather than storing an empty or zero value.
    if (Trim(text).empty()) return change;
    switch (field.kind) {
        case Kind::Text: {
            // The text is stored as typed, untrimmed; trimming only decides whether the cell
            // counts as cleared.
            if (!IsValidUtf8(text)) BadValue(field, "valid UTF-8 text");
            auto v = std::make_unique<Exiv2::AsciiValue>();
            v->read(text);
            change.value = std::move(v);
            break;
        }
        case Kind::Integer: {
            const auto n = ParseInteger(text);
            auto existing = exif.findKey(Exiv2::ExifKey(field.key));
            // The stored type follows the existing tag. A new tag is LONG only for keys containing
            // "Dimension" and SHORT otherwise, so 70000 in a SHORT tag is rejected with the range
            // 0 to 65535.
            const bool is_long = existing != exif.end() ? existing->typeId() == Exiv2::unsignedLong
                                                        : std::string_view(field.key).find("Dimension") != std::string_view::npos;
            const int64_t max = is_long ? std::numeric_limits<uint32_t>::max() : 0xFFFF;
            if (!n || *n < 0 || *n > max) BadValue(field, "a whole number from 0 to " + std::to_string(max));
            if (is_long) {
                auto v = std::make_unique<Exiv2::ULongValue>();
                v->value_.push_back(static_cast<uint32_t>(*n));
                change.value = std::move(v);
            } else {
                auto v = std::make_unique<Exiv2::UShortValue>();
                v->value_.push_back(static_cast<uint16_t>(*n));
                change.value = std::move(v);
            }
            break;
        }
        case Kind::Number: {
            const auto r = ParseRational(text, f);
            if (!r) BadValue(field, std::string("a positive number (decimal separator '") + f.decimal_separator + "')");
            auto v = std::make_unique<Exiv2::URationalValue>();
            v->value_.push_back(*r);
            change.value = std::move(v);
            break;
        }
        case Kind::Version: {
            // text.size() counts UTF-8 bytes, so each non-ASCII character takes up two or more of
            // the four.
            if (text.size() != 4) BadValue(field, "four characters, such as 0230");
            change.value = BytesValue(Exiv2::undefined, std::vector<uint8_t>(text.begin(), text.end()));
            break;
        }
        case Kind::Comment: {
            // Written as UNICODE in the byte order of the EXIF block, as readers expect.
            std::vector<uint8_t> bytes{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
            // No byte-order mark follows the prefix, so the reader falls back to the block's byte
            // order.
            for (uint16_t u : Utf8ToUtf16(text, FieldName(field.cell))) {
                if (order == Exiv2::bigEndian) bytes.insert(bytes.end(), {uint8_t(u >> 8), uint8_t(u & 0xFF)});
                else bytes.insert(bytes.end(), {uint8_t(u & 0xFF), uint8_t(u >> 8)});
            }
            change.value = BytesValue(Exiv2::undefined, bytes);
            break;
        }
        case Kind::Xp: {
            std::vector<uint8_t> bytes;
            // Little-endian units followed by a zero unit, the terminator the reader stops at.
            for (uint16_t u : Utf8ToUtf16(text, FieldName(field.cell))) bytes.insert(bytes.end(), {uint8_t(u & 0xFF), uint8_t(u >> 8)});
            bytes.insert(bytes.end(), {0, 0});
            change.value = BytesValue(Exiv2::unsignedByte, bytes);
            break;
        }
        default: break;  // read-only kinds are never written
    }
    return change;
}

// The metadata library makes an EXIF block that does not fit in a JPEG (64 KB) fit by leaving out its
// largest fields, without an error. The rewritten file is read back: every field meant to be there must be
// there, each edited one at its new size (or gone when it was cleared), or nothing is written.
void CheckWritten(const std::vector<uint8_t>& out, const std::vector<std::string>& meant,
                  const std::vector<std::pair<const Field*, const ExifRow*>>& edited,
                  const std::vector<PendingChange>& changes) {
    const std::string too_long = " is too long: a JPEG holds at most 64 KB of EXIF data. Nothing was written.";
    ExivImage written = OpenExiv(out);
    const Exiv2::ExifData& exif = written->exifData();
    // changes[i] belongs to edited[i] because both are built in the same order. An edited tag must
    // come back with the same byte size, or be absent when it was cleared.
    for (size_t i = 0; i < changes.size() && i < edited.size(); ++i) {
        const PendingChange& c = changes[i];
        const auto it = exif.findKey(Exiv2::ExifKey(c.key));
        const bool kept = c.value ? it != exif.end() && it->value().size() == c.value->size() : it == exif.end();
        if (!kept) throw Error("The value of \"" + FieldName(edited[i].first->cell) + "\"" + too_long);
    }
    // Every key the block held before writing must still be present, untouched tags included.
    for (const std::string& key : meant)
        if (exif.findKey(Exiv2::ExifKey(key)) == exif.end())
            throw Error("With the new values, the field " + key + " would be dropped: the EXIF data" + too_long);
}

}  // namespace

WriteOutcome WriteParameters(const ExifParameters& p, const NumberFormat& f) {
    WriteOutcome outcome;
    // Without EXIF data the grid has no field rows, so there is nothing to write.
    if (!p.has_exif || p.rows.size() < static_cast<std::size_t>(kRowsWithExif)) return outcome;

    std::vector<std::pair<const Field*, const ExifRow*>> edited;
    // Field i sits at kRowsWithoutExif + i, the order ReadParameters pushed it in; only editable
    // rows whose text changed count.
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const ExifRow& row = p.rows[kRowsWithoutExif + i];
        if (kFields[i].editable && row.value != row.read_value) edited.emplace_back(&kFields[i], &row);
    }
    // With no edits the file is not even read.
    if (edited.empty()) return outcome;

    const std::vector<uint8_t> bytes = ReadSourceFile(p.path);
    if (!LooksLikeJpeg(bytes))
        throw Error("EXIF data can be written into JPEG files only; \"" + p.path.string() + "\" was left unchanged.");
    CheckWritable(p.path);

    ExivImage image = OpenExiv(bytes);
    std::vector<PendingChange> changes;
    std::vector<std::string> meant;  // every key the written block must hold
    try {
        Exiv2::ExifData& exif = image->exifData();
        // Every value is converted before the first one is applied, so a bad cell leaves the file as it was.
        for (const auto& [field, row] : edited) changes.push_back(Convert(*field, row->value, exif, image->byteOrder(), f));
        // A copy of the tags before any change, from which SyncXmp maps the old values.
        const Exiv2::ExifData before = exif;
        std::vector<std::string> keys;
        for (PendingChange& c : changes) {
            const Exiv2::ExifKey key(c.key);
            auto it = exif.findKey(key);
            // The old tag is erased before the new one is added, so a cleared cell (null value)
            // only removes it and a value of another type replaces it.
            if (it != exif.end()) exif.erase(it);
            if (c.value) exif.add(key, c.value.get());
            keys.push_back(c.key);
        }
        SyncXmp(before, exif, keys, image->xmpData());
        codecs::DropEntriesOfInvalidType(exif);
        // Recorded after DropEntriesOfInvalidType, so only the tags that remain after it are
        // required to survive the write.
        for (const Exiv2::Exifdatum& d : exif) meant.push_back(d.key());
        image->writeMetadata();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {  // Exiv2's errors and the std exceptions of its checks
        throw Error(std::string("The EXIF data cannot be written: ") + e.what() + "; nothing was written.");
    }
    // The rewritten file stays in memory; the file on disk is replaced only after both checks
    // below pass.
    const std::vector<uint8_t> out = ExivBytes(*image);
    if (!LooksLikeJpeg(out)) throw Error("The EXIF data cannot be written; nothing was written.");
    CheckWritten(out, meant, edited, changes);
    WriteFileAtomically(p.path, out);
    // Counts every edited row, cleared ones included.
    outcome.changed_fields = static_cast<int>(edited.size());
    return outcome;
}

}  // namespace lumetra::source_edit
