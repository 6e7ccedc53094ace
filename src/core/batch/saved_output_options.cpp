/*
 * Loads and stores the batch output options as integers in the [Setup] section of the settings
 * file. ReadSavedOutputOptions starts from a default-constructed OutputOptions. It replaces a
 * field only when SetupReader finds an integer that passes that field's range or list check.
 * SaveOutputOptions writes every field back as decimal text under the same keys, so enums and
 * bools go out as the numbers the reader compares against. The key names in the two functions must
 * stay identical.
 */
#include "core/batch/saved_output_options.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.h"

namespace lumetra::batch {

namespace {

using codecs::Depth;
using codecs::OutputOptions;

// A number of the [Setup] section when it is one of `allowed` (or within [lo, hi]); the default otherwise.
class SetupReader {
public:
    explicit SetupReader(const platform::Settings& settings) : ini_(settings.ini()) {}

    // A missing key, unparsable text or a value outside [lo, hi] all give def. Example:
    // JpegQuality=0 reads as the default quality.
    int Range(const char* key, int lo, int hi, int def) const {
        const auto v = Number(key);
        return v && *v >= lo && *v <= hi ? int(*v) : def;
    }
    // Any nonzero integer is true, so "2" reads as true; a missing or non-numeric value gives def.
    bool Bool(const char* key, bool def) const {
        const auto v = Number(key);
        return v ? *v != 0 : def;
    }
    template <typename Enum>
    Enum OneOf(const char* key, std::initializer_list<Enum> allowed, Enum def) const {
        const auto v = Number(key);
        if (!v) return def;
        for (const Enum e : allowed)
            if (static_cast<long long>(e) == *v) return e;
        return def;
    }

private:
    // A missing key and text that ParseIniInteger rejects both give nullopt, so callers treat them
    // alike.
    std::optional<long long> Number(const char* key) const {
        const auto text = ini_.Find(platform::kSetupSection, key);
        return text ? platform::ParseIniInteger(*text) : std::nullopt;
    }

