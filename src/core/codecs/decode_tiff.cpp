// TIFF through libtiff: the first page, any photometric, depth and compression libtiff knows, read as
// RGBA. libtiff hands back premultiplied colour where there is alpha; it is divided out again here.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"
#include "core/codecs/tiff_library.h"

namespace lumetra::codecs::detail {
namespace {

// This is the in-memory file that libtiff reads through the callbacks below. pos is the read
// cursor, and error keeps the first message libtiff reports.
struct TiffSource {
    std::span<const uint8_t> data;
    uint64_t pos = 0;
    std::string error;
};

// Copies at most n bytes from the cursor, returning a short count near the end and 0 once the
// cursor is at or past the end.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<TiffSource*>(h);
    if (n <= 0 || s->pos >= s->data.size()) return 0;
    const uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(n), s->data.size() - s->pos);
    std::memcpy(buf, s->data.data() + s->pos, static_cast<size_t>(take));
    s->pos += take;
    return static_cast<tmsize_t>(take);
}
// The file is opened read-only, so this never accepts bytes.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }
// Moves the cursor relative to the start, the cursor or the end. A position past the data is
// accepted, and later reads there return 0.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSource*>(h);
    uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->data.size();
    s->pos = base + off;
    return s->pos;
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<TiffSource*>(h)->data.size(); }
int MapProc(thandle_t h, void** base, toff_t* size) {
    auto* s = static_cast<TiffSource*>(h);
    *base = const_cast<uint8_t*>(s->data.data());
    *size = s->data.size();
    return 1;
}
void UnmapProc(thandle_t, void*, toff_t) {}

// Only the first error is kept, and vsnprintf cuts it to 255 characters; later errors are dropped
// so the message names the first cause.
int ErrorHandler(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* s = static_cast<TiffSource*>(user);
    if (s->error.empty()) {
        char buf[256];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        s->error = buf;
    }
    return 1;
}
// Warnings are discarded.
int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* t) const { Tiff().TIFFClose(t); }
};

// libtiff holds the address of src_ as its client data, so a TiffFile must stay where it was
// built. tif_ is declared after src_, so the handle is closed before the source is destroyed.
class TiffFile {
public:
    TiffFile(std::span<const uint8_t> data, int64_t max_alloc) {
        src_.data = data;
        std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> opts(Tiff().TIFFOpenOptionsAlloc(), Tiff().TIFFOpenOptionsFree);
        // This caps every single allocation libtiff makes while reading the file.
        Tiff().TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), static_cast<tmsize_t>(max_alloc));
        Tiff().TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), ErrorHandler, &src_);
        Tiff().TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), WarningHandler, &src_);
        tif_.reset(Tiff().TIFFClientOpenExt("memory", "rm", &src_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                     UnmapProc, opts.get()));
        // message() falls back to a generic text when libtiff reported nothing.
        if (!tif_) Fail("The TIFF file is damaged (" + message() + ").");
    }
    TIFF* get() const { return tif_.get(); }
    std::string message() const { return src_.error.empty() ? "unreadable header" : src_.error; }

private:
    TiffSource src_;
    std::unique_ptr<TIFF, TiffCloser> tif_;
};

}  // namespace

