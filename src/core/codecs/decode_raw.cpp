// Camera RAW through LibRaw. A reduced decode takes the camera's embedded preview when it is large
// enough; otherwise the raw data is developed (at half size for reduced decodes).

#include <libraw/libraw.h>

#include <memory>
#include <string>

#include "core/codecs/decode_internal.h"
#include "core/codecs/orientation.h"

namespace lumetra::codecs::detail {
namespace {

std::unique_ptr<LibRaw> OpenRaw(std::span<const uint8_t> data) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // LibRaw reports damaged data on stderr by default; the error code tells the caller instead.
    raw->set_dataerror_handler([](void*, const char*, const int) {}, nullptr);
    const int rc = raw->open_buffer(const_cast<uint8_t*>(data.data()), data.size());
    if (rc != LIBRAW_SUCCESS) Fail(std::string("The camera RAW file cannot be read (") + libraw_strerror(rc) + ").");
    return raw;
}

struct ProcessedDeleter {
    void operator()(libraw_processed_image_t* p) const { LibRaw::dcraw_clear_mem(p); }
};

DecodedImage FromProcessed(const libraw_processed_image_t* p, const DecodeOptions& options) {
    if (!p || p->type != LIBRAW_IMAGE_BITMAP || p->bits != 8 || (p->colors != 3 && p->colors != 1))
        Fail("The camera RAW file gave a picture in an unexpected layout.");
    if (static_cast<uint64_t>(p->width) * p->height * p->colors > p->data_size)
        Fail("The camera RAW file gave a picture smaller than it claims.");
    DecodedImage image = NewPicture(p->width, p->height, false, options);
    for (int y = 0; y < p->height; ++y) {
        const uint8_t* s = p->data + static_cast<size_t>(y) * p->width * p->colors;
        PLine line = image.bitmap.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < p->width; ++x, s += p->colors)
            line[x] = p->colors == 3 ? TFColor{s[2], s[1], s[0]} : TFColor{s[0], s[0], s[0]};
    }
    return image;
}

// The camera's preview is stored as the sensor saw it; LibRaw's flip says how the developed picture is
// turned (0 none, 3 half a turn, 5 a quarter turn counter-clockwise, 6 clockwise).
DecodedImage Upright(DecodedImage preview, int flip) {
    ApplyOrientation(preview, flip == 3 ? 3 : flip == 5 ? 8 : flip == 6 ? 6 : 1);
    return preview;
}

}  // namespace

ImageInfo ProbeRaw(std::span<const uint8_t> data) {
    auto raw = OpenRaw(data);
    const auto& s = raw->imgdata.sizes;
    ImageInfo info;
    const bool turned = (s.flip & 4) != 0;
    info.width = turned ? s.height : s.width;
    info.height = turned ? s.width : s.height;
    info.bits_per_sample = 16;
    info.samples_per_pixel = 3;
    return info;
}

DecodedImage DecodeRaw(std::span<const uint8_t> data, const DecodeOptions& options) {
    auto raw = OpenRaw(data);
    const auto& s = raw->imgdata.sizes;
    CheckPictureSize(s.raw_width, s.raw_height, options);
    CheckPictureSize(s.width, s.height, options);
    const bool reduced = options.target_width > 0 && options.target_height > 0;
    if (reduced && raw->unpack_thumb() == LIBRAW_SUCCESS) {
        const auto& t = raw->imgdata.thumbnail;
        const bool big_enough = t.twidth >= options.target_width && t.theight >= options.target_height;
        try {
            if (big_enough && t.tformat == LIBRAW_THUMBNAIL_JPEG && t.thumb && t.tlength > 0)
                return Upright(DecodeJpeg({reinterpret_cast<const uint8_t*>(t.thumb), t.tlength}, options), s.flip);
            if (big_enough && t.tformat == LIBRAW_THUMBNAIL_BITMAP) {
                int err = 0;
                std::unique_ptr<libraw_processed_image_t, ProcessedDeleter> p(raw->dcraw_make_mem_thumb(&err));
                if (p) return Upright(FromProcessed(p.get(), options), s.flip);
            }
        } catch (const Error&) {
            // A damaged preview: develop the raw data instead.
        }
    }
    raw->imgdata.params.output_bps = 8;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.half_size = reduced ? 1 : 0;
    int rc = raw->unpack();
    if (rc == LIBRAW_SUCCESS) rc = raw->dcraw_process();
    if (rc != LIBRAW_SUCCESS) Fail(std::string("The camera RAW file is damaged (") + libraw_strerror(rc) + ").");
    int err = 0;
    std::unique_ptr<libraw_processed_image_t, ProcessedDeleter> p(raw->dcraw_make_mem_image(&err));
    if (!p) Fail(std::string("The camera RAW file cannot be developed (") + libraw_strerror(err) + ").");
    return FromProcessed(p.get(), options);
}

}  // namespace lumetra::codecs::detail
