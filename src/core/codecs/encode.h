#pragma once
// The encoders of the output formats. Each turns a 24-bit picture into the bytes of one file; the
// caller writes them to disk (atomically). Resolutions are dots per inch, 0 when none is to be stored.

#include <cstdint>
#include <string>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/codecs/output_options.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

struct JpegWriteParams {
    int quality = 98;         // 1..100
    double dpi_x = 0, dpi_y = 0;
    const Metadata* metadata = nullptr;  // carried into the file as read (EXIF, XMP, IPTC, ICC)
    bool set_exif_text = false;          // ImageDescription and Copyright := exif_text
    std::string exif_text;               // UTF-8
    bool thumbnail = true;               // EXIF carries a small JPEG of the picture
    // Orientation 1 is written even when the source's EXIF had no Orientation (a source's own Orientation
    // is always rewritten as 1: the picture is upright).
    bool always_orientation = false;
};
// EXIF, when there is any to write, gets a thumbnail made from `pic` and pixel dimensions of `pic`.
std::vector<uint8_t> EncodeJpeg(const Bitmap& pic, const JpegWriteParams& params);

// The EXIF block (TIFF structure, without the "Exif\0\0" prefix) to write with a picture of width × height:
// `source` as read, with the pixel dimensions, an optional text and a thumbnail made from `pic`. Empty when
// there is nothing to write.
std::vector<uint8_t> BuildOutputExif(const std::vector<uint8_t>& source, const Bitmap& pic,
                                     const JpegWriteParams& params);

// depth: Mono (1 bit, black and white), Colors16, Colors256 or TrueColor.
std::vector<uint8_t> EncodeBmp(const Bitmap& pic, Depth depth, double dpi_x, double dpi_y);

// depth: Mono (8-bit grey holding black and white only), Colors256 or TrueColor.
std::vector<uint8_t> EncodeTga(const Bitmap& pic, Depth depth, bool rle);

struct TiffWriteParams {
    Depth depth = Depth::TrueColor;  // Mono, Colors256 or TrueColor
    TiffCompression compression = TiffCompression::Uncompressed;
    int jpeg_quality = kTiffJpegQuality;
    double dpi_x = 0, dpi_y = 0;
    const std::vector<uint8_t>* icc = nullptr;
};
std::vector<uint8_t> EncodeTiff(const Bitmap& pic, const TiffWriteParams& params);

// A 256-colour palette file.
std::vector<uint8_t> EncodePcx(const Bitmap& pic, double dpi_x, double dpi_y);

// depth: Mono, Colors16, Colors256 (palette files) or TrueColor.
std::vector<uint8_t> EncodePng(const Bitmap& pic, Depth depth, double dpi_x, double dpi_y,
                               const std::vector<uint8_t>* icc = nullptr);

// A picture with its opacity (a grey picture of the same size, white opaque) as 8-bit RGBA. The colours
// are taken as given (straight, not premultiplied).
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& pic, const Bitmap& opacity);

struct IcoWriteParams {
    int size = 32;                   // 16, 32 or 64
    Depth depth = Depth::Colors256;  // Colors16 (4 bpp), Colors256 (8 bpp) or TrueColor (32 bpp)
    bool transparent = false;        // pixels of exactly `color` become fully transparent
    Color color = kWhite;
};
std::vector<uint8_t> EncodeIco(const Bitmap& pic, const IcoWriteParams& params);

struct GifWriteParams {
    Depth depth = Depth::Colors256;  // Mono, Colors16 or Colors256
    bool transparent = false;
    Color color = kWhite;
};
std::vector<uint8_t> EncodeGif(const Bitmap& pic, const GifWriteParams& params);

// What the web formats carry besides the pixels, ready to store: the EXIF block (TIFF structure, no
// prefix), the XMP packet and the ICC profile; each empty when there is none.
struct WebMetadata {
    std::vector<uint8_t> exif;
    std::string xmp;
    std::vector<uint8_t> icc;
};

// Common to the web formats: an optional alpha plane (width × height bytes, 255 opaque; empty for none).
struct WebWriteParams {
    const std::vector<uint8_t>* alpha = nullptr;
    WebMetadata metadata;
};

struct WebpWriteParams : WebWriteParams {
    int quality = 90;  // 1..100
    bool lossless = false;
    int effort = 4;    // libwebp's method, 0..6
};
std::vector<uint8_t> EncodeWebp(const Bitmap& pic, const WebpWriteParams& params);

// An animation: each picture shown for its delay in milliseconds, looping for ever. All pictures have the
// same size.
struct WebpFrame {
    Bitmap picture;
    int delay_ms = 100;
};
std::vector<uint8_t> EncodeWebpAnimation(const std::vector<WebpFrame>& frames, const WebpWriteParams& params);

struct AvifWriteParams : WebWriteParams {
    int quality = 80;  // 1..100
    int speed = 6;     // 0 slowest .. 10 fastest
};
std::vector<uint8_t> EncodeAvif(const Bitmap& pic, const AvifWriteParams& params);
// The AV1 quantiser (0 lossless .. 63) that a quality of 1..100 stands for.
int AvifQuantizerForQuality(int quality);

struct JxlWriteParams : WebWriteParams {
    int quality = 90;  // 1..100
    bool lossless = false;
    int effort = 7;    // 1..9
    int threads = 1;   // the library's worker threads for this picture; 1 encodes on the calling thread
};
std::vector<uint8_t> EncodeJxl(const Bitmap& pic, const JxlWriteParams& params);
// The Butteraugli distance (0 lossless, 1 visually lossless .. 15) that a quality of 1..100 stands for.
double JxlDistanceForQuality(int quality);

inline PaletteColor ToPaletteColor(Color c) {
    return {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF), static_cast<uint8_t>((c >> 16) & 0xFF)};
}

}  // namespace lumetra::codecs
