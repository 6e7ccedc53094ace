// lumetra convert: photos written in another format with the batch window's output options, for scripts
// and for checking the writers by hand.

#include <charconv>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/batch/output_writer.h"
#include "core/codecs/image_data.h"
#include "core/codecs/output_options.h"
#include "core/error.h"

namespace lumetra::cli {
namespace {

namespace fs = std::filesystem;
using codecs::Depth;
using codecs::OutputFormat;

constexpr const char* kConvertUsage =
    "Usage: lumetra convert IN... -o OUT_DIR [options]\n"
    "\n"
    "Writes each photo into OUT_DIR under its own name with the output format's extension.\n"
    "\n"
    "  -o, --output DIR             output folder (created when missing)\n"
    "  --format FMT                 jpg (default), gif, bmp, tga, tif, pcx, png, ico, or keep (each\n"
    "                               photo's own format and extension)\n"
    "  --quality N                  JPEG quality 1..100 (default 98)\n"
    "  --depth D                    colours: gif mono|16|256 (default 256), bmp 16|256|24 (default 24),\n"
    "                               tga and tif mono|256|24 (default 24), ico 16|256|32 (default 256)\n"
    "  --bw nearest|dither          bmp: reduce to black and white first (dither: Stucki)\n"
    "  --rle                        tga: run-length compression\n"
    "  --tiff-compression C         none (default), lzw, jpeg (always quality 90) or zip\n"
    "  --ico-size N                 16, 32 (default) or 64\n"
    "  --transparent-color RRGGBB   gif and ico: this exact colour becomes transparent\n"
    "  --dpi N                      store N dots per inch (1..10000) instead of the photo's own\n"
    "  --exif-text TEXT             jpg: EXIF ImageDescription and Copyright\n"
    "  --gif-palette P              animated GIFs: adaptive (default), optimize or jitter\n"
    "  --overwrite                  replace existing files (otherwise they are skipped as failures)\n";

struct UsageError {
    std::string message;
};

std::optional<double> ParseNumber(const std::string& s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

int ParseInt(const std::string& option, const std::string& s, int lo, int hi) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi)
        throw UsageError{option + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                         ", not \"" + s + "\""};
    return v;
}

codecs::TColor ParseColour(const std::string& s) {
    std::string hex = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    unsigned v = 0;
    const auto [end, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (hex.size() != 6 || ec != std::errc() || end != hex.data() + hex.size())
        throw UsageError{"--transparent-color takes RRGGBB in hexadecimal, not \"" + s + "\""};
    // RRGGBB as written to 0x00BBGGRR.
    return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
}

struct ConvertArgs {
    std::vector<fs::path> inputs;
    fs::path output;
    codecs::OutputOptions options;
    bool overwrite = false;
};

ConvertArgs Parse(const std::vector<std::string>& args) {
    ConvertArgs a;
    std::optional<std::string> depth, bw, tiff, ico_size, colour;
    bool rle = false;
    auto value = [&](size_t& i) -> const std::string& {
        if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
        return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-o" || arg == "--output") {
            a.output = value(i);
        } else if (arg == "--format") {
            const std::string& f = value(i);
            const std::pair<const char*, OutputFormat> formats[] = {
                {"keep", OutputFormat::KeepOriginal}, {"jpg", OutputFormat::Jpeg}, {"gif", OutputFormat::Gif},
                {"bmp", OutputFormat::Bmp},           {"tga", OutputFormat::Tga},  {"tif", OutputFormat::Tiff},
                {"pcx", OutputFormat::Pcx},           {"png", OutputFormat::Png},  {"ico", OutputFormat::Ico}};
            bool found = false;
            for (const auto& [name, format] : formats)
                if (f == name) {
                    a.options.format = format;
                    found = true;
                }
            if (!found) throw UsageError{"unknown format \"" + f + "\""};
        } else if (arg == "--quality") {
            a.options.jpeg_quality = ParseInt(arg, value(i), 1, 100);
        } else if (arg == "--depth") {
            depth = value(i);
        } else if (arg == "--bw") {
            bw = value(i);
        } else if (arg == "--rle") {
            rle = true;
        } else if (arg == "--tiff-compression") {
            tiff = value(i);
        } else if (arg == "--ico-size") {
            ico_size = value(i);
        } else if (arg == "--transparent-color") {
            colour = value(i);
        } else if (arg == "--dpi") {
            const std::string& s = value(i);
            const auto dpi = ParseNumber(s);
            if (!dpi || *dpi < 1 || *dpi > 10000) throw UsageError{"--dpi takes a number from 1 to 10000, not \"" + s + "\""};
            a.options.new_dpi_enabled = true;
            a.options.new_dpi = *dpi;
        } else if (arg == "--exif-text") {
            a.options.exif_text_enabled = true;
            a.options.exif_text = value(i);
        } else if (arg == "--gif-palette") {
            const std::string& p = value(i);
            if (p == "adaptive")
                a.options.gif_ani_option = codecs::GifAniOption::AdaptivePalette;
            else if (p == "optimize")
                a.options.gif_ani_option = codecs::GifAniOption::OptimizePalette;
            else if (p == "jitter")
                a.options.gif_ani_option = codecs::GifAniOption::ColorJitter;
            else
                throw UsageError{"--gif-palette takes adaptive, optimize or jitter, not \"" + p + "\""};
        } else if (arg == "--overwrite") {
            a.overwrite = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            a.inputs.emplace_back(arg);
        }
    }
    if (a.inputs.empty()) throw UsageError{"no photos given"};
    if (a.output.empty()) throw UsageError{"no output folder given (-o DIR)"};

    codecs::OutputOptions& o = a.options;
    auto only_for = [&](const std::optional<std::string>& opt, const char* name, OutputFormat f) {
        if (opt && o.format != f) throw UsageError{std::string(name) + " does not apply to this format"};
    };
    only_for(bw, "--bw", OutputFormat::Bmp);
    only_for(tiff, "--tiff-compression", OutputFormat::Tiff);
    only_for(ico_size, "--ico-size", OutputFormat::Ico);
    if (rle && o.format != OutputFormat::Tga) throw UsageError{"--rle does not apply to this format"};
    o.tga_compression = rle;
    if (colour && o.format != OutputFormat::Gif && o.format != OutputFormat::Ico)
        throw UsageError{"--transparent-color does not apply to this format"};
    if (colour) {
        const codecs::TColor c = ParseColour(*colour);
        o.gif_transparent = o.ico_transparent = true;
        o.gif_color = o.ico_color = c;
    }
    if (bw) {
        if (*bw == "nearest")
            o.bmp_black_white = codecs::BmpBlackWhite::Nearest;
        else if (*bw == "dither")
            o.bmp_black_white = codecs::BmpBlackWhite::Dithering;
        else
            throw UsageError{"--bw takes nearest or dither, not \"" + *bw + "\""};
    }
    if (tiff) {
        const std::pair<const char*, codecs::TiffCompression> kinds[] = {
            {"none", codecs::TiffCompression::Uncompressed}, {"lzw", codecs::TiffCompression::Lzw},
            {"jpeg", codecs::TiffCompression::Jpeg},         {"zip", codecs::TiffCompression::Zip}};
        bool found = false;
        for (const auto& [name, kind] : kinds)
            if (*tiff == name) {
                o.tif_compression = kind;
                found = true;
            }
        if (!found) throw UsageError{"--tiff-compression takes none, lzw, jpeg or zip, not \"" + *tiff + "\""};
    }
    if (ico_size) o.ico_size = ParseInt("--ico-size", *ico_size, 16, 64);
    if (ico_size && o.ico_size != 16 && o.ico_size != 32 && o.ico_size != 64)
        throw UsageError{"--ico-size takes 16, 32 or 64"};
    if (depth) {
        // Each format offers its own depths, under the names its option group shows.
        struct Choice {
            OutputFormat format;
            const char* name;
            Depth depth;
        };
        static const Choice kChoices[] = {
            {OutputFormat::Gif, "mono", Depth::Mono},       {OutputFormat::Gif, "16", Depth::Colors16},
            {OutputFormat::Gif, "256", Depth::Colors256},   {OutputFormat::Bmp, "16", Depth::Colors16},
            {OutputFormat::Bmp, "256", Depth::Colors256},   {OutputFormat::Bmp, "24", Depth::TrueColor},
            {OutputFormat::Tga, "mono", Depth::Mono},       {OutputFormat::Tga, "256", Depth::Colors256},
            {OutputFormat::Tga, "24", Depth::TrueColor},    {OutputFormat::Tiff, "mono", Depth::Mono},
            {OutputFormat::Tiff, "256", Depth::Colors256},  {OutputFormat::Tiff, "24", Depth::TrueColor},
            {OutputFormat::Ico, "16", Depth::Colors16},     {OutputFormat::Ico, "256", Depth::Colors256},
            {OutputFormat::Ico, "32", Depth::TrueColor}};
        bool found = false;
        for (const Choice& c : kChoices) {
            if (c.format != o.format || *depth != c.name) continue;
            found = true;
            switch (o.format) {
                case OutputFormat::Gif: o.gif_depth = c.depth; break;
                case OutputFormat::Bmp: o.bmp_depth = c.depth; break;
                case OutputFormat::Tga: o.tga_depth = c.depth; break;
                case OutputFormat::Tiff: o.tif_depth = c.depth; break;
                default: o.ico_depth = c.depth; break;
            }
        }
        if (!found) throw UsageError{"--depth " + *depth + " is not offered for this format"};
    }
    return a;
}

// TODO: read photos through the codecs' decoder (lumetra::codecs::Decode, with every frame of a GIF) once
// it is part of the engine; until then every photo fails with this message.
codecs::DecodedImage LoadPhoto(const fs::path& path) {
    throw Error("Cannot read \"" + path.string() + "\": this build of lumetra has no photo reader yet.");
}

// The photo's file name with everything after its last "." replaced by the output extension.
fs::path TargetFor(const fs::path& folder, const fs::path& source, const std::string& ext) {
    std::string name = source.filename().string();
    const size_t dot = name.rfind('.');
    if (!ext.empty()) name = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + ext;
    return folder / name;
}

int Convert(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kConvertUsage;
        return kOk;
    }
    ConvertArgs a;
    try {
        a = Parse(args);
    } catch (const UsageError& e) {
        std::cerr << "lumetra convert: " << e.message << "\n\n" << kConvertUsage;
        return kUsage;
    }
    std::error_code ec;
    fs::create_directories(a.output, ec);
    if (!fs::is_directory(a.output)) {
        std::cerr << "lumetra convert: cannot use the output folder \"" << a.output.string() << "\"\n";
        return kSomeFailed;
    }
    int failures = 0;
    for (const fs::path& input : a.inputs) {
        try {
            const fs::path target = TargetFor(a.output, input, batch::OutputExtension(a.options.format, input));
            if (!a.overwrite && fs::exists(target))
                throw Error("\"" + target.string() + "\" exists (use --overwrite to replace it).");
            const codecs::DecodedImage photo = LoadPhoto(input);
            const batch::WriteSource source{input, &photo.info, nullptr};
            batch::Write(target, photo.bitmap, source, a.options,
                         [](const TFastBMP& frame) { return TFastBMP::CreateCopy(frame); });
            std::cout << target.string() << '\n';
        } catch (const std::exception& e) {
            std::cerr << "lumetra convert: " << e.what() << '\n';
            ++failures;
        }
    }
    return failures ? kSomeFailed : kOk;
}

}  // namespace

LUMETRA_COMMAND("convert", "write photos in another image format with its options", Convert);

}  // namespace lumetra::cli
