#pragma once
// The choices of the batch window's output formats as one plain record: the GUI, the command line and the
// tests fill it, the output writer reads it. Defaults are those the batch window starts with.

#include <cstdint>
#include <string>

#include "core/imaging/color.h"

namespace lumetra::codecs {

using lumetra::Color;
constexpr Color kWhite = kWhiteColor;

// Index into the batch window's format list (the `OutputFormat` setting).
enum class OutputFormat : int {
    KeepOriginal = 0,
    Jpeg = 1,
    Gif = 2,
    Bmp = 3,
    Tga = 4,
    Tiff = 5,
    Pcx = 6,
    Png = 7,
    Ico = 8,
    Webp = 9,
    Avif = 10,
    Jxl = 11,
};

// Which of the photo's metadata goes into the output.
enum class MetadataChoice : int {
    Keep = 0,           // everything as read
    NoGps = 1,          // everything but the location: GPS fields of EXIF and XMP removed
    CopyrightOnly = 2,  // the author and copyright, and the EXIF text typed in the settings
    None = 3,           // nothing but the colour profile
};

// How the colours of a photo with its own ICC profile are written.
enum class ColorChoice : int {
    Keep = 0,  // the photo's profile, written with it
    Srgb = 1,  // converted to sRGB (perceptual intent) and tagged sRGB
};

// The depths a writer is asked for, as (bits per sample, samples per pixel).
enum class Depth {
    Mono,       // (1, 1) black and white
    Colors16,   // (4, 1) 16-colour palette
    Colors256,  // (8, 1) 256-colour palette
    TrueColor,  // (8, 3) 24-bit
};

enum class BmpBlackWhite {
    Off,        // neither B/W button chosen
    Nearest,    // "B/W": every pixel to the nearer of black and white
    Dithering,  // "B/W dithered": Stucki error diffusion
};

enum class TiffCompression { Uncompressed, Lzw, Jpeg, Zip };

// The palette of animated GIF output (setting `GifAnimationOption`).
enum class GifAnimationOption : int {
    AdaptivePalette = 0,  // optimal 256 colours per frame
    OptimizePalette = 1,  // optimal 256 colours that include the 20 system colours
    ColorJitter = 2,      // the 216-colour web palette with Floyd–Steinberg dithering
};

struct OutputOptions {
    OutputFormat format = OutputFormat::Jpeg;

    // jpeg_setup
    int jpeg_quality = 98;  // 1..100

    // gif_setup (single-frame GIF output)
    bool gif_transparent = false;  // GIF_TC
    Color gif_color = kWhite;     // GIF_C
    Depth gif_depth = Depth::Colors256;  // Mono, Colors16 or Colors256

    // bmp_setup
    BmpBlackWhite bmp_black_white = BmpBlackWhite::Off;
    Depth bmp_depth = Depth::TrueColor;  // Colors16, Colors256 or TrueColor

    // tga_setup
    bool tga_compression = false;        // run-length encoding
    Depth tga_depth = Depth::TrueColor;  // Mono, Colors256 or TrueColor

    // TIF_SETUP
    TiffCompression tif_compression = TiffCompression::Uncompressed;
    Depth tif_depth = Depth::TrueColor;  // Mono, Colors256 or TrueColor

    // ICO_SETUP
    bool ico_transparent = false;       // ico_tc
    Color ico_color = kWhite;          // ico_c
    int ico_size = 32;                  // 16, 32 or 64
    Depth ico_depth = Depth::Colors256; // Colors16 (4 bpp), Colors256 (8 bpp) or TrueColor (32 bpp with alpha)

    // PNG: a palette of 256 colours, or TrueColor (24-bit RGB, no palette)
    Depth png_depth = Depth::Colors256;

    // WebP: lossy at a quality, or lossless; effort is libwebp's method (0 fastest .. 6 smallest)
    int webp_quality = 90;  // 1..100
    bool webp_lossless = false;
    int webp_effort = 4;

    // AVIF: quality (mapped onto the AV1 quantiser) and the encoder's speed (0 slowest .. 10 fastest)
    int avif_quality = 80;  // 1..100
    int avif_speed = 6;

    // JPEG XL: quality (mapped onto the library's distance), or lossless; effort 1 fastest .. 9 smallest
    int jxl_quality = 90;  // 1..100
    bool jxl_lossless = false;
    int jxl_effort = 7;
    // Threads one JPEG XL picture may be encoded with; not saved: the command line sizes it to the cores its
    // workers leave free. The bytes written do not depend on it.
    int jxl_threads = 1;

    MetadataChoice metadata = MetadataChoice::Keep;
    ColorChoice color = ColorChoice::Keep;

    // "New DPI"
    bool new_dpi_enabled = false;  // newdpicheck
    double new_dpi = 96;           // new_dpi, 1..10000

    // From the settings window: EXIF text for JPEG output and the animated GIF palette.
    bool exif_text_enabled = false;  // pic_memo_check
    std::string exif_text;           // Edit1, UTF-8
    GifAnimationOption gif_ani_option = GifAnimationOption::AdaptivePalette;
};

// TIFF JPEG compression is always written at this quality, whatever the JPEG slider says.
constexpr int kTiffJpegQuality = 90;

}  // namespace lumetra::codecs
