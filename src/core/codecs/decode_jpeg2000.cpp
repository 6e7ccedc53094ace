// JPEG 2000 (.jp2 boxes or a raw .j2k codestream) through OpenJPEG, from memory.

#include <openjpeg.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/lazy_library.h"
#include "core/codecs/decode_internal.h"

namespace {

// Opened on first use: most runs never need it.
#define LUMETRA_OPENJPEG_FUNCTIONS(X) \
    X(opj_create_decompress) \
    X(opj_decode) \
    X(opj_destroy_codec) \
    X(opj_end_decompress) \
    X(opj_image_destroy) \
    X(opj_read_header) \
    X(opj_set_default_decoder_parameters) \
    X(opj_set_error_handler) \
    X(opj_set_info_handler) \
    X(opj_set_warning_handler) \
    X(opj_setup_decoder) \
    X(opj_stream_default_create) \
    X(opj_stream_destroy) \
    X(opj_stream_set_read_function) \
    X(opj_stream_set_seek_function) \
    X(opj_stream_set_skip_function) \
    X(opj_stream_set_user_data) \
    X(opj_stream_set_user_data_length)
LUMETRA_LAZY_LIBRARY(OpenJpegLibrary, LUMETRA_SONAME_OPENJPEG, "the JPEG 2000 decoder", LUMETRA_OPENJPEG_FUNCTIONS);
// Every OpenJPEG call in this file goes through this accessor.
const OpenJpegLibrary& OpenJpeg() { return OpenJpegLibrary::Get(); }

}  // namespace

namespace lumetra::codecs::detail {
namespace {

// The read position over the in-memory file, shared by the three stream callbacks; pos never
// exceeds data.size().
struct Jp2Source {
    std::span<const uint8_t> data;
    uint64_t pos = 0;
};

// Copies up to n bytes from pos; when nothing is left it returns (OPJ_SIZE_T)-1, which OpenJPEG
// reads as end of stream. For example, with 10 bytes left and n = 64, it copies 10.
OPJ_SIZE_T ReadFn(void* buf, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Jp2Source*>(user);
    if (s->pos >= s->data.size()) return static_cast<OPJ_SIZE_T>(-1);
    const uint64_t take = std::min<uint64_t>(n, s->data.size() - s->pos);
    std::memcpy(buf, s->data.data() + s->pos, static_cast<size_t>(take));
    s->pos += take;
    return static_cast<OPJ_SIZE_T>(take);
}
// Only forward skips are allowed; a negative skip or one past the end returns -1 and leaves pos
// unchanged. Because pos never exceeds the size, the subtraction cannot wrap.
OPJ_OFF_T SkipFn(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Jp2Source*>(user);
    if (n < 0 || static_cast<uint64_t>(n) > s->data.size() - s->pos) return -1;
    s->pos += static_cast<uint64_t>(n);
    return n;
}
// An absolute seek; seeking exactly to the end is allowed, but seeking beyond it fails.
OPJ_BOOL SeekFn(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Jp2Source*>(user);
    if (n < 0 || static_cast<uint64_t>(n) > s->data.size()) return OPJ_FALSE;
    s->pos = static_cast<uint64_t>(n);
    return OPJ_TRUE;
}
// Discards OpenJPEG's messages; failures are caught from the return values instead.
void Quiet(const char*, void*) {}

// The stream keeps &src as its user data, so a Jp2Decoder must stay where it was built. The image
// is destroyed in the destructor body, before the stream and codec members.
struct Jp2Decoder {
    Jp2Source src;
    std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec{nullptr, OpenJpeg().opj_destroy_codec};
    std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream{nullptr, OpenJpeg().opj_stream_destroy};
    opj_image_t* image = nullptr;
    ~Jp2Decoder() {
        if (image) OpenJpeg().opj_image_destroy(image);
    }

