// lumetra info: what the probe reads from picture files — format, size, depth, frames, resolution, the
// EXIF record and the date text the photo list would show — as aligned text or JSON.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "core/codecs/exif_read.h"
#include "core/codecs/probe.h"
#include "core/base/error.h"
#include "core/base/printable_text.h"
#include "core/base/utf.h"

namespace lumetra::cli {
namespace {

using codecs::ImageInfo;
using codecs::ExifRecord;

// Formats with up to ten significant digits and no trailing zeros, so 72.0 prints as "72" and
// 1.0/3 as "0.3333333333". The same string serves as the text form and the JSON form of a numeric
// field.
std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A JSON string is UTF-8: a byte that is not part of well-formed UTF-8 becomes U+FFFD (the exact bytes of a
// file name go in "file_hex"). Control characters, DEL and the C1 controls are escaped, so the output is
// also safe to show on a terminal.
std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        char32_t cp = 0;
        // On a failed decode one replacement character is appended and i moves on by one byte
        // before decoding resumes.
        if (!NextUtf8(s, i, cp)) {
            AppendUtf8(out, kReplacementChar);
            ++i;
        } else if (cp == '"') {
            out += "\\\"";
        } else if (cp == '\\') {
            out += "\\\\";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
            out += buf;
        } else {
            // A well-formed character is copied as its original bytes, from start up to where
            // NextUtf8 left i, rather than re-encoded from cp.
            out.append(s.substr(start, i - start));
        }
    }
    return out + "\"";
}

// Gives two lowercase hex digits per byte, high nibble first: the UTF-8 bytes of "é" (0xC3 0xA9)
// give "c3a9". Empty input gives an empty string.
std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// One field of the report: its label for text, its key for JSON, and its value in both forms.
struct Field {
    // json already holds encoded JSON (a quoted string, a number, true/false or an array) and is
    // written into the output as it stands.
    std::string label, key, text, json;
};

// The rows come out in the order they are pushed, in both text and JSON. The lambdas append to f
// by reference.
std::vector<Field> Fields(const ImageInfo& info, const ExifRecord& e) {
    std::vector<Field> f;
    auto text = [&](const char* label, const char* key, const std::string& v) { f.push_back({label, key, v, JsonString(v)}); };
    auto num = [&](const char* label, const char* key, double v) { f.push_back({label, key, Number(v), Number(v)}); };
    auto boolean = [&](const char* label, const char* key, bool v) {
        f.push_back({label, key, v ? "yes" : "no", v ? "true" : "false"});
    };
    text("Format", "format", codecs::FormatName(info.format));
    num("Width", "width", info.width);
    num("Height", "height", info.height);
    num("Bits per pixel", "bits_per_pixel", info.bits_per_pixel());
    num("Bits per sample", "bits_per_sample", info.bits_per_sample);
    num("Samples per pixel", "samples_per_pixel", info.samples_per_pixel);
    num("Frames", "frames", info.frame_count);
    num("DPI X", "dpi_x", info.dpi_x);
    num("DPI Y", "dpi_y", info.dpi_y);
    boolean("Alpha", "alpha", info.has_alpha);
    // Only this row and the warnings row can be left out; with no positive quality the
    // jpeg_quality key is absent from the JSON.
    if (info.jpeg_quality > 0) num("JPEG quality", "jpeg_quality", info.jpeg_quality);
    boolean("XMP", "xmp", !info.metadata.xmp.empty());
    boolean("IPTC", "iptc", !info.metadata.iptc.empty());
    boolean("ICC profile", "icc_profile", !info.metadata.icc.empty());
    if (!info.warnings.empty()) {
        // What was passed over to read the file: it opens, but not cleanly.
        std::string text, json = "[";
        for (size_t i = 0; i < info.warnings.size(); ++i) {
            text += (i ? "; " : "") + info.warnings[i];
            json += (i ? ", " : "") + JsonString(info.warnings[i]);
        }
        f.push_back({"Warnings", "warnings", text, json + "]"});
    }
    text("Date", "date", e.exif_datetime);
    boolean("EXIF", "exif_present", e.has_exif);
    text("Make", "exif_make", e.exif_make);
    text("Model", "exif_model", e.exif_model);
    text("Software", "exif_software", e.exif_software);
    text("Copyright", "exif_copyright", e.exif_copyright);
    text("Artist", "exif_artist", e.exif_artist);
    text("Description", "exif_image_description", e.exif_imagedesk);
    text("DateTimeOriginal", "exif_date_time_original", e.exif_Original_DateTime);
    text("DateTimeDigitized", "exif_date_time_digitized", e.exif_Created_DateTime);
    num("Shutter speed", "exif_shutter_speed", e.exif_shutterspeed);
    num("F-number", "exif_f_number", e.exif_fnumber);
    num("Focal length", "exif_focal_length", e.exif_flength);
    num("Exposure time", "exif_exposure_time", e.exif_exposuretime);
    text("User comment", "exif_user_comment", e.exif_UserComments);
    num("Orientation", "exif_orientation", e.exif_Orientation);
    num("Exposure", "exif_exposure", e.exif_Exposure);
    num("Exposure program", "exif_exposure_program", e.exif_Exposure_Program);
    num("F-stops", "exif_f_stops", e.exif_Fstops);
    num("Aperture", "exif_aperture", e.EXIF_Aperture);
    num("Max aperture", "exif_max_aperture", e.EXIF_MaxAperture);
    num("Compressed BPP", "exif_compressed_bpp", e.EXIF_Compressed_BPP);
    num("ISO speed", "exif_iso_speed", e.EXIF_ISO_speed);
    num("Pixel X dimension", "exif_pixel_x_dimension", e.EXIF_PixelXDimension);
    num("Pixel Y dimension", "exif_pixel_y_dimension", e.EXIF_PixelYDimension);
    num("X resolution", "exif_x_resolution", e.EXIF_XResolution);
    num("Y resolution", "exif_y_resolution", e.EXIF_YResolution);
    num("Metering mode", "exif_metering_mode", e.EXIF_MeteringMode);
    num("Light source", "exif_light_source", e.EXIF_LightSource);
    num("Flash", "exif_flash", e.EXIF_Flash);
    return f;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: lumetra info [--json] [--] FILE...\n\n"
           "Shows what Lumetra reads from each picture file without decoding its pixels: format, size,\n"
           "depth, frames, resolution, the EXIF fields and the photo's date text.\n"
        << kExitStatusHelp;
}

// Options are recognised only before "--". A lone "-" counts as a file because of the size check.
// Help returns at once, but an unknown option met before it ends the run with a usage error first.
int RunInfo(const std::vector<std::string>& args) {
    bool json = false;
    std::vector<std::string> files;
    bool options_done = false;
    for (const auto& a : args) {
        if (!options_done && a == "--") {
            options_done = true;
        } else if (!options_done && (a == "--help" || a == "-h")) {
            PrintUsage(std::cout);
            return kOk;
        } else if (!options_done && a == "--json") {
            json = true;
        } else if (!options_done && a.size() > 1 && a[0] == '-') {
            return ReportUsageError("info", "unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return ReportUsageError("info", "no files given");

    // Each file is probed on its own. A failure is counted and the loop goes on to the next file.
    int failed = 0;
    // The report is collected here and written to stdout only after every file is done. In text
    // mode errors go to stderr straight away, so they appear before the report.
    std::ostringstream out;
    if (json) out << "[";
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& file = files[i];
        std::vector<Field> fields;
        std::string error;
        try {
            const ImageInfo info = codecs::Probe(file);
            // A header without pixels is as unusable as an unreadable one: the photo list rejects both.
            if (info.width <= 0 || info.height <= 0)
                throw Error("\"" + file + "\" declares a picture of " + std::to_string(info.width) + " x " +
                            std::to_string(info.height) + " pixels.");
            // This line is reached only after the size check, so fields stays empty for any file
            // that failed.
            fields = Fields(info, codecs::MakeExifRecord(info, file));
        } catch (const std::exception& e) {
            error = e.what();
            ++failed;
        }
        if (json) {
            // Every file gets a JSON object, failed ones included; a failed file's object holds
            // file, perhaps file_hex, and error, with no fields.
            out << (i ? "," : "") << "\n  {\"file\": " << JsonString(file);
            // Non-UTF-8 names come out with U+FFFD in "file", so their exact bytes are also given
            // in hex.
            if (!IsValidUtf8(file)) out << ", \"file_hex\": " << JsonString(Hex(file));
            if (!error.empty()) out << ", \"error\": " << JsonString(error);
            for (const auto& f : fields) out << ", " << JsonString(f.key) << ": " << f.json;
            out << "}";
        } else if (!error.empty()) {
            std::cerr << "lumetra info: " << Printable(error) << '\n';
        } else {
            // The blank separator depends on the file's position in the list, not on how many
            // files were printed before it.
            if (i) out << '\n';
            out << Printable(file) << '\n';
            for (const auto& f : fields) {
                out << "  " << f.label;
                // Pads each label with spaces to 20 columns, so "Pixel X dimension" (17
                // characters) gets 3 spaces. A label of 20 or more characters gets none.
                for (size_t k = f.label.size(); k < 20; ++k) out << ' ';
                out << Printable(f.text) << '\n';
            }
        }
    }
    if (json) out << "\n]\n";
    std::cout << out.str();
    // A single failed file gives kSomeFailed, even when the other files were reported.
    return failed ? kSomeFailed : kOk;
}

}  // namespace

LUMETRA_COMMAND("info", "show format, size, metadata and date of picture files", RunInfo);

}  // namespace lumetra::cli
