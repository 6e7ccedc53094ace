// PNG output through libpng: palette images at 1, 4 or 8 bits, or 24-bit RGB; pHYs for the resolution.

#include <csetjmp>
#include <cstring>
#include <string>

#include "core/codecs/encode.h"
#include "core/codecs/png_library.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

using detail::Png;
using detail::PngJumpBuffer;

namespace {

// Growing in-memory output for libpng: OnWrite appends at size within capacity bytes, and OnError
// fills message before jumping out. The caller owns data and frees it whether or not the write
// succeeded.
struct Sink {
    unsigned char* data = nullptr;  // malloc'd: libpng may leave by longjmp, so no C++ container here
    size_t size = 0, capacity = 0;
    bool failed = false;
    // Zero-filled, and OnError copies at most 199 bytes into it, so the text stays terminated even
    // when cut short.
    char message[200] = {};
};

// Appends n bytes, growing the buffer first when they do not fit; if realloc fails, the old block
// stays in s->data, so the caller's free still releases it.
void OnWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<Sink*>(Png().png_get_io_ptr(png));
    if (s->size + n > s->capacity) {
        // Capacity starts at 64 KiB and doubles until the chunk fits: with 65536 reserved, 60000
        // used and 10000 arriving, it becomes 131072.
        size_t cap = s->capacity ? s->capacity * 2 : 65536;
        while (cap < s->size + n) cap *= 2;
        auto* p = static_cast<unsigned char*>(std::realloc(s->data, cap));
        if (!p) Png().png_error(png, "out of memory");
        s->data = p;
        s->capacity = cap;
    }
    std::memcpy(s->data + s->size, data, n);
    s->size += n;
}
void OnFlush(png_structp) {}
// Registered as libpng's error handler with the sink as error pointer; the longjmp lands at the
// setjmp in Write, which then returns false.
void OnError(png_structp png, png_const_charp msg) {
    auto* s = static_cast<Sink*>(Png().png_get_error_ptr(png));
    std::strncpy(s->message, msg, sizeof s->message - 1);
    Png().png_longjmp(png, 1);
}
// Warnings are ignored, including those for an ICC profile dropped as a benign error.
void OnWarning(png_structp, png_const_charp) {}

// Plain values and borrowed pointers into the caller's vectors, which must outlive Write. A null
// palette or icc leaves that chunk out; a zero ppm_x or ppm_y leaves out pHYs.
struct Job {
    int width, height, bit_depth, color_type;
    const png_color* palette;
    int palette_size;
    png_bytep* rows;
    uint32_t ppm_x, ppm_y;
    const uint8_t* icc;
    uint32_t icc_size;
};

// Plain data only in this frame: libpng reports errors by longjmp.
bool Write(const Job& job, Sink& sink) {
    png_structp png = Png().png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png) return false;
    png_infop info = Png().png_create_info_struct(png);
    if (!info) {
        Png().png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // A nonzero return means OnError jumped back here; both structures are freed and sink.message
    // holds the reason.
    if (setjmp(PngJumpBuffer(png))) {
        Png().png_destroy_write_struct(&png, &info);
        return false;
    }
    // A source ICC profile that libpng finds odd is dropped with a warning rather than failing the photo.
    Png().png_set_benign_errors(png, 1);
    Png().png_set_write_fn(png, &sink, OnWrite, OnFlush);
    Png().png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height),
                       job.bit_depth, job.color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                       PNG_FILTER_TYPE_DEFAULT);
    if (job.palette) Png().png_set_PLTE(png, info, job.palette, job.palette_size);
    if (job.ppm_x && job.ppm_y) Png().png_set_pHYs(png, info, job.ppm_x, job.ppm_y, PNG_RESOLUTION_METER);
    if (job.icc) Png().png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, job.icc, job.icc_size);
    Png().png_write_info(png, info);
    // Writes one row per picture row through the pointers in job.rows, each already in the layout
    // that bit_depth and color_type describe.
    Png().png_write_image(png, job.rows);
    Png().png_write_end(png, info);
    Png().png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

