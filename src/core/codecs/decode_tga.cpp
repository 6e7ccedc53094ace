// Truevision TGA: 8-bit grey and colour-mapped, 15/16/24/32-bit true colour, RLE, all four origins.

#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

// The fields follow the header's byte order. ReadTgaHeader skips the 4-byte screen origin between
// cmap_bits and width, so it consumes 18 bytes in all.
struct TgaHeader {
    uint8_t id_len, cmap_type, type;
    uint16_t cmap_first, cmap_len;
    uint8_t cmap_bits;
    uint16_t width, height;
    uint8_t depth, descriptor;
};

// ProbeTga and DecodeTga both go through this check, so a file one of them rejects is rejected by
// the other too.
TgaHeader ReadTgaHeader(ByteReader& r) {
    TgaHeader h{};
    h.id_len = r.u8();
    h.cmap_type = r.u8();
    h.type = r.u8();
    h.cmap_first = r.le16();
    h.cmap_len = r.le16();
    h.cmap_bits = r.u8();
    r.skip(4);  // origin on screen
    h.width = r.le16();
    h.height = r.le16();
    h.depth = r.u8();
    h.descriptor = r.u8();
    // The low three bits give the kind of image: 1 colour-mapped, 2 true colour, 3 grey. Value 8
    // marks run-length coding, so only types 1, 2, 3, 9, 10 and 11 pass. For example, type 10
    // gives base 2, while type 12 fails the upper bound.
    const int base = h.type & 7;
    if (h.type > 11 || base < 1 || base > 3 || (h.type & 4 && h.type != 9 && h.type != 10 && h.type != 11))
        Fail("The TGA file has an unsupported image type.");
    if (base == 1 && (h.depth != 8 && h.depth != 16)) Fail("The TGA file has an unsupported colour-mapped depth.");
    if (base == 2 && !(h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32))
        Fail("The TGA file has an unsupported depth of " + std::to_string(h.depth) + " bits.");
    if (base == 3 && h.depth != 8 && h.depth != 16) Fail("The TGA file has an unsupported grey depth.");
    // The palette depth is checked only when a map is declared. A colour-mapped image with
    // cmap_type 0 keeps an empty palette, so every index decodes as opaque black.
    if (h.cmap_type == 1 && !(h.cmap_bits == 15 || h.cmap_bits == 16 || h.cmap_bits == 24 || h.cmap_bits == 32))
        Fail("The TGA file has an unsupported palette depth.");
    return h;
}

// Copies the top three bits into the empty low bits, so 0 maps to 0, 31 to 255, and 16 to 128|4 =
// 132.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

ImageInfo ProbeTga(std::span<const uint8_t> data) {
    ByteReader r(data);
    const TgaHeader h = ReadTgaHeader(r);
    ImageInfo info;
    info.width = h.width;
    info.height = h.height;
    const int base = h.type & 7;
    if (base == 1) {
        info.bits_per_sample = h.depth;
        info.samples_per_pixel = 1;
    } else if (base == 3) {
        info.bits_per_sample = 8;
        info.samples_per_pixel = h.depth / 8;
    } else if (h.depth <= 16) {
        info.bits_per_sample = 5;
        info.samples_per_pixel = 3;
    } else {
        info.samples_per_pixel = h.depth / 8;
    }
    info.has_alpha = (base == 2 && h.depth == 32) || (base == 3 && h.depth == 16);
    return info;
}

