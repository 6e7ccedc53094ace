// Truevision TGA output. TGA has no 1-bit image type: monochrome is written as its nearest standard form,
// an 8-bit black-and-white (greyscale) image (type 3, or 11 with RLE) whose pixels are only 0 and 255.
// Rows are stored bottom-up, the format's default origin, which every reader understands.

#include <string>

#include "core/codecs/byte_writer_internal.h"
#include "core/codecs/encode.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"

namespace lumetra::codecs {

namespace {

// Run-length packets of one row of `bpp`-byte pixels; packets never cross rows.
void PutRleRow(ByteWriter& w, const uint8_t* px, int width, int bpp) {
    auto same = [&](int a, int b) {
        for (int k = 0; k < bpp; ++k)
            if (px[a * bpp + k] != px[b * bpp + k]) return false;
        return true;
    };
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 128 && same(x, x + run)) ++run;
        if (run > 1) {
            w.u8(0x80 | (run - 1));
            w.append(px + x * bpp, static_cast<size_t>(bpp));
            x += run;
            continue;
        }
        // A raw packet runs until two equal neighbours would start a run.
        int n = 1;
        while (x + n < width && n < 128 && !(x + n + 1 < width && same(x + n, x + n + 1))) ++n;
        w.u8(n - 1);
        w.append(px + x * bpp, static_cast<size_t>(n) * bpp);
        x += n;
    }
}

}  // namespace

std::vector<uint8_t> EncodeTga(const Bitmap& pic, Depth depth, bool rle) {
    if (pic.empty()) throw Error("Cannot write an empty picture as TGA.");
    if (pic.Width > 0xFFFF || pic.Height > 0xFFFF)
        throw Error("The picture is too large for TGA (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels; at most 65535 on a side).");
    const bool mapped = depth == Depth::Colors256 || depth == Depth::Colors16;
    const bool mono = depth == Depth::Mono;
    IndexedImage q;
    if (mapped) q = Quantize(pic, 256);
    if (mono) q = QuantizeBlackWhite(pic);
    const int bpp = mapped || mono ? 1 : 3;
    int type = mapped ? 1 : (mono ? 3 : 2);
    if (rle) type += 8;

    ByteWriter w;
    w.u8(0);              // no image ID
    w.u8(mapped ? 1 : 0);  // colour map present
    w.u8(static_cast<unsigned>(type));
    w.u16(0);  // first colour map entry
    w.u16(mapped ? static_cast<unsigned>(q.palette.size()) : 0);
    w.u8(mapped ? 24 : 0);
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<unsigned>(pic.Width));
    w.u16(static_cast<unsigned>(pic.Height));
    w.u8(static_cast<unsigned>(bpp * 8));
    w.u8(0);  // bottom-left origin, no alpha bits
    for (const PaletteColor& c : q.palette) {
        if (!mapped) break;
        w.u8(c.b);
        w.u8(c.g);
        w.u8(c.r);
    }
    std::vector<uint8_t> row(static_cast<size_t>(pic.Width) * bpp);
    for (int y = pic.Height - 1; y >= 0; --y) {
        if (bpp == 3) {
            const uint8_t* in = reinterpret_cast<const uint8_t*>(pic.Pixels[static_cast<size_t>(y)]);
            std::copy(in, in + row.size(), row.begin());
        } else {
            for (int x = 0; x < pic.Width; ++x) row[static_cast<size_t>(x)] = mono ? (q.at(x, y) ? 255 : 0) : q.at(x, y);
        }
        if (rle)
            PutRleRow(w, row.data(), pic.Width, bpp);
        else
            w.append(row.data(), row.size());
    }
    // TGA 2.0 footer without extension or developer areas, so readers know the version.
    w.u32(0);
    w.u32(0);
    const char sig[] = "TRUEVISION-XFILE.";
    w.append(reinterpret_cast<const uint8_t*>(sig), sizeof sig);
    return std::move(w.bytes);
}

}  // namespace lumetra::codecs
