// PNG through libpng's low-level reader: every depth and colour type is expanded to 8-bit BGR, tRNS and
// alpha channels become the alpha plane. Gamma chunks are not applied, so pixels are the stored values.

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"
#include "core/codecs/png_library.h"

namespace lumetra::codecs::detail {
namespace {

struct PngSource {
    std::span<const uint8_t> data;
    size_t pos = 0;
    std::string error;
};

void ReadCallback(png_structp png, png_bytep out, size_t n) {
    auto* s = static_cast<PngSource*>(Png().png_get_io_ptr(png));
    if (n > s->data.size() - s->pos) Png().png_error(png, "the file is truncated");
    std::memcpy(out, s->data.data() + s->pos, n);
    s->pos += n;
}

void ErrorCallback(png_structp png, png_const_charp message) {
    auto* s = static_cast<PngSource*>(Png().png_get_error_ptr(png));
    s->error = message ? message : "unknown error";
    Png().png_longjmp(png, 1);
}

void WarningCallback(png_structp, png_const_charp) {}

// Owns the libpng structures. The steps that can longjmp run in functions whose frames hold only trivial
// objects, so no destructor is skipped.
class PngReader {
public:
    explicit PngReader(std::span<const uint8_t> data) {
        src_.data = data;
        png_ = Png().png_create_read_struct(PNG_LIBPNG_VER_STRING, &src_, ErrorCallback, WarningCallback);
        if (!png_) Fail("The PNG decoder could not start.");
        info_ = Png().png_create_info_struct(png_);
        if (!info_) {
            Png().png_destroy_read_struct(&png_, nullptr, nullptr);
            Fail("The PNG decoder could not start.");
        }
        Png().png_set_read_fn(png_, &src_, ReadCallback);
        Png().png_set_user_limits(png_, Bitmap::kMaxSide, Bitmap::kMaxSide);
        Png().png_set_chunk_malloc_max(png_, 16u << 20);
        Png().png_set_chunk_cache_max(png_, 1000);
        // Chunks we do not use are skipped unread: libpng would otherwise allocate a text chunk's declared
        // length before finding that the file is far shorter. Exiv2 reads the metadata chunks.
        static const png_byte ignored[] = "tEXt\0zTXt\0iTXt\0iCCP\0eXIf\0sPLT\0hIST\0tIME\0bKGD\0sBIT\0"
                                          "cHRM\0gAMA\0sRGB\0oFFs\0pCAL\0sCAL\0sTER\0";
        Png().png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, ignored, static_cast<int>(sizeof ignored / 5));
    }
    ~PngReader() { Png().png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    void Check(bool ok) const {
        if (!ok) Fail("The PNG file is damaged (" + src_.error + ").");
    }
    // Reads the chunks up to the first IDAT; with `transform`, also sets the output to 8-bit BGR(A).
    bool ReadInfo(bool transform) {
        if (setjmp(PngJumpBuffer(png_))) return false;
        Png().png_read_info(png_, info_);
        if (!transform) return true;
        Png().png_set_expand(png_);
        Png().png_set_scale_16(png_);
        Png().png_set_gray_to_rgb(png_);
        Png().png_set_bgr(png_);
        passes_ = Png().png_set_interlace_handling(png_);
        Png().png_read_update_info(png_, info_);
        return true;
    }
    bool ReadRows(png_bytep* rows, int count) {
        if (setjmp(PngJumpBuffer(png_))) return false;
        for (int pass = 0; pass < passes_; ++pass)
            for (int y = 0; y < count; ++y) Png().png_read_row(png_, rows[y], nullptr);
        return true;
    }
    bool ReadRow(png_bytep row) {
        if (setjmp(PngJumpBuffer(png_))) return false;
        Png().png_read_row(png_, row, nullptr);
        return true;
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int passes_ = 1;

private:
    PngSource src_;
};

}  // namespace

ImageInfo ProbePng(std::span<const uint8_t> data) {
    PngReader r(data);
    r.Check(r.ReadInfo(false));
    ImageInfo info;
    info.width = static_cast<int>(Png().png_get_image_width(r.png_, r.info_));
    info.height = static_cast<int>(Png().png_get_image_height(r.png_, r.info_));
    const int color = Png().png_get_color_type(r.png_, r.info_);
    info.bits_per_sample = Png().png_get_bit_depth(r.png_, r.info_);
    info.samples_per_pixel = Png().png_get_channels(r.png_, r.info_);
    info.has_alpha = (color & PNG_COLOR_MASK_ALPHA) || Png().png_get_valid(r.png_, r.info_, PNG_INFO_tRNS);
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (Png().png_get_pHYs(r.png_, r.info_, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER && rx > 0 && ry > 0) {
        info.dpi_x = rx * 0.0254;
        info.dpi_y = ry * 0.0254;
    }
    return info;
}

DecodedImage DecodePng(std::span<const uint8_t> data, const DecodeOptions& options) {
    PngReader r(data);
    r.Check(r.ReadInfo(true));
    const int w = static_cast<int>(Png().png_get_image_width(r.png_, r.info_));
    const int h = static_cast<int>(Png().png_get_image_height(r.png_, r.info_));
    const int channels = Png().png_get_channels(r.png_, r.info_);
    if (channels != 3 && channels != 4) Fail("The PNG file has an unsupported pixel layout.");
    const bool alpha = channels == 4;
    DecodedImage image = NewPicture(w, h, alpha, options);

    if (!alpha && r.passes_ == 1) {
        for (int y = 0; y < h; ++y) r.Check(r.ReadRow(image.bitmap.row(y)));
        return image;
    }
    const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(channels);
    // Interlaced pictures need every row at hand on each pass; others go through one row buffer.
    const int buffered_rows = r.passes_ > 1 ? h : 1;
    std::vector<uint8_t> buffer(stride * static_cast<size_t>(buffered_rows));
    std::vector<png_bytep> rows(static_cast<size_t>(buffered_rows));
    for (int y = 0; y < buffered_rows; ++y) rows[static_cast<size_t>(y)] = buffer.data() + stride * static_cast<size_t>(y);
    if (r.passes_ > 1) r.Check(r.ReadRows(rows.data(), h));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = rows[static_cast<size_t>(r.passes_ > 1 ? y : 0)];
        if (r.passes_ == 1) r.Check(r.ReadRow(const_cast<png_bytep>(s)));
        uint8_t* d = image.bitmap.row(y);
        if (!alpha) {
            std::memcpy(d, s, static_cast<size_t>(w) * 3);
            continue;
        }
        uint8_t* a = image.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            a[x] = s[3];
        }
    }
    return image;
}

}  // namespace lumetra::codecs::detail