ImageInfo ProbeTiff(std::span<const uint8_t> data) {
    TiffFile f(data, 64 << 20);
    TIFF* t = f.get();
    ImageInfo info;
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1, extra_count = 0, unit = RESUNIT_INCH;
    uint16_t* extra = nullptr;
    float xres = 0, yres = 0;
    Tiff().TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    Tiff().TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    // Sizes above INT32_MAX are clamped so they fit ImageInfo's int fields.
    info.width = static_cast<int>(std::min<uint32_t>(w, INT32_MAX));
    info.height = static_cast<int>(std::min<uint32_t>(h, INT32_MAX));
    info.bits_per_sample = bps;
    info.samples_per_pixel = spp;
    // Alpha is reported only when the first extra sample is associated or unassociated alpha.
    if (Tiff().TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0)
        info.has_alpha = extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA;
    if (Tiff().TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) && Tiff().TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres) && xres > 0 && yres > 0) {
        Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (unit == RESUNIT_INCH) {
            info.dpi_x = xres;
            info.dpi_y = yres;
        } else if (unit == RESUNIT_CENTIMETER) {
            // Centimetre resolutions become inches, so 118.11 per cm gives about 300 dpi.
            // Resolutions with no unit leave dpi unset.
            info.dpi_x = xres * 2.54;
            info.dpi_y = yres * 2.54;
        }
    }
    // Counting pages walks the directory chain; libtiff stops at loops.
    const tdir_t pages = Tiff().TIFFNumberOfDirectories(t);
    // A count of 0 is reported as one page.
    info.frame_count = pages > 0 ? pages : 1;
    return info;
}

