// TIFF output through libtiff, written into memory: bilevel, 8-bit palette or RGB; no compression, LZW,
// JPEG or Deflate. JPEG compression only exists for 8-bit continuous-tone samples, so bilevel and palette
// pictures asked for with JPEG are stored with LZW instead (lossless, and read by every TIFF reader).

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/error.h"
#include "core/codecs/encode.h"
#include "core/codecs/quantize.h"
#include "core/codecs/tiff_library.h"

namespace lumetra::codecs {

namespace {

// An in-memory file for libtiff's client callbacks: OnSeek may move pos past the end, and the next
// write fills the gap with zeros.
struct MemFile {
    std::vector<uint8_t> data;
    uint64_t pos = 0;
    std::string error;
};

// Returns 0 at or past the end and clips short reads: with 100 bytes stored, pos 90 and n 20, it
// copies 10.
tmsize_t OnRead(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    if (f->pos >= f->data.size()) return 0;
    const size_t k = std::min<uint64_t>(static_cast<uint64_t>(n), f->data.size() - f->pos);
    std::memcpy(buf, f->data.data() + f->pos, k);
    f->pos += k;
    return static_cast<tmsize_t>(k);
}
// Grows data to pos + n when needed, zero-filling any gap; a failed resize returns -1, which
// libtiff takes as a failed write.
tmsize_t OnWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    try {
        if (f->pos + static_cast<uint64_t>(n) > f->data.size()) f->data.resize(f->pos + static_cast<uint64_t>(n));
    } catch (const std::exception&) {
        return -1;
    }
    std::memcpy(f->data.data() + f->pos, buf, static_cast<size_t>(n));
    f->pos += static_cast<uint64_t>(n);
    return n;
}
// SEEK_SET and any other whence count from 0. A target below 0 returns -1 and leaves pos
// unchanged; a target past the end is allowed.
toff_t OnSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    int64_t base = whence == SEEK_CUR ? static_cast<int64_t>(f->pos)
                   : whence == SEEK_END ? static_cast<int64_t>(f->data.size())
                                        : 0;
    const int64_t p = base + static_cast<int64_t>(off);
    if (p < 0) return static_cast<toff_t>(-1);
    f->pos = static_cast<uint64_t>(p);
    return f->pos;
}
int OnClose(thandle_t) { return 0; }
toff_t OnSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
int OnMap(thandle_t, void**, toff_t*) { return 0; }
void OnUnmap(thandle_t, void*, toff_t) {}

// Gets &file as user data through the open options; the message is cut to 512 bytes, and only the
// first error is kept, prefixed with its module or with libtiff.
int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    auto* f = static_cast<MemFile*>(user);
    if (f->error.empty()) f->error = std::string(module ? module : "libtiff") + ": " + buf;
    return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closing through unique_ptr means every throw after a successful open still calls TIFFClose.
struct TiffCloser {
    void operator()(TIFF* t) const { detail::Tiff().TIFFClose(t); }
};

}  // namespace

