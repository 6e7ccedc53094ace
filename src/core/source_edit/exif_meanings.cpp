/*
 * Turns a file's EXIF entries into label and value text rows for display, giving photographic
 * quantities readable units and coded values their names. DescribeExif walks the entries, keeps
 * those of the Image, Photo, GPSInfo and Iop groups, and asks Photographic for a formatted value;
 * when it has none, Exiv2's own printing of the entry is used. Photographic sends each key to one
 * of the exported formatters or, for a single non-text value, to the code tables through
 * CodeMeaning. Numbers go through Decimal, which trims trailing zeros and applies the caller's
 * decimal separator. Shown is applied last to every label and value.
 */
#include "core/source_edit/exif_meanings.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <iterator>
#include <sstream>
#include <utility>

#include "core/base/utf.h"
#include "core/source_edit/exif_editor.h"
#include "core/source_edit/exif_meanings_internal.h"

namespace lumetra::source_edit {

namespace {

// One known value of a coded tag and the text shown in place of the number.
struct Code {
    long value;
    const char* meaning;
};

// Binds a tag key to its code table; `count` is the number of entries `codes` points to.
struct CodedTag {
    const char* key;
    const Code* codes;
    size_t count;
};

// The codes of the EXIF 2.32 standard, tag by tag.
constexpr Code kOrientation[] = {{1, "Top left (normal)"},
                                 {2, "Mirrored horizontally"},
                                 {3, "Rotated 180°"},
                                 {4, "Mirrored vertically"},
                                 {5, "Mirrored horizontally, rotated 270° clockwise"},
                                 {6, "Rotated 90° clockwise"},
                                 {7, "Mirrored horizontally, rotated 90° clockwise"},
                                 {8, "Rotated 270° clockwise"}};
constexpr Code kResolutionUnit[] = {{1, "No unit"}, {2, "Inches"}, {3, "Centimetres"}};
constexpr Code kCompression[] = {{1, "Uncompressed"}, {6, "JPEG"}};
constexpr Code kYCbCrPositioning[] = {{1, "Centred"}, {2, "Co-sited"}};
constexpr Code kExposureProgram[] = {{0, "Not defined"},      {1, "Manual"},          {2, "Normal program"},
                                     {3, "Aperture priority"}, {4, "Shutter priority"}, {5, "Creative program"},
                                     {6, "Action program"},    {7, "Portrait mode"},    {8, "Landscape mode"}};
constexpr Code kMeteringMode[] = {{0, "Unknown"}, {1, "Average"}, {2, "Centre-weighted average"},
                                  {3, "Spot"},    {4, "Multi-spot"}, {5, "Pattern"},
                                  {6, "Partial"}, {255, "Other"}};
constexpr Code kLightSource[] = {{0, "Unknown"},
                                 {1, "Daylight"},
                                 {2, "Fluorescent"},
                                 {3, "Tungsten (incandescent light)"},
                                 {4, "Flash"},
                                 {9, "Fine weather"},
                                 {10, "Cloudy weather"},
                                 {11, "Shade"},
                                 {12, "Daylight fluorescent"},
                                 {13, "Day white fluorescent"},
                                 {14, "Cool white fluorescent"},
                                 {15, "White fluorescent"},
                                 {16, "Warm white fluorescent"},
                                 {17, "Standard light A"},
                                 {18, "Standard light B"},
                                 {19, "Standard light C"},
                                 {20, "D55"},
                                 {21, "D65"},
                                 {22, "D75"},
                                 {23, "D50"},
                                 {24, "ISO studio tungsten"},
                                 {255, "Other"}};
constexpr Code kColorSpace[] = {{1, "sRGB"}, {2, "Adobe RGB"}, {0xFFFF, "Uncalibrated"}};
constexpr Code kSensingMethod[] = {{1, "Not defined"},
                                   {2, "One-chip colour area sensor"},
                                   {3, "Two-chip colour area sensor"},
                                   {4, "Three-chip colour area sensor"},
                                   {5, "Colour sequential area sensor"},
                                   {7, "Trilinear sensor"},
                                   {8, "Colour sequential linear sensor"}};
constexpr Code kFileSource[] = {{1, "Film scanner"}, {2, "Reflection print scanner"}, {3, "Digital still camera"}};
constexpr Code kSceneType[] = {{1, "Directly photographed"}};
constexpr Code kCustomRendered[] = {{0, "Normal process"}, {1, "Custom process"}};
constexpr Code kExposureMode[] = {{0, "Auto exposure"}, {1, "Manual exposure"}, {2, "Auto bracket"}};
constexpr Code kWhiteBalance[] = {{0, "Auto"}, {1, "Manual"}};
constexpr Code kSceneCaptureType[] = {{0, "Standard"}, {1, "Landscape"}, {2, "Portrait"}, {3, "Night scene"}};
constexpr Code kGainControl[] = {
    {0, "None"}, {1, "Low gain up"}, {2, "High gain up"}, {3, "Low gain down"}, {4, "High gain down"}};
constexpr Code kContrastOrSharpness[] = {{0, "Normal"}, {1, "Soft"}, {2, "Hard"}};
constexpr Code kSaturation[] = {{0, "Normal"}, {1, "Low"}, {2, "High"}};
constexpr Code kSubjectDistanceRange[] = {{0, "Unknown"}, {1, "Macro"}, {2, "Close view"}, {3, "Distant view"}};

// std::size takes the count from the table itself, so a code added to a table needs no second edit
// here.
#define LUMETRA_CODES(key, table) {key, table, std::size(table)}
// Searched in order by CodeMeaning, which stops at the first matching key; several keys share a
// table, for example both resolution units use kResolutionUnit.
constexpr CodedTag kCodedTags[] = {
    LUMETRA_CODES("Exif.Image.Orientation", kOrientation),
    LUMETRA_CODES("Exif.Image.ResolutionUnit", kResolutionUnit),
    LUMETRA_CODES("Exif.Image.Compression", kCompression),
    LUMETRA_CODES("Exif.Image.YCbCrPositioning", kYCbCrPositioning),
    LUMETRA_CODES("Exif.Photo.ExposureProgram", kExposureProgram),
    LUMETRA_CODES("Exif.Photo.MeteringMode", kMeteringMode),
    LUMETRA_CODES("Exif.Photo.LightSource", kLightSource),
    LUMETRA_CODES("Exif.Photo.ColorSpace", kColorSpace),
    LUMETRA_CODES("Exif.Photo.SensingMethod", kSensingMethod),
    LUMETRA_CODES("Exif.Photo.FocalPlaneResolutionUnit", kResolutionUnit),
    LUMETRA_CODES("Exif.Photo.FileSource", kFileSource),
    LUMETRA_CODES("Exif.Photo.SceneType", kSceneType),
    LUMETRA_CODES("Exif.Photo.CustomRendered", kCustomRendered),
    LUMETRA_CODES("Exif.Photo.ExposureMode", kExposureMode),
    LUMETRA_CODES("Exif.Photo.WhiteBalance", kWhiteBalance),
    LUMETRA_CODES("Exif.Photo.SceneCaptureType", kSceneCaptureType),
    LUMETRA_CODES("Exif.Photo.GainControl", kGainControl),
    LUMETRA_CODES("Exif.Photo.Contrast", kContrastOrSharpness),
    LUMETRA_CODES("Exif.Photo.Saturation", kSaturation),
    LUMETRA_CODES("Exif.Photo.Sharpness", kContrastOrSharpness),
    LUMETRA_CODES("Exif.Photo.SubjectDistanceRange", kSubjectDistanceRange),
};
#undef LUMETRA_CODES

// `value` with at most `decimals` decimals, trailing zeros dropped.
std::string Decimal(double value, int decimals, const NumberFormat& f) {
    char buf[64];
    // Rounds to `decimals` places in the C locale, so the separator is always '.' at this point; a
    // failed conversion gives an empty string.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return {};
    std::string s(buf, end);
    // Trimming is done only when a '.' is present, so whole numbers keep their zeros: Decimal(250,
    // 0) stays "250", while Decimal(5.0, 1) goes "5.0" to "5." to "5".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative rounds to "-0.00", which the trimming reduces to "-0"; it is shown as "0".
    if (s == "-0") s = "0";
    // The separator is swapped only after trimming, because the trimming above looks for '.'.
    for (char& c : s)
        if (c == '.') c = f.decimal_separator;
    return s;
}

}  // namespace

// Returns nothing both for an unknown key and for a known key whose value is not in its table, so
// the caller falls back to its generic printing.
std::optional<std::string> CodeMeaning(std::string_view key, long value) {
    // Flash is a bit field rather than a list of codes, so it is decoded instead of looked up.
    if (key == "Exif.Photo.Flash") return FlashMeaning(value);
    for (const CodedTag& tag : kCodedTags) {
        if (key != tag.key) continue;
        for (size_t i = 0; i < tag.count; ++i)
            if (tag.codes[i].value == value) return std::string(tag.codes[i].meaning);
        // Keys are unique in kCodedTags, so a miss in the matching table ends the search.
        return std::nullopt;
    }
    return std::nullopt;
}

std::string FlashMeaning(long value) {
    // Outside seven bits the value cannot be decoded and is shown as its plain number.
    if (value < 0 || value > 0x7F) return std::to_string(value);
    // The 0x20 bit overrides every other bit, so nothing else is reported with it.
    if (value & 0x20) return "No flash function";
    const bool fired = value & 0x01;
    // Bits 1 and 2 give the return-light state and bits 3 and 4 the mode. For example 0x19 has the
    // fired bit, return 0 and mode 3, giving "Auto, fired"; 0x07 has mode 0 and return 3, giving
    // "Fired, return detected".
    const long return_light = (value >> 1) & 0x03;
    const long mode = (value >> 3) & 0x03;
    std::string text;
    if (mode == 1) text = "On, ";
    else if (mode == 2) text = "Off, ";
    else if (mode == 3) text = "Auto, ";
    std::string state = fired ? "fired" : "did not fire";
    // With no mode prefix the state starts the text, so its first letter is capitalised.
    if (text.empty()) state[0] = static_cast<char>(state[0] - 'a' + 'A');
    text += state;
    if (fired && return_light == 2) text += ", return not detected";
    if (fired && return_light == 3) text += ", return detected";
    if (value & 0x40) text += ", red-eye reduction";
    return text;
}

std::string ExposureTimeText(double seconds, const NumberFormat& f) {
    // A zero, negative or non-finite time gives an empty cell rather than a wrong fraction.
    if (!std::isfinite(seconds) || seconds <= 0) return {};
    // Shorter than a second: the fraction a camera shows; from 1/3 s up to a second the fraction is near
    // enough to what was set as well, so every exposure below a second reads as 1/N.
    if (seconds < 1.0) {
        // Rounds the reciprocal to a whole denominator: 0.004 s gives 250 and "1/250 s"; from a
        // second up, 2.5 gives "2.5 s".
        const double n = std::nearbyint(1.0 / seconds);
        return "1/" + Decimal(n, 0, f) + " s";
    }
    return Decimal(seconds, 1, f) + " s";
}

std::string FNumberText(double f_number, const NumberFormat& f) {
    if (!std::isfinite(f_number) || f_number <= 0) return {};
    return "f/" + Decimal(f_number, 1, f);
}

std::string FocalLengthText(double mm, const NumberFormat& f) {
    if (!std::isfinite(mm) || mm <= 0) return {};
    return Decimal(mm, 1, f) + " mm";
}

std::string ExposureBiasText(double ev, const NumberFormat& f) {
    if (!std::isfinite(ev)) return {};
    // The sign is added only when the rounded text is not "0": 0.333 gives "+0.33 EV", while 0.004
    // rounds to "0" and gives "0 EV".
    std::string text = Decimal(ev, 2, f);
    if (ev > 0 && text != "0") text.insert(0, "+");
    return text + " EV";
}

std::string GpsDegreesText(double degrees, double minutes, double seconds, std::string_view reference,
                           const NumberFormat& f) {
    // Degrees, minutes and seconds are folded into decimal degrees: 51, 30, 0 gives 51.5 and
    // "51.500000° N" with reference "N".
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    if (!std::isfinite(value)) return {};
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    // On a conversion failure `end` is not used and the text is empty, leaving only the degree
    // sign.
    std::string text(buf, ec == std::errc() ? end : buf);
    for (char& c : text)
        if (c == '.') c = f.decimal_separator;
    text += "°";
    // Any reference other than one of the four compass letters is left out.
    if (reference == "N" || reference == "S" || reference == "E" || reference == "W") text += " " + std::string(reference);
    return text;
}

std::string GpsAltitudeText(double metres, bool below_sea_level, const NumberFormat& f) {
    if (!std::isfinite(metres)) return {};
    return Decimal(metres, 1, f) + (below_sea_level ? " m below sea level" : " m above sea level");
}

namespace {

// Values of an entry as numbers; rationals with a zero denominator are missing.
std::optional<double> Number(const Exiv2::Exifdatum& d, long n) {
    // An index past the entry's count is missing rather than an error, so callers may ask for
    // minutes and seconds that a short entry lacks.
    if (n >= d.count()) return std::nullopt;
    if (d.typeId() == Exiv2::unsignedRational || d.typeId() == Exiv2::signedRational) {
        const Exiv2::Rational r = d.toRational(n);
        // A zero denominator would give an infinity or NaN, so such a value counts as missing.
        if (r.second == 0) return std::nullopt;
        return static_cast<double>(r.first) / r.second;
    }
    const double v = static_cast<double>(d.toLong(n));
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::string Text(const Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return {};
    std::string s = it->toString();
    // The text is cut at the first NUL, dropping the padding a fixed-size ASCII field may carry.
    return s.substr(0, s.find('\0'));
}

// What a text of the file may show: controls become blanks, bytes that are not UTF-8 are read as Latin-1
// (older cameras), and a very long value is cut.
std::string Shown(std::string text) {
    constexpr size_t kLongest = 512;
    text = text.substr(0, text.find('\0'));
    // Text that is not valid UTF-8 is converted from an eight-bit encoding before any byte is
    // replaced.
    std::string out = IsValidUtf8(text) ? text : EightBitToUtf8(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > kLongest) {
        size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
        out = out.substr(0, cut) + "…";
    }
    return out;
}

std::optional<std::string> Photographic(const Exiv2::Exifdatum& d, const Exiv2::ExifData& exif,
                                        const NumberFormat& f) {
    const std::string key = d.key();
    auto number = [&](long n = 0) { return Number(d, n); };
    if (key == "Exif.Photo.ExposureTime") {
        if (const auto v = number()) return ExposureTimeText(*v, f);
    } else if (key == "Exif.Photo.ShutterSpeedValue") {  // APEX: t = 2^-v
        // APEX shutter value: v = 8 gives 2^-8 s and "1/256 s".
        if (const auto v = number()) return ExposureTimeText(std::exp2(-*v), f);
    } else if (key == "Exif.Photo.FNumber") {
        if (const auto v = number()) return FNumberText(*v, f);
    } else if (key == "Exif.Photo.ApertureValue" || key == "Exif.Photo.MaxApertureValue") {  // N = 2^(v/2)
        // APEX aperture value: v = 4 gives 2^2 and "f/4".
        if (const auto v = number()) return FNumberText(std::exp2(*v / 2.0), f);
    } else if (key == "Exif.Photo.FocalLength") {
        if (const auto v = number()) return FocalLengthText(*v, f);
    } else if (key == "Exif.Photo.FocalLengthIn35mmFilm") {
        if (const auto v = number()) return FocalLengthText(*v, f);
    } else if (key == "Exif.Photo.ExposureBiasValue") {
        if (const auto v = number()) return ExposureBiasText(*v, f);
    } else if (key == "Exif.Photo.ISOSpeedRatings") {
        if (const auto v = number()) return Decimal(*v, 0, f);
    } else if (key == "Exif.Photo.SubjectDistance") {
        if (const auto v = number()) return Decimal(*v, 2, f) + " m";
    } else if (key == "Exif.GPSInfo.GPSLatitude" || key == "Exif.GPSInfo.GPSLongitude" ||
               key == "Exif.GPSInfo.GPSDestLatitude" || key == "Exif.GPSInfo.GPSDestLongitude") {
        const auto deg = number(0), min = number(1), sec = number(2);
        // The reference tag is the coordinate key with "Ref" appended, so Exif.GPSInfo.GPSLatitude
        // reads Exif.GPSInfo.GPSLatitudeRef; missing minutes or seconds count as zero.
        if (deg) return GpsDegreesText(*deg, min.value_or(0), sec.value_or(0), Text(exif, (key + "Ref").c_str()), f);
    } else if (key == "Exif.GPSInfo.GPSAltitude") {
        if (const auto v = number()) {
            auto ref = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"));
            // Only an altitude reference of 1 means below sea level; a missing or empty reference
            // counts as above.
            const bool below = ref != exif.end() && ref->count() > 0 && ref->toLong(0) == 1;
            return GpsAltitudeText(*v, below, f);
        }
    } else if (d.count() == 1 && d.typeId() != Exiv2::asciiString) {
        if (auto meaning = CodeMeaning(key, d.toLong(0))) return meaning;
    }
    // Also reached when a matched key's value is missing, so such entries fall back to Exiv2's
    // printing.
    return std::nullopt;
}

bool Described(const Exiv2::Exifdatum& d) {
    const std::string group = d.groupName();
    // Only the four standard directory groups are shown; any other group is skipped.
    if (group != "Image" && group != "Photo" && group != "GPSInfo" && group != "Iop") return false;
    const std::string name = d.tagName();
    // Pointers to other directories, and the camera's private block.
    return name != "ExifTag" && name != "GPSTag" && name != "InteroperabilityTag" && name != "MakerNote";
}

}  // namespace

std::vector<ExifShownRow> DescribeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder, const NumberFormat& f) {
    std::vector<ExifShownRow> rows;
    for (const Exiv2::Exifdatum& d : exif) {
        if (!Described(d)) continue;
        ExifShownRow row;
        row.key = d.key();
        try {
            row.label = d.tagLabel();
            if (row.label.empty()) row.label = d.tagName();
            // A label Exiv2 does not know falls back to the raw tag name, so no row is shown
            // without a name.
            if (auto value = Photographic(d, exif, f)) {
                row.value = *value;
            } else {
                std::ostringstream printed;
                d.write(printed, &exif);  // Exiv2's own reading of the tags we have no meaning for
                row.value = printed.str();
            }
        } catch (const std::exception&) {
            // The label read before the failure is kept, so the row still names the entry.
            row.value = {};  // an entry Exiv2 cannot read shows empty rather than hiding the others
        }
        // Label and value are cleaned after the try block, so a row that failed is cleaned too.
        row.label = Shown(std::move(row.label));
        row.value = Shown(std::move(row.value));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace lumetra::source_edit