    explicit Jp2Decoder(std::span<const uint8_t> data) {
        src.data = data;
        // A JP2 file begins with a box length whose high bytes are zero, while a raw codestream
        // begins with 0xFF, so two leading zero bytes select the JP2 reader.
        const bool jp2 = data.size() >= 4 && data[0] == 0 && data[1] == 0;
        codec.reset(OpenJpeg().opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        if (!codec) Fail("The JPEG 2000 decoder could not start.");
        OpenJpeg().opj_set_error_handler(codec.get(), Quiet, nullptr);
        OpenJpeg().opj_set_warning_handler(codec.get(), Quiet, nullptr);
        OpenJpeg().opj_set_info_handler(codec.get(), Quiet, nullptr);
        opj_dparameters_t params;
        OpenJpeg().opj_set_default_decoder_parameters(&params);
        if (!OpenJpeg().opj_setup_decoder(codec.get(), &params)) Fail("The JPEG 2000 decoder could not start.");
        stream.reset(OpenJpeg().opj_stream_default_create(OPJ_TRUE));
        if (!stream) Fail("The JPEG 2000 decoder could not start.");
        OpenJpeg().opj_stream_set_user_data(stream.get(), &src, nullptr);
        // Gives OpenJPEG the total length so it knows where the data ends.
        OpenJpeg().opj_stream_set_user_data_length(stream.get(), data.size());
        OpenJpeg().opj_stream_set_read_function(stream.get(), ReadFn);
        OpenJpeg().opj_stream_set_skip_function(stream.get(), SkipFn);
        OpenJpeg().opj_stream_set_seek_function(stream.get(), SeekFn);
        // Reads only the header; the component sample buffers are filled later by opj_decode.
        if (!OpenJpeg().opj_read_header(stream.get(), codec.get(), &image) || !image || image->numcomps == 0)
            Fail("The JPEG 2000 file is damaged (unreadable header).");
    }
};

}  // namespace

ImageInfo ProbeJpeg2000(std::span<const uint8_t> data) {
    Jp2Decoder d(data);
    ImageInfo info;
    const opj_image_t* im = d.image;
    // The extents are x1 - x0 and y1 - y0, clamped to fit an int.
    info.width = static_cast<int>(std::min<OPJ_UINT32>(im->x1 - im->x0, INT32_MAX));
    info.height = static_cast<int>(std::min<OPJ_UINT32>(im->y1 - im->y0, INT32_MAX));
    info.samples_per_pixel = static_cast<int>(im->numcomps);
    // Only the first component's precision is reported.
    info.bits_per_sample = static_cast<int>(im->comps[0].prec);
    info.has_alpha = im->numcomps == 2 || im->numcomps == 4;
    return info;
}

DecodedImage DecodeJpeg2000(std::span<const uint8_t> data, const DecodeOptions& options) {
    Jp2Decoder d(data);
    opj_image_t* im = d.image;
    // The extents are computed in 64 bits, so CheckPictureSize sees the true size.
    const int64_t w = static_cast<int64_t>(im->x1) - im->x0, h = static_cast<int64_t>(im->y1) - im->y0;
    CheckPictureSize(w, h, options);
    if (!OpenJpeg().opj_decode(d.codec.get(), d.stream.get(), im) || !OpenJpeg().opj_end_decompress(d.codec.get(), d.stream.get()))
        Fail("The JPEG 2000 file is damaged.");
    const unsigned n = im->numcomps;
    // Checked before sampling, which divides by dx and dy and shifts by prec; a zero there or a
    // precision above 31 would break that arithmetic.
    for (unsigned c = 0; c < n; ++c)
        if (!im->comps[c].data || im->comps[c].dx == 0 || im->comps[c].dy == 0 || im->comps[c].prec == 0 ||
            im->comps[c].prec > 31)
            Fail("The JPEG 2000 file is damaged (a component has no data).");
    const bool color = n >= 3;
    const bool alpha = n == 2 || n >= 4;
    // With colour, components 0–2 are taken as R, G, B and component 3 as alpha; with grey,
    // component 0 is the level and component 1 is alpha.
    const unsigned alpha_comp = color ? 3 : 1;
    DecodedImage image = NewPicture(static_cast<int>(w), static_cast<int>(h), alpha, options);
    // Component samples at (x, y) of the full grid, with sub-sampled components stretched.
    auto sample = [&](unsigned c, int64_t x, int64_t y) -> uint8_t {
        const opj_image_comp_t& comp = im->comps[c];
        // Stretches sub-sampled components: with dx = 2, x = 5 reads column 2. Coordinates past
        // the component's edge repeat its last row or column.
        int64_t cx = x / comp.dx, cy = y / comp.dy;
        if (cx >= comp.w) cx = comp.w - 1;
        if (cy >= comp.h) cy = comp.h - 1;
        if (cx < 0 || cy < 0) return 0;
        int64_t v = comp.data[cy * comp.w + cx];
        // Signed samples are shifted up by half their range, so at prec 8 a value of -128 becomes
        // 0.
        if (comp.sgnd) v += int64_t{1} << (comp.prec - 1);
        const int64_t max = (int64_t{1} << comp.prec) - 1;
        if (v < 0) v = 0;
        if (v > max) v = max;
        // Rescales to 0–255 with rounding: at prec 12, max is 4095, so v = 2048 gives (522240 +
        // 2047) / 4095 = 128.
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    };
    for (int64_t y = 0; y < h; ++y) {
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        for (int64_t x = 0; x < w; ++x) {
            if (color) {
                // Components are stored in the Bitmap's BGR order with no colour-space conversion.
                line[x] = {sample(2, x, y), sample(1, x, y), sample(0, x, y)};
            } else {
                const uint8_t v = sample(0, x, y);
                line[x] = {v, v, v};
            }
            if (alpha) image.alpha[static_cast<size_t>(y * w + x)] = sample(alpha_comp, x, y);
        }
    }
    // If every alpha value turned out to be 255, the plane is dropped.
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