DecodedImage DecodeTga(std::span<const uint8_t> data, const DecodeOptions& options) {
    ByteReader r(data);
    const TgaHeader h = ReadTgaHeader(r);
    CheckPictureSize(h.width, h.height, options);
    // The image ID sits between the header and the colour map, so it must be passed before the
    // palette is read.
    r.skip(h.id_len);
    const int base = h.type & 7;
    const bool rle = h.type >= 9;

    std::vector<Bgr> palette;
    std::vector<uint8_t> palette_alpha;
    if (h.cmap_type == 1) {
        const int entry = (h.cmap_bits + 7) / 8;
        // The palette is sized cmap_first + cmap_len so that a pixel index addresses it directly.
        // Entries below cmap_first stay opaque black.
        palette.resize(static_cast<size_t>(h.cmap_first) + h.cmap_len, Bgr{0, 0, 0});
        palette_alpha.resize(palette.size(), 255);
        for (size_t i = h.cmap_first; i < palette.size(); ++i) {
            const uint8_t* p = r.need(static_cast<uint64_t>(entry));
            if (entry == 2) {
                // A 2-byte entry is little-endian with blue in the low five bits, which is why the
                // Bgr is built blue first.
                const unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
                palette[i] = {Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31)};
            } else {
                palette[i] = {p[0], p[1], p[2]};
                if (entry == 4) palette_alpha[i] = p[3];
            }
        }
    }

    // Alpha is kept for 32-bit true colour, 16-bit true colour whose descriptor declares one
    // attribute bit, 16-bit grey, and 32-bit palettes. In any other 16-bit colour file, bit 15 is
    // ignored.
    const bool alpha = (base == 2 && (h.depth == 32 || (h.depth == 16 && (h.descriptor & 15) == 1))) ||
                       (base == 3 && h.depth == 16) || (base == 1 && h.cmap_bits == 32);
    DecodedImage image = NewPicture(h.width, h.height, alpha, options);
    const int bpp = (h.depth + 7) / 8;
    // With both bits clear the origin is bottom-left, so the first stored row becomes the last
    // picture row.
    const bool right_to_left = h.descriptor & 0x10, top_down = h.descriptor & 0x20;
    const int64_t total = static_cast<int64_t>(h.width) * h.height;

    // Turns the running file index into a picture position. For example, in a 4×3 bottom-up
    // picture, n = 5 is file row 1, column 1, which lands at y = 3−1−1 = 1; with right_to_left
    // set, x becomes 2.
    auto put = [&](int64_t n, const uint8_t* p) {
        const int row = static_cast<int>(n / h.width), col = static_cast<int>(n % h.width);
        const int y = top_down ? row : h.height - 1 - row;
        const int x = right_to_left ? h.width - 1 - col : col;
        Bgr c{0, 0, 0};
        uint8_t a = 255;
        if (base == 1) {
            // Indices are 8-bit or little-endian 16-bit. An index past the palette leaves the
            // pixel opaque black.
            const unsigned i = bpp == 1 ? p[0] : static_cast<unsigned>(p[0] | p[1] << 8);
            if (i < palette.size()) {
                c = palette[i];
                a = palette_alpha[i];
            }
        } else if (base == 3) {
            c = {p[0], p[0], p[0]};
            if (bpp == 2) a = p[1];
        } else if (bpp == 2) {
            const unsigned v = static_cast<unsigned>(p[0] | p[1] << 8);
            c = {Expand5(v & 31), Expand5((v >> 5) & 31), Expand5((v >> 10) & 31)};
            a = (v & 0x8000) ? 255 : 0;
        } else {
            c = {p[0], p[1], p[2]};
            if (bpp == 4) a = p[3];
        }
        image.bitmap.Pixels[static_cast<size_t>(y)][x] = c;
        if (alpha) image.alpha[static_cast<size_t>(y) * h.width + static_cast<size_t>(x)] = a;
    };

    if (!rle) {
        // Uncompressed data is checked for its full length before any pixel is written.
        if (static_cast<uint64_t>(total) * bpp > r.remaining()) Fail("The TGA file is truncated.");
        for (int64_t n = 0; n < total; ++n) put(n, r.need(static_cast<uint64_t>(bpp)));
    } else {
        int64_t n = 0;
        while (n < total) {
            // In a packet byte, the high bit selects a run and the low seven bits hold the count
            // minus one. So 0x83 repeats the next pixel four times, while 0x02 is followed by
            // three literal pixels.
            const uint8_t packet = r.u8();
            const int count = (packet & 0x7F) + 1;
            if (packet & 0x80) {
                const uint8_t* p = r.need(static_cast<uint64_t>(bpp));
                // The count is clipped at total, so a last packet that reaches past the picture's
                // end writes nothing extra.
                for (int i = 0; i < count && n < total; ++i) put(n++, p);
            } else {
                for (int i = 0; i < count && n < total; ++i) put(n++, r.need(static_cast<uint64_t>(bpp)));
            }
        }
    }
    // Many writers leave the alpha byte of 32-bit files at 0: treat an all-clear alpha as absent.
    if (alpha) {
        // This test runs for every alpha source, not only 32-bit colour, so an all-zero 16-bit
        // grey alpha is dropped as well.
        bool any = false;
        for (uint8_t a : image.alpha) any |= a != 0;
        if (!any) image.alpha.clear();
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
