// Windows icon output: one square image of 16, 32 or 64 pixels at 4, 8 or 32 bits per pixel. The picture is
// reduced by area averaging to fit the square with its proportions kept; the strips left over, and every
// pixel of exactly the transparent colour, are transparent (AND mask, and alpha at 32 bits).

#include <algorithm>
#include <string>

#include "core/codecs/byte_writer_internal.h"
#include "core/codecs/downscale.h"
#include "core/codecs/encode.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

// Directory, bitmap header, palette, colour rows and AND mask are written in one buffer; the depth
// decides whether a palette or an alpha byte per pixel is stored.
std::vector<uint8_t> EncodeIco(const Bitmap& pic, const IcoWriteParams& params) {
    if (pic.empty()) throw Error("Cannot write an empty picture as an icon.");
    if (params.size != 16 && params.size != 32 && params.size != 64)
        throw Error("Icons are written at 16, 32 or 64 pixels, not " + std::to_string(params.size) + ".");
    const int s = params.size;
    // Any depth other than Colors16 and Colors256, TrueColor included, gives 32 bits.
    const int bits = params.depth == Depth::Colors16 ? 4 : (params.depth == Depth::Colors256 ? 8 : 32);

    // Alpha at full size first, so the exact-colour test sees the picture's own pixels.
    std::vector<uint8_t> alpha(static_cast<size_t>(pic.Width) * pic.Height, 255);
    // Alpha 0 marks pixels exactly equal to the key; DownscaleArea then averages it, so a reduced
    // pixel partly made of key pixels gets an intermediate alpha.
    if (params.transparent) {
        const PaletteColor key = ToPaletteColor(params.color);
        for (int y = 0; y < pic.Height; ++y) {
            const Bgr* row = pic.Pixels[static_cast<size_t>(y)];
            for (int x = 0; x < pic.Width; ++x)
                if (row[x].r == key.r && row[x].g == key.g && row[x].b == key.b)
                    alpha[static_cast<size_t>(y) * pic.Width + x] = 0;
        }
    }
    // The larger side fills the square: 300 × 100 at size 32 gives scale 0.1067, cx 32 and cy
    // round(10.67) = 11.
    const double scale = std::min(static_cast<double>(s) / pic.Width, static_cast<double>(s) / pic.Height);
    // At least 1 so a very thin picture keeps a row or column, at most s.
    const int cx = static_cast<int>(std::clamp<int64_t>(Round(pic.Width * scale), 1, s));
    const int cy = static_cast<int>(std::clamp<int64_t>(Round(pic.Height * scale), 1, s));
    std::vector<uint8_t> small_alpha;
    const Bitmap small = DownscaleArea(pic, cx, cy, &alpha, &small_alpha);
    Bitmap square(s, s);
    std::vector<uint8_t> a(static_cast<size_t>(s) * s, 0);
    // Centring: with cy 11 in 32, oy is 10, leaving 10 rows above and 11 below; those strips keep
    // alpha 0 from the fill of a.
    const int ox = (s - cx) / 2, oy = (s - cy) / 2;
    small.CopyRect(square, ox, oy, 0, 0, cx, cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            a[static_cast<size_t>(y + oy) * s + x + ox] = small_alpha[static_cast<size_t>(y) * cx + x];

    IndexedImage q;
    // The whole square is quantised, strips included.
    if (bits < 32) q = Quantize(square, bits == 4 ? 16 : 256);
    // The full 16 or 256 entries are always written; entries past the quantised palette are black.
    const int palette_size = bits < 32 ? 1 << bits : 0;
    // Colour rows and mask rows are each padded to four bytes: 32 pixels at 4 bits give 16 bytes,
    // and a 16-pixel mask row gives 4 bytes, two of them padding.
    const size_t xor_stride = ((static_cast<size_t>(s) * bits + 31) / 32) * 4;
    const size_t and_stride = ((static_cast<size_t>(s) + 31) / 32) * 4;
    // 40-byte header, palette and both pixel blocks: at 32 pixels and 8 bits, 40 + 1024 + (32 + 4)
    // * 32 = 2216.
    const uint32_t image_bytes = static_cast<uint32_t>(40 + 4 * palette_size + (xor_stride + and_stride) * s);

    ByteWriter w;
    w.u16(0);
    w.u16(1);  // icon
    w.u16(1);  // one image
    w.u8(static_cast<unsigned>(s));
    w.u8(static_cast<unsigned>(s));
    // Colour count is 16 at 4 bits and 0 at 8 and 32 bits.
    w.u8(bits == 4 ? 16 : 0);
    w.u8(0);
    w.u16(1);
    w.u16(static_cast<unsigned>(bits));
    w.u32(image_bytes);
    // The image starts after the 6-byte directory header and the single 16-byte entry.
    w.u32(22);
    w.u32(40);
    w.u32(static_cast<uint32_t>(s));
    w.u32(static_cast<uint32_t>(2 * s));  // colour rows and mask rows
    w.u16(1);
    w.u16(static_cast<unsigned>(bits));
    w.u32(0);
    w.u32(static_cast<uint32_t>((xor_stride + and_stride) * s));
    w.u32(0);
    w.u32(0);
    w.u32(static_cast<uint32_t>(palette_size));
    w.u32(0);
    for (int i = 0; i < palette_size; ++i) {
        // PaletteColor{} fills the unused entries.
        const PaletteColor c = static_cast<size_t>(i) < q.palette.size() ? q.palette[static_cast<size_t>(i)] : PaletteColor{};
        w.u8(c.b);
        w.u8(c.g);
        w.u8(c.r);
        w.u8(0);
    }
    std::vector<uint8_t> row(xor_stride);
    // Bottom-up like BMP, matching the positive height.
    for (int y = s - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        const Bgr* in = square.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < s; ++x) {
            if (bits == 32) {
                row[4 * static_cast<size_t>(x)] = in[x].b;
                row[4 * static_cast<size_t>(x) + 1] = in[x].g;
                row[4 * static_cast<size_t>(x) + 2] = in[x].r;
                row[4 * static_cast<size_t>(x) + 3] = a[static_cast<size_t>(y) * s + x];
            } else if (bits == 8) {
                row[static_cast<size_t>(x)] = q.at(x, y);
            } else {
                // At 4 bits an even x takes the high nibble, an odd x the low one.
                row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(q.at(x, y) << (x % 2 ? 0 : 4));
            }
        }
        w.append(row.data(), row.size());
    }
    std::vector<uint8_t> mask(and_stride);
    for (int y = s - 1; y >= 0; --y) {
        std::fill(mask.begin(), mask.end(), 0);
        for (int x = 0; x < s; ++x)
            if (a[static_cast<size_t>(y) * s + x] < 128) mask[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        w.append(mask.data(), mask.size());
    }
    return std::move(w.bytes);
}

}  // namespace lumetra::codecs