DecodedImage DecodeTiff(std::span<const uint8_t> data, const DecodeOptions& options) {
    // The allocation cap is at least 64 MiB, or 4 bytes per allowed pixel plus 16 MiB. For
    // example, max_pixels of 100 million allows about 417 million bytes.
    TiffFile f(data, std::max<int64_t>(64 << 20, options.max_pixels * 4 + (16 << 20)));
    TIFF* t = f.get();
    uint32_t w = 0, h = 0;
    Tiff().TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    Tiff().TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    CheckPictureSize(w, h, options);
    char emsg[1024] = "";
    // This check runs before the line-by-line path is chosen, so a file it rejects fails even if
    // that path could read it.
    if (!Tiff().TIFFRGBAImageOK(t, emsg)) Fail(std::string("The TIFF file cannot be read (") + emsg + ").");
    uint16_t extra_count = 0;
    uint16_t* extra = nullptr;
    const bool alpha = Tiff().TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extra_count, &extra) && extra_count > 0 &&
                       (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA);
    // The common layouts — 8- or 16-bit RGB(A) and grey(+alpha), and palettes of up to 8 bits, interleaved
    // in strips — are read line by line straight into the picture. This keeps unassociated alpha exact and
    // rounds 16-bit samples to the nearest byte; the RGBA path premultiplies and truncates.
    uint16_t bps = 0, spp = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = ORIENTATION_TOPLEFT;
    Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    Tiff().TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    Tiff().TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    uint16_t *map_r = nullptr, *map_g = nullptr, *map_b = nullptr;
    // A palette counts only when all three colormap arrays are present and the index depth is 1,
    // 2, 4 or 8.
    const bool palette = photometric == PHOTOMETRIC_PALETTE && spp == 1 && (bps == 1 || bps == 2 || bps == 4 || bps == 8) &&
                         Tiff().TIFFGetField(t, TIFFTAG_COLORMAP, &map_r, &map_g, &map_b) && map_r && map_g && map_b;
    // color is the channel count of the line-by-line path: 3 for RGB, 1 for min-is-black grey or
    // palette. Any other photometric gives 0 and falls to the RGBA path.
    const int color = photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_MINISBLACK || palette ? 1 : 0;
    const bool unassociated = alpha && extra[0] == EXTRASAMPLE_UNASSALPHA;
    // For example, 8-bit RGB with four samples passes only if the fourth is unassociated alpha.
    // With associated alpha it goes through the RGBA path.
    const bool samples_ok = palette || ((bps == 8 || bps == 16) && (spp == color || (spp == color + 1 && unassociated)));
    if (planar == PLANARCONFIG_CONTIG && !Tiff().TIFFIsTiled(t) && orientation == ORIENTATION_TOPLEFT && color && samples_ok) {
        const tmsize_t line = Tiff().TIFFScanlineSize(t);
        // Each line must hold at least w·spp·bps bits, so 1000 pixels of 16-bit RGB need 6000
        // bytes.
        if (line < static_cast<tmsize_t>((static_cast<uint64_t>(w) * spp * bps + 7) / 8))
            Fail("The TIFF file is damaged (short lines).");
        std::vector<uint8_t> buf(static_cast<size_t>(line));
        // Alpha exists only when there is a sample after the colour samples. A palette has spp 1,
        // so it never has alpha here.
        DecodedImage image = NewPicture(static_cast<int>(w), static_cast<int>(h), spp > color, options);
        Bgr lut[256];
        if (palette)
            for (int i = 0; i < (1 << bps); ++i) {
                // Colormap entries are truncated to 8 bits, as libtiff and the other readers do.
                auto byte = [](uint16_t v) { return static_cast<uint8_t>(v * 255u / 65535u); };
                lut[i] = {byte(map_b[i]), byte(map_g[i]), byte(map_r[i])};
            }
        for (uint32_t y = 0; y < h; ++y) {
            if (Tiff().TIFFReadScanline(t, buf.data(), y, 0) < 0) Fail("The TIFF file is damaged (" + f.message() + ").");
            BgrRow out = image.bitmap.Pixels[y];
            uint8_t* a = image.has_alpha() ? image.alpha.data() + static_cast<size_t>(y) * w : nullptr;
            if (palette) {
                // Indices are packed most significant first. With bps 4, pixel 3 is buf[1] shifted
                // by 8−4·2 = 0, which is its low nibble.
                const int per_byte = 8 / bps, mask = (1 << bps) - 1;
                for (uint32_t x = 0; x < w; ++x)
                    out[x] = lut[(buf[x / per_byte] >> (8 - bps * (static_cast<int>(x % per_byte) + 1))) & mask];
                continue;
            }
            // libtiff hands 16-bit samples over in the machine's byte order.
            auto sample = [&](uint32_t i) -> uint8_t {
                if (bps == 8) return buf[i];
                uint16_t v;
                std::memcpy(&v, buf.data() + 2 * static_cast<size_t>(i), 2);
                // Rounds to the nearest byte, so 257 gives (65535+32767)/65535 = 1 and 65535 gives
                // 255.
                return static_cast<uint8_t>((v * 255u + 32767u) / 65535u);
            };
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t s = x * spp;
                // RGB samples are stored blue first in the Bgr. Grey fills all three channels.
                out[x] = color == 3 ? Bgr{sample(s + 2), sample(s + 1), sample(s)}
                                     : Bgr{sample(s), sample(s), sample(s)};
                if (a) a[x] = sample(s + static_cast<uint32_t>(color));
            }
        }
        DropOpaqueAlpha(image);
        return image;
    }

    // The fallback lets libtiff build the whole picture as packed RGBA, turned to a top-left
    // origin, in w·h words.
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    if (!Tiff().TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0))
        Fail("The TIFF file is damaged (" + f.message() + ").");
    DecodedImage image = NewPicture(static_cast<int>(w), static_cast<int>(h), alpha, options);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* s = rgba.data() + static_cast<size_t>(y) * w;
        uint8_t* d = image.bitmap.row(static_cast<int>(y));
        uint8_t* a = alpha ? image.alpha.data() + static_cast<size_t>(y) * w : nullptr;
        for (uint32_t x = 0; x < w; ++x, d += 3) {
            const uint32_t p = s[x];
            uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
            if (a) {
                const uint32_t av = TIFFGetA(p);
                a[x] = static_cast<uint8_t>(av);
                // Dividing by alpha undoes libtiff's premultiplication, rounded and clamped to
                // 255. For example, r = 64 with a = 128 gives (16320+64)/128 = 128. Alpha 0 and
                // 255 leave the colour as is.
                if (av > 0 && av < 255) {
                    r = std::min<uint32_t>(255, (r * 255 + av / 2) / av);
                    g = std::min<uint32_t>(255, (g * 255 + av / 2) / av);
                    b = std::min<uint32_t>(255, (b * 255 + av / 2) / av);
                }
            }
            // Bitmap rows hold bytes in blue, green, red order.
            d[0] = static_cast<uint8_t>(b);
            d[1] = static_cast<uint8_t>(g);
            d[2] = static_cast<uint8_t>(r);
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
