// Camera RAW through LibRaw. A reduced decode takes the camera's embedded preview when it is large
// enough; otherwise the raw data is developed (at half size for reduced decodes).

#include <libraw/libraw.h>

#include <memory>
#include <string>

#include "core/base/lazy_library.h"
#include "core/codecs/decode_internal.h"
#include "core/codecs/orientation.h"

namespace lumetra::codecs::detail {
namespace {

// LibRaw's C interface, opened on first use: a C++ class cannot be looked up by name.
#define LUMETRA_LIBRAW_FUNCTIONS(X) \
    X(libraw_close)                 \
    X(libraw_dcraw_clear_mem)       \
    X(libraw_dcraw_make_mem_image)  \
    X(libraw_dcraw_make_mem_thumb)  \
    X(libraw_dcraw_process)         \
    X(libraw_init)                  \
    X(libraw_open_buffer)           \
    X(libraw_set_dataerror_handler) \
    X(libraw_strerror)              \
    X(libraw_unpack)                \
    X(libraw_unpack_thumb)
LUMETRA_LAZY_LIBRARY(LibRawLibrary, LUMETRA_SONAME_LIBRAW, "the camera RAW decoder (LibRaw)", LUMETRA_LIBRAW_FUNCTIONS);

const LibRawLibrary& Raw() { return LibRawLibrary::Get(); }

struct RawCloser {
    void operator()(libraw_data_t* raw) const { Raw().libraw_close(raw); }
};
using RawFile = std::unique_ptr<libraw_data_t, RawCloser>;

RawFile OpenRaw(std::span<const uint8_t> data) {
    RawFile raw(Raw().libraw_init(LIBRAW_OPTIONS_NONE));
    if (!raw) Fail("The camera RAW decoder could not start.");
    // LibRaw reports damaged data on stderr by default; the error code tells the caller instead.
    Raw().libraw_set_dataerror_handler(raw.get(), [](void*, const char*, const int) {}, nullptr);
    const int rc = Raw().libraw_open_buffer(raw.get(), const_cast<uint8_t*>(data.data()), data.size());
    if (rc != LIBRAW_SUCCESS)
        Fail(std::string("The camera RAW file cannot be read (") + Raw().libraw_strerror(rc) + ").");
    return raw;
}

struct ProcessedDeleter {
    void operator()(libraw_processed_image_t* p) const { Raw().libraw_dcraw_clear_mem(p); }
};

DecodedImage FromProcessed(const libraw_processed_image_t* p, const DecodeOptions& options) {
    if (!p || p->type != LIBRAW_IMAGE_BITMAP || p->bits != 8 || (p->colors != 3 && p->colors != 1))
        Fail("The camera RAW file gave a picture in an unexpected layout.");
    if (static_cast<uint64_t>(p->width) * p->height * p->colors > p->data_size)
        Fail("The camera RAW file gave a picture smaller than it claims.");
    DecodedImage image = NewPicture(p->width, p->height, false, options);
    for (int y = 0; y < p->height; ++y) {
        const uint8_t* s = p->data + static_cast<size_t>(y) * p->width * p->colors;
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < p->width; ++x, s += p->colors)
            line[x] = p->colors == 3 ? Bgr{s[2], s[1], s[0]} : Bgr{s[0], s[0], s[0]};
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
    RawFile raw = OpenRaw(data);
    const auto& s = raw->sizes;
    ImageInfo info;
    const bool turned = (s.flip & 4) != 0;
    info.width = turned ? s.height : s.width;
    info.height = turned ? s.width : s.height;
    info.bits_per_sample = 16;
    info.samples_per_pixel = 3;
    return info;
}

DecodedImage DecodeRaw(std::span<const uint8_t> data, const DecodeOptions& options) {
    RawFile raw = OpenRaw(data);
    const auto& s = raw->sizes;
    CheckPictureSize(s.raw_width, s.raw_height, options);
    CheckPictureSize(s.width, s.height, options);
    const bool reduced = options.target_width > 0 && options.target_height > 0;
    if (reduced && Raw().libraw_unpack_thumb(raw.get()) == LIBRAW_SUCCESS) {
        const auto& t = raw->thumbnail;
        const bool big_enough = t.twidth >= options.target_width && t.theight >= options.target_height;
        try {
            if (big_enough && t.tformat == LIBRAW_THUMBNAIL_JPEG && t.thumb && t.tlength > 0)
                return Upright(DecodeJpeg({reinterpret_cast<const uint8_t*>(t.thumb), t.tlength}, options), s.flip);
            if (big_enough && t.tformat == LIBRAW_THUMBNAIL_BITMAP) {
                int err = 0;
                std::unique_ptr<libraw_processed_image_t, ProcessedDeleter> p(Raw().libraw_dcraw_make_mem_thumb(raw.get(), &err));
                if (p) return Upright(FromProcessed(p.get(), options), s.flip);
            }
        } catch (const Error&) {
            // A damaged preview: develop the raw data instead.
        }
    }
    raw->params.output_bps = 8;
    raw->params.use_camera_wb = 1;
    raw->params.half_size = reduced ? 1 : 0;
    int rc = Raw().libraw_unpack(raw.get());
    if (rc == LIBRAW_SUCCESS) rc = Raw().libraw_dcraw_process(raw.get());
    if (rc != LIBRAW_SUCCESS)
        Fail(std::string("The camera RAW file is damaged (") + Raw().libraw_strerror(rc) + ").");
    int err = 0;
    std::unique_ptr<libraw_processed_image_t, ProcessedDeleter> p(Raw().libraw_dcraw_make_mem_image(raw.get(), &err));
    if (!p) Fail(std::string("The camera RAW file cannot be developed (") + Raw().libraw_strerror(err) + ").");
    return FromProcessed(p.get(), options);
}

}  // namespace lumetra::codecs::detail