// Sets the tags for the chosen depth and compression, writes one scanline per row from the top,
// then closes so libtiff flushes into file.data. Failures throw with libtiff's first recorded
// message.
std::vector<uint8_t> EncodeTiff(const Bitmap& pic, const TiffWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as TIFF.");
    const bool rgb = params.depth == Depth::TrueColor;
    const bool mono = params.depth == Depth::Mono;
    IndexedImage q;
    // Mono is reduced to black and white indexes, other non-truecolour depths to at most 256
    // palette entries; RGB needs no indexes.
    if (!rgb) q = mono ? QuantizeBlackWhite(pic) : Quantize(pic, 256);

    uint16_t compression = COMPRESSION_NONE;
    switch (params.compression) {
        case TiffCompression::Lzw: compression = COMPRESSION_LZW; break;
        case TiffCompression::Zip: compression = COMPRESSION_ADOBE_DEFLATE; break;
        case TiffCompression::Jpeg: compression = rgb ? COMPRESSION_JPEG : COMPRESSION_LZW; break;
        default: break;
    }

    MemFile file;
    TIFFOpenOptions* opts = detail::Tiff().TIFFOpenOptionsAlloc();
    detail::Tiff().TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &file);
    detail::Tiff().TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, &file);
    // Little-endian, as most TIFF files are.
    std::unique_ptr<TIFF, TiffCloser> tif(detail::Tiff().TIFFClientOpenExt("output.tif", "wl", &file, OnRead, OnWrite, OnSeek,
                                                            OnClose, OnSize, OnMap, OnUnmap, opts));
    detail::Tiff().TIFFOpenOptionsFree(opts);
    // Always throws, naming the failed step and appending libtiff's first error when there is one,
    // as in (scanline: module: text).
    auto fail = [&](const char* what) -> std::vector<uint8_t> {
        throw Error("Cannot encode the TIFF picture (" + std::string(what) + (file.error.empty() ? "" : ": ") +
                    file.error + ").");
    };
    if (!tif) fail("open");
    TIFF* t = tif.get();
    detail::Tiff().TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(pic.Width));
    detail::Tiff().TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(pic.Height));
    detail::Tiff().TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    detail::Tiff().TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    detail::Tiff().TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    std::vector<uint16_t> cmap;
    if (rgb) {
        detail::Tiff().TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        detail::Tiff().TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        // With JPEGCOLORMODE_RGB libtiff converts the RGB rows to YCbCr itself, so the rows below
        // are still given as RGB.
        if (compression == COMPRESSION_JPEG) {
            detail::Tiff().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            detail::Tiff().TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(params.jpeg_quality, 1, 100));
            detail::Tiff().TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            detail::Tiff().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
    } else if (mono) {
        detail::Tiff().TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        detail::Tiff().TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        detail::Tiff().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    } else {
        detail::Tiff().TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        detail::Tiff().TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        detail::Tiff().TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The map holds 256 16-bit entries per channel, red then green then blue; entries past the
        // palette stay black. Multiplying by 257 maps 255 to 65535 and 128 to 32896.
        cmap.assign(3 * 256, 0);
        for (size_t i = 0; i < q.palette.size(); ++i) {
            cmap[i] = static_cast<uint16_t>(q.palette[i].r * 257);
            cmap[256 + i] = static_cast<uint16_t>(q.palette[i].g * 257);
            cmap[512 + i] = static_cast<uint16_t>(q.palette[i].b * 257);
        }
        detail::Tiff().TIFFSetField(t, TIFFTAG_COLORMAP, cmap.data(), cmap.data() + 256, cmap.data() + 512);
    }
    // The horizontal predictor is added only to RGB samples; palette indexes and bilevel bits are
    // left unpredicted.
    if ((compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE) && rgb)
        detail::Tiff().TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (params.dpi_x > 0 && params.dpi_y > 0) {
        detail::Tiff().TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(params.dpi_x));
        detail::Tiff().TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(params.dpi_y));
        detail::Tiff().TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (rgb && params.icc && !params.icc->empty())
        detail::Tiff().TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(params.icc->size()), params.icc->data());
    // A strip length of 0 lets libtiff choose. For JPEG the choice is rounded up to a multiple of
    // 16 rows, at least 16: 10 becomes 16 and 17 becomes 32.
    uint32_t rows_per_strip = detail::Tiff().TIFFDefaultStripSize(t, 0);
    if (compression == COMPRESSION_JPEG) rows_per_strip = std::max<uint32_t>(16, (rows_per_strip + 15) / 16 * 16);
    detail::Tiff().TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows_per_strip);

    // Bytes per row: 3 per pixel for RGB, one bit per pixel rounded up to whole bytes for mono (10
    // pixels take 2), one index per pixel for palette.
    const size_t stride = rgb ? static_cast<size_t>(pic.Width) * 3
                              : (mono ? (static_cast<size_t>(pic.Width) + 7) / 8 : static_cast<size_t>(pic.Width));
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < pic.Height; ++y) {
        if (rgb) {
            const Bgr* in = pic.Pixels[static_cast<size_t>(y)];
            for (int x = 0; x < pic.Width; ++x) {
                row[3 * static_cast<size_t>(x)] = in[x].r;
                row[3 * static_cast<size_t>(x) + 1] = in[x].g;
                row[3 * static_cast<size_t>(x) + 2] = in[x].b;
            }
        } else if (mono) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < pic.Width; ++x)
                if (q.at(x, y)) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        } else {
            std::memcpy(row.data(), &q.indexes[static_cast<size_t>(y) * pic.Width], stride);
        }
        // Rows go in order from 0, matching the top-left orientation; a failed row throws and the
        // unique_ptr still closes the file.
        if (detail::Tiff().TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) < 0) fail("scanline");
    }
    if (!detail::Tiff().TIFFWriteDirectory(t)) fail("directory");
    // Closing can still write through OnWrite and report errors, so file.error is checked only
    // after it, and file.data is returned only then.
    tif.reset();
    if (!file.error.empty()) fail("close");
    return std::move(file.data);
}

}  // namespace lumetra::codecs