// Truecolour is copied to RGB rows; other depths are quantized and their indexes packed several to
// a byte. The buffers live at this scope so the row pointers stay valid through Write.
std::vector<uint8_t> EncodePng(const Bitmap& pic, Depth depth, double dpi_x, double dpi_y,
                               const std::vector<uint8_t>* icc) {
    if (pic.empty()) throw Error("Cannot write an empty picture as PNG.");
    Job job{};
    job.width = pic.Width;
    job.height = pic.Height;
    std::vector<png_bytep> rows(static_cast<size_t>(pic.Height));
    std::vector<uint8_t> packed;
    std::vector<png_color> palette;
    std::vector<uint8_t> rgb;
    if (depth == Depth::TrueColor) {
        job.bit_depth = 8;
        job.color_type = PNG_COLOR_TYPE_RGB;
        // PNG wants RGB; one converted row per picture row.
        const size_t stride = static_cast<size_t>(pic.Width) * 3;
        rgb.resize(stride * static_cast<size_t>(pic.Height));
        for (int y = 0; y < pic.Height; ++y) {
            const Bgr* in = pic.Pixels[static_cast<size_t>(y)];
            uint8_t* out = rgb.data() + stride * static_cast<size_t>(y);
            for (int x = 0; x < pic.Width; ++x) {
                out[3 * x] = in[x].r;
                out[3 * x + 1] = in[x].g;
                out[3 * x + 2] = in[x].b;
            }
            rows[static_cast<size_t>(y)] = out;
        }
    } else {
        const IndexedImage q = QuantizeToDepth(pic, depth);
        job.bit_depth = depth == Depth::Mono ? 1 : (depth == Depth::Colors16 ? 4 : 8);
        job.color_type = PNG_COLOR_TYPE_PALETTE;
        for (const PaletteColor& c : q.palette) palette.push_back({c.r, c.g, c.b});
        job.palette = palette.data();
        job.palette_size = static_cast<int>(palette.size());
        const int per_byte = 8 / job.bit_depth;
        // Rows are rounded up to whole bytes: a 10-pixel row takes 2 bytes at 1 bit, 5 at 4 bits
        // and 10 at 8 bits.
        const size_t stride = (static_cast<size_t>(pic.Width) + per_byte - 1) / per_byte;
        packed.assign(stride * static_cast<size_t>(pic.Height), 0);
        for (int y = 0; y < pic.Height; ++y) {
            uint8_t* out = packed.data() + stride * static_cast<size_t>(y);
            for (int x = 0; x < pic.Width; ++x) {
                // The leftmost pixel goes in the high bits: at 4 bits x=0 shifts by 4 and x=1 by
                // 0; at 1 bit x=0 shifts by 7.
                const int shift = 8 - job.bit_depth * (x % per_byte + 1);
                // ORed into a zeroed row, so each index must fit in bit_depth bits or it would
                // spill into its neighbour.
                out[x / per_byte] |= static_cast<uint8_t>(q.at(x, y) << shift);
            }
            rows[static_cast<size_t>(y)] = out;
        }
    }
    job.rows = rows.data();
    if (dpi_x > 0 && dpi_y > 0) {
        // Dots per inch become pixels per metre: 300 / 0.0254 = 11811.02, stored as 11811.
        job.ppm_x = static_cast<uint32_t>(Round(dpi_x / 0.0254));
        job.ppm_y = static_cast<uint32_t>(Round(dpi_y / 0.0254));
    }
    if (icc && !icc->empty()) {
        job.icc = icc->data();
        job.icc_size = static_cast<uint32_t>(icc->size());
    }
    Sink sink;
    const bool ok = Write(job, sink);
    std::vector<uint8_t> out;
    // Bytes are copied out before the malloc'd buffer is freed; after a failure any partial output
    // is dropped.
    if (ok) out.assign(sink.data, sink.data + sink.size);
    std::free(sink.data);
    if (!ok) throw Error(std::string("Cannot encode the PNG picture: ") + sink.message);
    return out;
}

// Writes 8-bit RGBA with the opacity picture's green channel as alpha; no palette, resolution or
// ICC chunk, since Job starts zeroed.
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& pic, const Bitmap& opacity) {
    if (pic.empty()) throw Error("Cannot write an empty picture as PNG.");
    if (opacity.Width != pic.Width || opacity.Height != pic.Height)
        throw Error("The picture and its opacity differ in size.");
    Job job{};
    job.width = pic.Width;
    job.height = pic.Height;
    job.bit_depth = 8;
    job.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    const size_t stride = static_cast<size_t>(pic.Width) * 4;
    std::vector<uint8_t> rgba(stride * static_cast<size_t>(pic.Height));
    std::vector<png_bytep> rows(static_cast<size_t>(pic.Height));
    for (int y = 0; y < pic.Height; ++y) {
        const Bgr* in = pic.Pixels[static_cast<size_t>(y)];
        const Bgr* a = opacity.Pixels[static_cast<size_t>(y)];
        uint8_t* out = rgba.data() + stride * static_cast<size_t>(y);
        for (int x = 0; x < pic.Width; ++x) {
            out[4 * x] = in[x].r;
            out[4 * x + 1] = in[x].g;
            out[4 * x + 2] = in[x].b;
            // The grey's three channels are equal; green is the one read.
            out[4 * x + 3] = a[x].g;
        }
        rows[static_cast<size_t>(y)] = out;
    }
    job.rows = rows.data();
    Sink sink;
    const bool ok = Write(job, sink);
    std::vector<uint8_t> out;
    if (ok) out.assign(sink.data, sink.data + sink.size);
    std::free(sink.data);
    if (!ok) throw Error(std::string("Cannot encode the PNG picture: ") + sink.message);
    return out;
}

}  // namespace lumetra::codecs
