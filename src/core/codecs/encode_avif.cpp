// AVIF output through libavif (AV1 by the encoder it was built with, libaom on Debian): the picture as
// 8-bit 4:2:0 YUV, an optional alpha plane, and the ICC profile, EXIF and XMP in the file's own boxes.

#include <avif/avif.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/codecs/encode.h"

namespace lumetra::codecs {

namespace {

// AV1 frames are at most 65536 pixels on a side; libaom's own limit is lower.
constexpr int kMaxSide = 16384;

struct ImageDeleter {
    void operator()(avifImage* i) const { avifImageDestroy(i); }
};
struct EncoderDeleter {
    void operator()(avifEncoder* e) const { avifEncoderDestroy(e); }
};

[[noreturn]] void Fail(const char* what, avifResult r) {
    throw Error(std::string("Cannot encode the AVIF picture: ") + what + " (" + avifResultToString(r) + ").");
}

}  // namespace

int AvifQuantizerForQuality(int quality) {
    // Linear over the quantiser's range, 100 → 0 (lossless quantiser), 1 → 62.
    const int q = std::clamp(quality, 1, 100);
    return ((100 - q) * AVIF_QUANTIZER_WORST_QUALITY + 50) / 100;
}

std::vector<uint8_t> EncodeAvif(const TFastBMP& pic, const AvifWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as AVIF.");
    if (pic.Width > kMaxSide || pic.Height > kMaxSide)
        throw Error("The picture is too large for AVIF (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels; at most " + std::to_string(kMaxSide) + " on a side).");
    const size_t count = static_cast<size_t>(pic.Width) * static_cast<size_t>(pic.Height);
    const std::vector<uint8_t>* alpha = params.alpha;
    if (alpha && !alpha->empty() && alpha->size() != count)
        throw Error("Cannot write the AVIF picture: its transparency does not match its size.");
    const bool with_alpha =
        alpha && std::any_of(alpha->begin(), alpha->end(), [](uint8_t a) { return a != 255; });

    std::unique_ptr<avifImage, ImageDeleter> image(
        avifImageCreate(static_cast<uint32_t>(pic.Width), static_cast<uint32_t>(pic.Height), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!image) throw Error("Cannot encode the AVIF picture: out of memory.");
    image->yuvRange = AVIF_RANGE_FULL;
    const WebMetadata& meta = params.metadata;
    if (!meta.icc.empty()) {
        avifImageSetProfileICC(image.get(), meta.icc.data(), meta.icc.size());
    } else {
        // Without a profile the pixels are sRGB; say so in the colour description readers look at first.
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    }
    if (!meta.exif.empty()) avifImageSetMetadataExif(image.get(), meta.exif.data(), meta.exif.size());
    if (!meta.xmp.empty())
        avifImageSetMetadataXMP(image.get(), reinterpret_cast<const uint8_t*>(meta.xmp.data()), meta.xmp.size());

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image.get());
    rgb.depth = 8;
    std::vector<uint8_t> bgra;
    if (with_alpha) {
        bgra.resize(count * 4);
        uint8_t* o = bgra.data();
        const uint8_t* a = alpha->data();
        for (int y = 0; y < pic.Height; ++y) {
            const uint8_t* in = pic.row(y);
            for (int x = 0; x < pic.Width; ++x, in += 3, o += 4) {
                o[0] = in[0];
                o[1] = in[1];
                o[2] = in[2];
                o[3] = *a++;
            }
        }
        rgb.format = AVIF_RGB_FORMAT_BGRA;
        rgb.pixels = bgra.data();
        rgb.rowBytes = static_cast<uint32_t>(pic.Width) * 4;
    } else {
        // The rows are read only; libavif's struct is not const-qualified.
        rgb.format = AVIF_RGB_FORMAT_BGR;
        rgb.pixels = const_cast<uint8_t*>(pic.row(0));
        rgb.rowBytes = static_cast<uint32_t>(pic.RowInc);
    }
    if (const avifResult r = avifImageRGBToYUV(image.get(), &rgb); r != AVIF_RESULT_OK) Fail("colour conversion", r);

    std::unique_ptr<avifEncoder, EncoderDeleter> encoder(avifEncoderCreate());
    if (!encoder) throw Error("Cannot encode the AVIF picture: out of memory.");
    const int quantizer = AvifQuantizerForQuality(params.quality);
    encoder->minQuantizer = encoder->maxQuantizer = quantizer;
    encoder->minQuantizerAlpha = encoder->maxQuantizerAlpha = quantizer;
    encoder->speed = std::clamp(params.speed, AVIF_SPEED_SLOWEST, AVIF_SPEED_FASTEST);
    encoder->maxThreads = 1;  // a batch run already keeps every core busy with a photo each

    avifRWData out = AVIF_DATA_EMPTY;
    const avifResult r = avifEncoderWrite(encoder.get(), image.get(), &out);
    struct OutGuard {
        avifRWData* d;
        ~OutGuard() { avifRWDataFree(d); }
    } out_guard{&out};
    if (r != AVIF_RESULT_OK) Fail("the encoder failed", r);
    return std::vector<uint8_t>(out.data, out.data + out.size);
}

}  // namespace lumetra::codecs
