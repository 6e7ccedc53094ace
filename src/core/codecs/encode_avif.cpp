// AVIF output through libavif (AV1 by the encoder it was built with, libaom on Debian): the picture as
// 8-bit 4:2:0 YUV, an optional alpha plane, and the ICC profile, EXIF and XMP in the file's own boxes.

#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/codecs/alpha_rows_internal.h"
#include "core/base/lazy_library.h"
#include "core/codecs/encode.h"

namespace {

// Opened on first use: most runs never need it.
#define LUMETRA_AVIF_FUNCTIONS(X) \
    X(avifEncoderCreate) \
    X(avifEncoderDestroy) \
    X(avifEncoderWrite) \
    X(avifImageCreate) \
    X(avifImageDestroy) \
    X(avifImageRGBToYUV) \
    X(avifImageSetMetadataExif) \
    X(avifImageSetMetadataXMP) \
    X(avifImageSetProfileICC) \
    X(avifRGBImageSetDefaults) \
    X(avifRWDataFree) \
    X(avifResultToString)
LUMETRA_LAZY_LIBRARY(AvifLibrary, LUMETRA_SONAME_AVIF, "the AVIF encoder (libavif)", LUMETRA_AVIF_FUNCTIONS);
const AvifLibrary& Avif() { return AvifLibrary::Get(); }

}  // namespace

namespace lumetra::codecs {

namespace {

// AV1 frames are at most 65536 pixels on a side; libaom's own limit is lower.
constexpr int kMaxSide = 16384;

struct ImageDeleter {
    void operator()(avifImage* i) const { Avif().avifImageDestroy(i); }
};
struct EncoderDeleter {
    void operator()(avifEncoder* e) const { Avif().avifEncoderDestroy(e); }
};

[[noreturn]] void Fail(const char* what, avifResult r) {
    throw Error(std::string("Cannot encode the AVIF picture: ") + what + " (" + Avif().avifResultToString(r) + ").");
}

}  // namespace

int AvifQuantizerForQuality(int quality) {
    // Linear over the quantiser's range, 100 → 0 (lossless quantiser), 1 → 62.
    const int q = std::clamp(quality, 1, 100);
    return ((100 - q) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

std::vector<uint8_t> EncodeAvif(const Bitmap& pic, const AvifWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as AVIF.");
    if (pic.Width > kMaxSide || pic.Height > kMaxSide)
        throw Error("The picture is too large for AVIF (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels; at most " + std::to_string(kMaxSide) + " on a side).");
    const std::vector<uint8_t>* alpha = detail::AlphaToWrite(pic, params.alpha, "AVIF");

    std::unique_ptr<avifImage, ImageDeleter> image(
        Avif().avifImageCreate(static_cast<uint32_t>(pic.Width), static_cast<uint32_t>(pic.Height), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!image) throw Error("Cannot encode the AVIF picture: out of memory.");
    image->yuvRange = AVIF_RANGE_FULL;
    const WebMetadata& meta = params.metadata;
    if (!meta.icc.empty()) {
        Avif().avifImageSetProfileICC(image.get(), meta.icc.data(), meta.icc.size());
    } else {
        // Without a profile the pixels are sRGB; say so in the colour description readers look at first.
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    }
    if (!meta.exif.empty()) Avif().avifImageSetMetadataExif(image.get(), meta.exif.data(), meta.exif.size());
    if (!meta.xmp.empty())
        Avif().avifImageSetMetadataXMP(image.get(), reinterpret_cast<const uint8_t*>(meta.xmp.data()), meta.xmp.size());

    avifRGBImage rgb;
    Avif().avifRGBImageSetDefaults(&rgb, image.get());
    rgb.depth = 8;
    std::vector<uint8_t> bgra;
    if (alpha) {
        bgra = detail::PackedRows(pic, alpha, detail::ChannelOrder::kBgr);
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.pixels = bgra.data();
        rgb.rowBytes = static_cast<uint32_t>(pic.Width) * 4;
    } else {
        // The rows are read only; libavif's struct is not const-qualified.
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.pixels = const_cast<uint8_t*>(pic.row(0));
        rgb.rowBytes = static_cast<uint32_t>(pic.RowInc);
    }
    if (const avifResult r = Avif().avifImageRGBToYUV(image.get(), &rgb); r != AVIF_RESULT_OK) Fail("colour conversion", r);

    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(Avif().avifEncoderCreate());
    if (!encoder) throw Error("Cannot encode the AVIF picture: out of memory.");
    const int quantizer = AvifQuantizerForQuality(params.quality);
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
    encoder->speed = std::clamp(params.speed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
    encoder->maxThreads = 1;  // a batch run already keeps every core busy with a photo each

    avifRWData out = AVIF_DATA_EMPTY;
    const avifResult r = Avif().avifEncoderWrite(encoder.get(), image.get(), &out);
    struct OutGuard {
        avifRWData* d;
        ~OutGuard() { Avif().avifRWDataFree(d); }
    } out_guard{&out};
    if (r != AVIF_RESULT_OK) Fail("the encoder failed", r);
    return std::vector<uint8_t>(out.data, out.data + out.size);
}

}  // namespace lumetra::codecs
