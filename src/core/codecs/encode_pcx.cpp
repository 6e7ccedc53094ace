// ZSoft PCX output, version 5: one 8-bit plane, run-length encoded, the 256-colour palette after the
// picture data (marker byte 12). The header's resolution fields hold the dots per inch.

#include <algorithm>
#include <string>

#include "core/codecs/byte_writer_internal.h"
#include "core/codecs/encode.h"
#include "core/codecs/quantize.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::codecs {

std::vector<uint8_t> EncodePcx(const Bitmap& pic, double dpi_x, double dpi_y) {
    if (pic.empty()) throw Error("Cannot write an empty picture as PCX.");
    if (pic.Width > 0xFFFF || pic.Height > 0xFFFF)
        throw Error("The picture is too large for PCX (" + std::to_string(pic.Width) + " x " +
                    std::to_string(pic.Height) + " pixels; at most 65535 on a side).");
    const IndexedImage q = Quantize(pic, 256);
    const unsigned bytes_per_line = static_cast<unsigned>(pic.Width + (pic.Width & 1));  // must be even
    auto dpi16 = [](double d) { return d > 0 ? static_cast<unsigned>(std::clamp<int64_t>(Round(d), 1, 65535)) : 0u; };

    ByteWriter w;
    w.u8(0x0A);  // manufacturer
    w.u8(5);     // version 3.0 with a 256-colour palette
    w.u8(1);     // RLE
    w.u8(8);     // bits per pixel per plane
    w.u16(0);
    w.u16(0);
    w.u16(static_cast<unsigned>(pic.Width - 1));
    w.u16(static_cast<unsigned>(pic.Height - 1));
    w.u16(dpi16(dpi_x));
    w.u16(dpi16(dpi_y));
    w.zeros(48);  // 16-colour palette, unused at 8 bits
    w.u8(0);
    w.u8(1);  // planes
    w.u16(bytes_per_line);
    w.u16(1);  // palette info: colour
    w.u16(0);
    w.u16(0);
    w.zeros(54);
    std::vector<uint8_t> line(bytes_per_line, 0);
    for (int y = 0; y < pic.Height; ++y) {
        for (int x = 0; x < pic.Width; ++x) line[static_cast<size_t>(x)] = q.at(x, y);
        size_t x = 0;
        while (x < line.size()) {
            size_t run = 1;
            while (x + run < line.size() && run < 63 && line[x + run] == line[x]) ++run;
            // A single byte below 0xC0 stands for itself; everything else needs a count byte.
            if (run > 1 || line[x] >= 0xC0) w.u8(0xC0 | static_cast<unsigned>(run));
            w.u8(line[x]);
            x += run;
        }
    }
    w.u8(0x0C);
    for (size_t i = 0; i < 256; ++i) {
        const PaletteColor c = i < q.palette.size() ? q.palette[i] : PaletteColor{};
        w.u8(c.r);
        w.u8(c.g);
        w.u8(c.b);
    }
    return std::move(w.bytes);
}

}  // namespace lumetra::codecs