    platform::IniFile ini_;
};

constexpr int kLargestColor = 0xFFFFFF;

}  // namespace

OutputOptions ReadSavedOutputOptions(const platform::Settings& settings) {
    const SetupReader r(settings);
    // d supplies each field's fallback, so one bad key affects only its own option.
    const OutputOptions d;
    OutputOptions o;
    // Any integer from KeepOriginal to Jxl inclusive is accepted and cast to a format.
    o.format = codecs::OutputFormat(r.Range("OutputFormat", int(codecs::OutputFormat::KeepOriginal),
                                            int(codecs::OutputFormat::Jxl), int(d.format)));
    o.jpeg_quality = r.Range("JpegQuality", 1, 100, d.jpeg_quality);
    o.gif_transparent = r.Bool("GifTransparent", d.gif_transparent);
    o.gif_color = r.Range("GifTransparentColor", 0, kLargestColor, d.gif_color);
    o.gif_depth = r.OneOf("GifDepth", {Depth::Mono, Depth::Colors16, Depth::Colors256}, d.gif_depth);
    o.bmp_black_white = r.OneOf("BmpBlackWhite",
                                {codecs::BmpBlackWhite::Off, codecs::BmpBlackWhite::Nearest,
                                 codecs::BmpBlackWhite::Dithering},
                                d.bmp_black_white);
    o.bmp_depth = r.OneOf("BmpDepth", {Depth::Colors16, Depth::Colors256, Depth::TrueColor}, d.bmp_depth);
    o.tga_compression = r.Bool("TgaCompression", d.tga_compression);
    o.tga_depth = r.OneOf("TgaDepth", {Depth::Mono, Depth::Colors256, Depth::TrueColor}, d.tga_depth);
    o.tif_compression = r.OneOf("TifCompression",
                                {codecs::TiffCompression::Uncompressed, codecs::TiffCompression::Lzw,
                                 codecs::TiffCompression::Jpeg, codecs::TiffCompression::Zip},
                                d.tif_compression);
    o.tif_depth = r.OneOf("TifDepth", {Depth::Mono, Depth::Colors256, Depth::TrueColor}, d.tif_depth);
    o.ico_transparent = r.Bool("IcoTransparent", d.ico_transparent);
    o.ico_color = r.Range("IcoTransparentColor", 0, kLargestColor, d.ico_color);
    // The icon sizes are plain ints compared directly with the stored number.
    o.ico_size = r.OneOf("IcoSize", {16, 32, 64}, d.ico_size);
    o.ico_depth = r.OneOf("IcoDepth", {Depth::Colors16, Depth::Colors256, Depth::TrueColor}, d.ico_depth);
    o.webp_quality = r.Range("WebpQuality", 1, 100, d.webp_quality);
    o.webp_lossless = r.Bool("WebpLossless", d.webp_lossless);
    o.webp_effort = r.Range("WebpEffort", 0, 6, d.webp_effort);
    o.avif_quality = r.Range("AvifQuality", 1, 100, d.avif_quality);
    o.avif_speed = r.Range("AvifSpeed", 0, 10, d.avif_speed);
    o.jxl_quality = r.Range("JxlQuality", 1, 100, d.jxl_quality);
    o.jxl_lossless = r.Bool("JxlLossless", d.jxl_lossless);
    o.jxl_effort = r.Range("JxlEffort", 1, 9, d.jxl_effort);
    o.metadata = r.OneOf("Metadata",
                         {codecs::MetadataChoice::Keep, codecs::MetadataChoice::NoGps,
                          codecs::MetadataChoice::CopyrightOnly, codecs::MetadataChoice::None},
                         d.metadata);
    o.color = r.OneOf("ColourConversion", {codecs::ColorChoice::Keep, codecs::ColorChoice::Srgb}, d.color);
    o.new_dpi_enabled = r.Bool("NewDpiCheck", d.new_dpi_enabled);
    // d.new_dpi is converted to int to fit Range's int default.
    o.new_dpi = r.Range("NewDpi", 1, 10000, int(d.new_dpi));
    return o;
}

bool SaveOutputOptions(platform::Settings& settings, const OutputOptions& o) {
    // Casting through long long gives one text form for bools (0 or 1), enums (their underlying
    // value) and ints, matching what SetupReader parses.
    auto n = [](auto v) { return std::to_string(static_cast<long long>(v)); };
    const std::vector<std::pair<std::string, std::string>> values = {
        {"OutputFormat", n(o.format)},
        {"JpegQuality", n(o.jpeg_quality)},
        {"GifTransparent", n(o.gif_transparent)},
        {"GifTransparentColor", n(o.gif_color)},
        {"GifDepth", n(o.gif_depth)},
        {"BmpBlackWhite", n(o.bmp_black_white)},
        {"BmpDepth", n(o.bmp_depth)},
        {"TgaCompression", n(o.tga_compression)},
        {"TgaDepth", n(o.tga_depth)},
        {"TifCompression", n(o.tif_compression)},
        {"TifDepth", n(o.tif_depth)},
        {"IcoTransparent", n(o.ico_transparent)},
        {"IcoTransparentColor", n(o.ico_color)},
        {"IcoSize", n(o.ico_size)},
        {"IcoDepth", n(o.ico_depth)},
        {"WebpQuality", n(o.webp_quality)},
        {"WebpLossless", n(o.webp_lossless)},
        {"WebpEffort", n(o.webp_effort)},
        {"AvifQuality", n(o.avif_quality)},
        {"AvifSpeed", n(o.avif_speed)},
        {"JxlQuality", n(o.jxl_quality)},
        {"JxlLossless", n(o.jxl_lossless)},
        {"JxlEffort", n(o.jxl_effort)},
        {"Metadata", n(o.metadata)},
        {"ColourConversion", n(o.color)},
        {"NewDpiCheck", n(o.new_dpi_enabled)},
        {"NewDpi", n(o.new_dpi)},
    };
    // An Error thrown while writing becomes false; other exception types are not caught here.
    try {
        settings.ini().WriteStrings(platform::kSetupSection, values);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace lumetra::batch
