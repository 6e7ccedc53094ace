#pragma once
// What the codecs hand to the rest of the engine: a decoded picture with what was read about it, the
// source's metadata as raw blocks for the writer to carry over, and the frames of an animated GIF.

#include <cstdint>
#include <string>
#include <vector>

#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// Detected from the content, never from the extension.
enum class ImageFormat {
    Unknown,
    Jpeg,
    Png,
    Gif,
    Bmp,
    Tiff,
    Tga,
    Pcx,
    Ico,
    Cur,
    Pnm,
    Wbmp,
    Psd,
    Jpeg2000,
    Raw,
    Heif,
    Webp,
};

// The source's metadata exactly as read, so the writer can carry it into the output.
struct Metadata {
    std::vector<uint8_t> exif;  // TIFF-structured EXIF block ("II*\0" / "MM\0*"), without the "Exif\0\0" prefix
    std::string xmp;            // XMP packet (UTF-8)
    std::vector<uint8_t> iptc;  // IPTC-IIM records
    std::vector<uint8_t> icc;   // ICC profile
    bool empty() const { return exif.empty() && xmp.empty() && iptc.empty() && icc.empty(); }
};

// What a file says about itself, read without decoding pixels.
struct ImageInfo {
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;
    int height = 0;
    int bits_per_sample = 8;
    int samples_per_pixel = 3;  // bits per pixel = bits_per_sample × samples_per_pixel
    int frame_count = 1;
    double dpi_x = 0;  // 0 when the file stores no resolution
    double dpi_y = 0;
    bool has_alpha = false;
    int jpeg_quality = 0;  // estimated from the quantisation tables (JPEG only), 0 when unknown
    // How the decoded pixels must still be turned to be seen upright (EXIF Orientation, 1 … 8; see
    // orientation.h). 1 for formats whose decoder turns the picture itself.
    int orientation = 1;
    Metadata metadata;
    // What was passed over to read the file as other readers do (stray bytes between segments, the bitmaps
    // of an array after the first, a damaged stretch of compressed data): the picture can be shown, but the
    // file does not read cleanly, so nothing is rewritten from it.
    std::vector<std::string> warnings;
    int bits_per_pixel() const { return bits_per_sample * samples_per_pixel; }
};

// A decoded picture: 24-bit BGR pixels plus an optional alpha plane of width × height bytes
// (row-major, no padding; 255 opaque). `alpha` is empty when the file has no transparency.
struct DecodedImage {
    Bitmap bitmap;
    std::vector<uint8_t> alpha;
    ImageInfo info;
    // A reduced decode: the bitmap shows the whole picture at a smaller size; info.width × info.height is
    // the full size.
    bool reduced = false;
    bool has_alpha() const { return !alpha.empty(); }
};

struct PaletteColor {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const PaletteColor&) const = default;
};

// One frame of a GIF as stored: palette indexes plus the frame's own or the global palette.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<PaletteColor> palette;  // the local palette, or the global one when the frame has none
    std::vector<uint8_t> indexes;       // width × height palette indexes, row-major, de-interlaced
    bool has_graphic_control = false;
    int delay = 0;     // hundredths of a second
    int disposal = 0;  // 0 unspecified, 1 keep, 2 restore background, 3 restore previous
    bool transparent = false;
    int transparent_index = 0;
};

struct GifAnimation {
    int screen_width = 0, screen_height = 0;
    std::vector<PaletteColor> global_palette;
    int background_index = 0;
    int loop_count = -1;  // -1: no looping extension; 0: loop forever
    std::vector<GifFrame> frames;
    // Why the frames after the last one read were left out (a damaged record, or the pixel limit reached);
    // empty when every frame was read.
    std::string incomplete;
};

}  // namespace lumetra::codecs
