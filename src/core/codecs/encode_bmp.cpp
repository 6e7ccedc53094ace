// Windows BMP output: BITMAPINFOHEADER, bottom-up rows padded to four bytes, 1/4/8-bit palettes or 24-bit.

#include <string>

#include "core/codecs/byte_writer_internal.h"
#include "core/codecs/encode.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

namespace {

// Dots per inch to the header's pixels per metre.
uint32_t PerMetre(double dpi) { return dpi > 0 ? static_cast<uint32_t>(Round(dpi / 0.0254)) : 0; }

// Maps a depth to bits per pixel; any depth other than the three palette ones, TrueColor included,
// gives 24.
int BitsOf(Depth d) {
    switch (d) {
        case Depth::Mono: return 1;
        case Depth::Colors16: return 4;
        case Depth::Colors256: return 8;
        default: return 24;
    }
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Bitmap& pic, Depth depth, double dpi_x, double dpi_y) {
    if (pic.empty()) throw Error("Cannot write an empty picture as BMP.");
    const int bits = BitsOf(depth);
    IndexedImage q;
    // Only palette depths are quantised; at 24 bits q stays empty, so the palette loop below
    // writes nothing and the colour count is 0.
    if (bits < 24) q = QuantizeToDepth(pic, depth);
    const uint32_t colors = bits < 24 ? static_cast<uint32_t>(q.palette.size()) : 0;
    // Rows are padded to a multiple of four bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 =
    // 16 bytes for 15 bytes of pixels.
    const uint64_t row_bytes = ((static_cast<uint64_t>(pic.Width) * bits + 31) / 32) * 4;
    const uint64_t image_size = row_bytes * static_cast<uint64_t>(pic.Height);
    // The 14-byte file header and 40-byte info header come first, then four bytes per palette
    // entry; with 256 colours the pixels start at 1078.
    const uint64_t offset = 14 + 40 + 4ull * colors;
    // The file size and pixel offset are 32-bit header fields, so the sum is computed in 64 bits
    // and refused when it does not fit.
    if (offset + image_size > 0xFFFFFFFFull)
        throw Error("The picture is too large for BMP (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels).");

    ByteWriter w;
    w.bytes.reserve(static_cast<size_t>(offset + image_size));
    w.u8('B');
    w.u8('M');
    w.u32(static_cast<uint32_t>(offset + image_size));
    w.u32(0);
    w.u32(static_cast<uint32_t>(offset));
    w.u32(40);
    w.u32(static_cast<uint32_t>(pic.Width));
    w.u32(static_cast<uint32_t>(pic.Height));  // positive: bottom-up
    w.u16(1);
    w.u16(static_cast<unsigned>(bits));
    w.u32(0);  // BI_RGB
    w.u32(static_cast<uint32_t>(image_size));
    w.u32(PerMetre(dpi_x));
    w.u32(PerMetre(dpi_y));
    w.u32(colors);
    w.u32(0);
    for (const PaletteColor& c : q.palette) {
        w.u8(c.b);
        w.u8(c.g);
        w.u8(c.r);
        w.u8(0);
    }
    std::vector<uint8_t> row(static_cast<size_t>(row_bytes));
    // Rows are written last to first to match the positive height stored above.
    for (int y = pic.Height - 1; y >= 0; --y) {
        // The row must be cleared each time: palette pixels are ORed in, and the padding bytes
        // must stay zero.
        std::fill(row.begin(), row.end(), 0);
        if (bits == 24) {
            const Bgr* in = pic.Pixels[static_cast<size_t>(y)];
            for (int x = 0; x < pic.Width; ++x) {
                row[3 * static_cast<size_t>(x)] = in[x].b;
                row[3 * static_cast<size_t>(x) + 1] = in[x].g;
                row[3 * static_cast<size_t>(x) + 2] = in[x].r;
            }
        } else {
            const int per_byte = 8 / bits;
            for (int x = 0; x < pic.Width; ++x) {
                // The leftmost pixel goes in the high bits: at 4 bits an even x shifts by 4 and an
                // odd x by 0; at 1 bit x = 0 shifts by 7.
                const int shift = 8 - bits * (x % per_byte + 1);
                row[static_cast<size_t>(x / per_byte)] |= static_cast<uint8_t>(q.at(x, y) << shift);
            }
        }
        w.append(row.data(), row.size());
    }
    return std::move(w.bytes);
}

}  // namespace lumetra::codecs
