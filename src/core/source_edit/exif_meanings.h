#pragma once
// EXIF values as a photographer reads them: codes with their meanings ("Pattern", "Normal program", "Auto,
// fired"), exposures as fractions of a second, apertures as f-numbers, GPS positions as decimal degrees
// with their hemisphere. The EXIF window shows these; the editor's rows keep the raw values it writes back.

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::source_edit {

struct NumberFormat;

// One EXIF entry as shown: its key ("Exif.Photo.Flash"), a label ("Flash") and the value with its meaning.
struct ExifShownRow {
    std::string key;
    std::string label;
    std::string value;
};

// The meaning of a coded value of a tag given by its Exiv2 key ("Exif.Photo.MeteringMode"); nullopt for a
// tag without codes or a code the standard does not define.
std::optional<std::string> CodeMeaning(std::string_view key, long value);

// The Flash tag's bits: fired or not, the return light, the mode, red-eye reduction ("Auto, fired, return
// detected"; "No flash function").
std::string FlashMeaning(long value);

std::string ExposureTimeText(double seconds, const NumberFormat& f);  // "1/75 s", "2 s", "1.5 s"
std::string FNumberText(double f_number, const NumberFormat& f);       // "f/2.8", "f/9"
std::string FocalLengthText(double mm, const NumberFormat& f);         // "135 mm"
std::string ExposureBiasText(double ev, const NumberFormat& f);        // "0 EV", "+0.33 EV", "-1 EV"
// Degrees, minutes and seconds as decimal degrees with six decimals and the hemisphere letter
// ("51.025000° N"); a reference other than N, S, E or W is left off.
std::string GpsDegreesText(double degrees, double minutes, double seconds, std::string_view reference,
                           const NumberFormat& f);
std::string GpsAltitudeText(double metres, bool below_sea_level, const NumberFormat& f);  // "340 m above sea level"

}  // namespace lumetra::source_edit
