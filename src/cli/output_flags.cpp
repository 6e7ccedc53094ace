/*
 * Turns the output-format options of a command line into codecs::OutputOptions in two passes. Take
 * is called for each argument in turn. Options that need only their own value (format, metadata,
 * colour, dpi, EXIF text, GIF palette, quality) are decoded at once into options_. Options whose
 * meaning depends on the format are held as raw strings or flags. Finish must run after every
 * argument is taken, because only then is the format known: it refuses options that do not apply
 * to that format, sends quality and effort to that format's field and decodes the held strings.
 * Every mistake throws UsageError.
 */
#include "cli/output_flags.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace lumetra::cli {

namespace {

// The EXIF text goes into both ImageDescription and Copyright of a block that must stay under 64 KB.
constexpr std::size_t kMaxExifText = 32000;

using codecs::Depth;
using codecs::OutputFormat;

// Accepts the whole string or nothing: "72.5" gives 72.5, while "300dpi", an empty string, or a
// leading space or plus sign gives nullopt.
std::optional<double> ParseNumber(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A leading # is optional, then exactly six hex digits. For example, "FF8000" reads as 0xFF8000,
// and the swap below gives 0x0080FF, with red in the low byte.
codecs::Color ParseColor(const std::string& s) {
    std::string hex = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (hex.size() != 6 || ec != std::errc() || end != hex.data() + hex.size())
        throw UsageError{"--transparent-color takes RRGGBB in hexadecimal, not \"" + s + "\""};
    // RRGGBB as written to 0x00BBGGRR.
    return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

// An exact, case-sensitive match where the first entry wins; only --format lowercases its value
// before the lookup.
template <typename T, size_t N>
T Lookup(const std::pair<const char*, T> (&table)[N], const std::string& s, const std::string& error) {
    for (const auto& [name, value] : table)
        if (s == name) return value;
    throw UsageError{error};
}

}  // namespace

// Scans up to the first "--", so "-- --help" gives false while "--help --" gives true.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") return false;
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

// A digit string too large for int, such as "99999999999", fails inside from_chars and gets the
// same message as a value outside lo..hi, e.g. "--quality takes a whole number from 1 to 100, not
// "0"".
int ParseInt(const std::string& option, const std::string& s, int lo, int hi) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        throw UsageError{option + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", not \"" + s + "\""};
    return v;
}

const char* const OutputFlags::kHelp =
    "  --format FMT                 jpg (default), gif, bmp, tga, tif, pcx, png, ico, webp, avif, jxl,\n"
    "                               or keep (each photo's own format and extension); any case, jpeg and\n"
    "                               tiff too\n"
    "  --quality N                  1..100: jpg (default 98), webp (90), avif (80), jxl (90)\n"
    "  --lossless                   webp and jxl: keep every pixel exactly\n"
    "  --effort N                   how hard the encoder works: webp 0..6 (default 4), avif 0..10\n"
    "                               (its speed: 0 slowest, default 6), jxl 1..9 (default 7)\n"
    "  --depth D                    colours: gif mono|16|256 (default 256), bmp 16|256|24 (default 24),\n"
    "                               tga and tif mono|256|24 (default 24), ico 16|256|32 (default 256),\n"
    "                               png 256|24 (default 256: a palette; 24: true colour, no palette)\n"
    "  --bw nearest|dither          bmp: reduce to black and white first (dither: Stucki)\n"
    "  --rle                        tga: run-length compression\n"
    "  --tiff-compression C         none (default), lzw, jpeg (always quality 90) or zip\n"
    "  --ico-size N                 16, 32 (default) or 64\n"
    "  --transparent-color RRGGBB   gif and ico: this exact colour becomes transparent\n"
    "  --dpi N                      store N dots per inch (1..10000) instead of the photo's own\n"
    "  --exif-text TEXT             jpg, webp, avif, jxl: EXIF ImageDescription and Copyright\n"
    "  --metadata M                 keep (default), no-gps, copyright-only (Artist, Copyright and the\n"
    "                               EXIF text) or none (only the colour profile)\n"
    "  --colour keep|srgb           keep (default) the photo's colour profile, or convert to sRGB\n"
    "  --gif-palette P              animated GIFs: adaptive (default), optimize or jitter\n";

// Called by the command's own loop for each args[i]. Options that need the format are only stored
// here; Finish checks and decodes them. An option given twice keeps its last value. Returns false,
// with i unchanged, for any argument that is not an output option, so the caller can try its own.
bool OutputFlags::Take(const std::vector<std::string>& args, size_t& i) {
    const std::string& arg = args[i];
    // i moves past the value only when a value is asked for, so bare flags such as --lossless
    // leave it alone; an option given as the last argument throws.
    auto value = [&]() -> const std::string& {
        if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
        return args[++i];
    };
    if (arg == "--format") {
        // Any case, and the longer names people also type (JPEG, TIFF).
        static const std::pair<const char*, OutputFormat> kFormats[] = {
            {"keep", OutputFormat::KeepOriginal}, {"jpg", OutputFormat::Jpeg}, {"jpeg", OutputFormat::Jpeg},
            {"gif", OutputFormat::Gif},           {"bmp", OutputFormat::Bmp},  {"tga", OutputFormat::Tga},
            {"tif", OutputFormat::Tiff},          {"tiff", OutputFormat::Tiff}, {"pcx", OutputFormat::Pcx},
            {"png", OutputFormat::Png},           {"ico", OutputFormat::Ico},   {"webp", OutputFormat::Webp},
            {"avif", OutputFormat::Avif},         {"jxl", OutputFormat::Jxl}};
        const std::string& f = value();
        std::string lower = f;
        // "JPEG" becomes "jpeg" and maps to Jpeg; the error still quotes the spelling as typed.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        options_.format = Lookup(kFormats, lower, "unknown format \"" + f + "\"");
    } else if (arg == "--quality") {
        quality_ = ParseInt(arg, value(), 1, 100);
    } else if (arg == "--lossless") {
        lossless_ = true;
    } else if (arg == "--effort") {
        // Kept as text because its range depends on the format, which may come later on the line
        // (webp 0..6, avif 0..10, jxl 1..9).
        effort_ = value();
    } else if (arg == "--metadata") {
        static const std::pair<const char*, codecs::MetadataChoice> kChoices[] = {
            {"keep", codecs::MetadataChoice::Keep},
            {"no-gps", codecs::MetadataChoice::NoGps},
            {"copyright-only", codecs::MetadataChoice::CopyrightOnly},
            {"none", codecs::MetadataChoice::None}};
        const std::string& m = value();
        options_.metadata =
            Lookup(kChoices, m, "--metadata takes keep, no-gps, copyright-only or none, not \"" + m + "\"");
    } else if (arg == "--colour" || arg == "--color") {
        static const std::pair<const char*, codecs::ColorChoice> kChoices[] = {
            {"keep", codecs::ColorChoice::Keep}, {"srgb", codecs::ColorChoice::Srgb}};
        const std::string& c = value();
        options_.color = Lookup(kChoices, c, arg + " takes keep or srgb, not \"" + c + "\"");
    } else if (arg == "--depth") {
        // Kept as text: a name such as "16" is a depth only for some formats, and Finish checks
        // which.
        depth_ = value();
    } else if (arg == "--bw") {
        bw_ = value();
    } else if (arg == "--rle") {
        rle_ = true;
    } else if (arg == "--tiff-compression") {
        tiff_ = value();
    } else if (arg == "--ico-size") {
        ico_size_ = value();
    } else if (arg == "--transparent-color") {
        color_ = value();
    } else if (arg == "--dpi") {
        const std::string& s = value();
        const auto dpi = ParseNumber(s);
        // Fractions are accepted, e.g. 72.5; the range check is made on the double.
        if (!dpi || *dpi < 1 || *dpi > 10000) throw UsageError{"--dpi takes a number from 1 to 10000, not \"" + s + "\""};
        options_.new_dpi_enabled = true;
        options_.new_dpi = *dpi;
    } else if (arg == "--exif-text") {
        // The size check below sees the text just stored: 32000 bytes written twice make 64000,
        // which stays 1536 bytes under 65536.
        options_.exif_text_enabled = true;
        options_.exif_text = value();
        // Written twice (description and copyright) into EXIF data of at most 64 KB.
        if (options_.exif_text.size() > kMaxExifText)
            throw UsageError{"--exif-text is " + std::to_string(options_.exif_text.size()) +
                             " bytes long; EXIF data holds at most " + std::to_string(kMaxExifText)};
    } else if (arg == "--gif-palette") {
        static const std::pair<const char*, codecs::GifAnimationOption> kPalettes[] = {
            {"adaptive", codecs::GifAnimationOption::AdaptivePalette},
            {"optimize", codecs::GifAnimationOption::OptimizePalette},
            {"jitter", codecs::GifAnimationOption::ColorJitter}};
        const std::string& p = value();
        options_.gif_ani_option = Lookup(kPalettes, p, "--gif-palette takes adaptive, optimize or jitter, not \"" + p + "\"");
    } else {
        return false;
    }
    return true;
}

// Needs every argument taken first, since only then is the format known. Applicability is checked
// before values are decoded, so "--bw foo" with jpg reports that --bw does not apply rather than
// the bad value.
codecs::OutputOptions OutputFlags::Finish() {
    codecs::OutputOptions& o = options_;
    // Throws only when the option was given and the chosen format is not in the list.
    auto only_for = [&](bool given, const char* name, std::initializer_list<OutputFormat> formats) {
        if (!given) return;
        for (OutputFormat f : formats)
            if (o.format == f) return;
        throw UsageError{std::string(name) + " does not apply to this format"};
    };
    only_for(bw_.has_value(), "--bw", {OutputFormat::Bmp});
    only_for(tiff_.has_value(), "--tiff-compression", {OutputFormat::Tiff});
    only_for(ico_size_.has_value(), "--ico-size", {OutputFormat::Ico});
    only_for(rle_, "--rle", {OutputFormat::Tga});
    // Only these files carry EXIF (kept-format runs write it into the photos that are JPEG files).
    only_for(o.exif_text_enabled, "--exif-text",
             {OutputFormat::Jpeg, OutputFormat::KeepOriginal, OutputFormat::Webp, OutputFormat::Avif, OutputFormat::Jxl});
    only_for(quality_.has_value(), "--quality",
             {OutputFormat::Jpeg, OutputFormat::KeepOriginal, OutputFormat::Webp, OutputFormat::Avif, OutputFormat::Jxl});
    only_for(lossless_, "--lossless", {OutputFormat::Webp, OutputFormat::Jxl});
    only_for(effort_.has_value(), "--effort", {OutputFormat::Webp, OutputFormat::Avif, OutputFormat::Jxl});
    // After the check above, the format is Jpeg, KeepOriginal, Webp, Avif or Jxl; the first two
    // share the default branch and set jpeg_quality.
    if (quality_) {
        switch (o.format) {
            case OutputFormat::Webp: o.webp_quality = *quality_; break;
            case OutputFormat::Avif: o.avif_quality = *quality_; break;
            case OutputFormat::Jxl: o.jxl_quality = *quality_; break;
            default: o.jpeg_quality = *quality_; break;
        }
    }
    // Set on every call; the check above has already refused --lossless for formats other than
    // webp and jxl.
    o.webp_lossless = lossless_ && o.format == OutputFormat::Webp;
    o.jxl_lossless = lossless_ && o.format == OutputFormat::Jxl;
    // Only Webp, Avif or Jxl get here, so the default branch means Jxl. For example, --effort 8
    // with webp fails ParseInt's 0..6 and is reported as a range error.
    if (effort_) {
        switch (o.format) {
            case OutputFormat::Webp: o.webp_effort = ParseInt("--effort", *effort_, 0, 6); break;
            case OutputFormat::Avif: o.avif_speed = ParseInt("--effort", *effort_, 0, 10); break;
            default: o.jxl_effort = ParseInt("--effort", *effort_, 1, 9); break;
        }
    }
    only_for(color_.has_value(), "--transparent-color", {OutputFormat::Gif, OutputFormat::Ico});
    o.tga_compression = rle_;
    // One colour sets both the GIF and the ICO fields, whichever of the two formats was chosen.
    if (color_) {
        const codecs::Color c = ParseColor(*color_);
        o.gif_transparent = o.ico_transparent = true;
        o.gif_color = o.ico_color = c;
    }
    if (bw_) {
        static const std::pair<const char*, codecs::BmpBlackWhite> kBw[] = {
            {"nearest", codecs::BmpBlackWhite::Nearest}, {"dither", codecs::BmpBlackWhite::Dithering}};
        o.bmp_black_white = Lookup(kBw, *bw_, "--bw takes nearest or dither, not \"" + *bw_ + "\"");
    }
    if (tiff_) {
        static const std::pair<const char*, codecs::TiffCompression> kKinds[] = {
            {"none", codecs::TiffCompression::Uncompressed}, {"lzw", codecs::TiffCompression::Lzw},
            {"jpeg", codecs::TiffCompression::Jpeg},         {"zip", codecs::TiffCompression::Zip}};
        o.tif_compression =
            Lookup(kKinds, *tiff_, "--tiff-compression takes none, lzw, jpeg or zip, not \"" + *tiff_ + "\"");
    }
    // ParseInt first bounds the value to 16..64, and the second test leaves only the three sizes,
    // so "48" passes the first and fails the second.
    if (ico_size_) {
        o.ico_size = ParseInt("--ico-size", *ico_size_, 16, 64);
        if (o.ico_size != 16 && o.ico_size != 32 && o.ico_size != 64) throw UsageError{"--ico-size takes 16, 32 or 64"};
    }
    // The pair of format and name must match a row: bmp with "16" gives Colors16, while ico with
    // "24", png with "mono" or any depth with jpg match none and throw.
    if (depth_) {
        // Each format offers its own depths, under the names its option group shows.
        struct Choice {
            OutputFormat format;
            const char* name;
            Depth depth;
        };
        static const Choice kChoices[] = {
            {OutputFormat::Gif, "mono", Depth::Mono},      {OutputFormat::Gif, "16", Depth::Colors16},
            {OutputFormat::Gif, "256", Depth::Colors256},  {OutputFormat::Bmp, "16", Depth::Colors16},
            {OutputFormat::Bmp, "256", Depth::Colors256},  {OutputFormat::Bmp, "24", Depth::TrueColor},
            {OutputFormat::Tga, "mono", Depth::Mono},      {OutputFormat::Tga, "256", Depth::Colors256},
            {OutputFormat::Tga, "24", Depth::TrueColor},   {OutputFormat::Tiff, "mono", Depth::Mono},
            {OutputFormat::Tiff, "256", Depth::Colors256}, {OutputFormat::Tiff, "24", Depth::TrueColor},
            {OutputFormat::Ico, "16", Depth::Colors16},    {OutputFormat::Ico, "256", Depth::Colors256},
            {OutputFormat::Ico, "32", Depth::TrueColor},   {OutputFormat::Png, "256", Depth::Colors256},
            {OutputFormat::Png, "24", Depth::TrueColor}};
        bool found = false;
        for (const Choice& c : kChoices) {
            if (c.format != o.format || *depth_ != c.name) continue;
            found = true;
            switch (o.format) {
                case OutputFormat::Gif: o.gif_depth = c.depth; break;
                case OutputFormat::Bmp: o.bmp_depth = c.depth; break;
                case OutputFormat::Tga: o.tga_depth = c.depth; break;
                case OutputFormat::Tiff: o.tif_depth = c.depth; break;
                case OutputFormat::Png: o.png_depth = c.depth; break;
                // Ico is the only format in the table left for this branch.
                default: o.ico_depth = c.depth; break;
            }
        }
        if (!found) throw UsageError{"--depth " + *depth_ + " is not offered for this format"};
    }
    // Finish changes options_ in place and returns a copy of the result.
    return o;
}

}  // namespace lumetra::cli
