// ZSoft PCX: 1-bit mono and planar EGA (1 bit × 1–4 planes), 2/4/8-bit palette, 24-bit and 32-bit planar.

#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

struct PcxHeader {
    int encoding, bits, planes, bytes_per_line;
    int width, height;
    int dpi_x, dpi_y;
};

PcxHeader ReadPcxHeader(std::span<const uint8_t> data) {
    ByteReader r(data);
    // The 128-byte check comes before any field is read, so every fixed header offset used below,
    // including the 16-colour palette at bytes 16 to 63, lies inside the data.
    if (data.size() < 128) Fail("The PCX file is truncated.");
    // Skips the first two header bytes, which are not checked here.
    r.skip(2);
    PcxHeader h{};
    h.encoding = r.u8();
    h.bits = r.u8();
    const int xmin = r.le16(), ymin = r.le16(), xmax = r.le16(), ymax = r.le16();
    h.dpi_x = r.le16();
    h.dpi_y = r.le16();
    // The plane count is at offset 65 and bytes_per_line follows at 66.
    r.seek(65);
    h.planes = r.u8();
    h.bytes_per_line = r.le16();
    // The bounds are inclusive, so xmin 0 and xmax 639 give a width of 640. Reversed bounds are
    // clamped to 0 instead of going negative.
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    if (h.width < 0) h.width = 0;
    if (h.height < 0) h.height = 0;
    // Accepted layouts are 1 bit with 1 to 4 planes, 2 or 4 bits with one plane, and 8 bits with
    // 1, 3 or 4 planes.
    const bool ok = (h.bits == 1 && h.planes >= 1 && h.planes <= 4) || ((h.bits == 2 || h.bits == 4) && h.planes == 1) ||
                    (h.bits == 8 && (h.planes == 1 || h.planes == 3 || h.planes == 4));
    if (!ok) Fail("The PCX file has an unsupported layout (" + std::to_string(h.bits) + " bits × " +
                  std::to_string(h.planes) + " planes).");
    if (h.encoding > 1) Fail("The PCX file uses an unknown compression.");
    // Each plane's line must hold width × bits bits. For example, 100 one-bit pixels need at least
    // 13 bytes per line. The 64-bit products cannot overflow.
    if (static_cast<int64_t>(h.bytes_per_line) * 8 < static_cast<int64_t>(h.width) * h.bits)
        Fail("The PCX file is damaged (its lines are shorter than its width).");
    return h;
}

}  // namespace

ImageInfo ProbePcx(std::span<const uint8_t> data) {
    const PcxHeader h = ReadPcxHeader(data);
    ImageInfo info;
    info.width = h.width;
    info.height = h.height;
    // Planar 8-bit pictures are reported as separate channels. Every other layout is one packed
    // index of bits × planes bits, so 1 bit × 4 planes gives 4.
    if (h.bits == 8 && h.planes >= 3) {
        info.samples_per_pixel = h.planes;
    } else {
        info.bits_per_sample = h.bits * h.planes;
        info.samples_per_pixel = 1;
    }
    info.has_alpha = h.planes == 4 && h.bits == 8;
    if (h.dpi_x > 0 && h.dpi_y > 0) {
        info.dpi_x = h.dpi_x;
        info.dpi_y = h.dpi_y;
    }
    return info;
}

DecodedImage DecodePcx(std::span<const uint8_t> data, const DecodeOptions& options) {
    const PcxHeader h = ReadPcxHeader(data);
    CheckPictureSize(h.width, h.height, options);
    const bool alpha = h.bits == 8 && h.planes == 4;
    DecodedImage image = NewPicture(h.width, h.height, alpha, options);

    // Starting with 256 black entries means any index up to 255 is in range, whatever the layout.
    std::vector<Bgr> palette(256, Bgr{0, 0, 0});
    if (h.bits == 8 && h.planes == 1) {
        // The 256-colour palette follows a 0x0C byte at the very end; without it the picture is grey.
        if (data.size() >= 128 + 769 && data[data.size() - 769] == 0x0C) {
            const uint8_t* p = data.data() + data.size() - 768;
            for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = {p[3 * i + 2], p[3 * i + 1], p[3 * i]};
        } else {
            for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
        }
    } else if (h.bits == 1 && h.planes == 1) {
        // Index 0 stays black from the initial fill.
        palette[1] = {255, 255, 255};
    } else {
        // This covers EGA planar and 2/4-bit pictures, which use the 16 RGB triplets stored in the
        // header. For 8-bit pictures with 3 or 4 planes the palette is filled but never read.
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = data.data() + 16 + 3 * i;
            palette[static_cast<size_t>(i)] = {p[2], p[1], p[0]};
        }
    }

    // One decoded scan line holds every plane back to back, each bytes_per_line long.
    const size_t line_bytes = static_cast<size_t>(h.bytes_per_line) * static_cast<size_t>(h.planes);
    std::vector<uint8_t> line(line_bytes);
    ByteReader r(data, 128);
    uint8_t run_value = 0;
    int run_left = 0;  // runs may continue across scan lines
    for (int y = 0; y < h.height; ++y) {
        for (size_t i = 0; i < line_bytes; ++i) {
            if (h.encoding == 0) {
                line[i] = r.u8();
                continue;
            }
            if (run_left == 0) {
                const uint8_t b = r.u8();
                // Both top bits set means the low six bits are a count and the next byte is the
                // value, so 0xC5 0x7F gives five 0x7F bytes. Any other byte is a single literal.
                if ((b & 0xC0) == 0xC0) {
                    run_left = b & 0x3F;
                    run_value = r.u8();
                } else {
                    run_left = 1;
                    run_value = b;
                }
                if (run_left == 0) {
                    // With i == 0 the unsigned value wraps, and the loop's ++i brings it back to
                    // 0, so the same slot is filled by the next run.
                    --i;  // a run of zero length writes nothing
                    continue;
                }
            }
            line[i] = run_value;
            --run_left;
        }
        BgrRow out = image.bitmap.Pixels[static_cast<size_t>(y)];
        const uint8_t* plane[4];
        for (int p = 0; p < h.planes; ++p) plane[p] = line.data() + static_cast<size_t>(p) * h.bytes_per_line;
        if (h.bits == 8 && h.planes >= 3) {
            // Planes are stored red, green, blue and are written out reversed.
            for (int x = 0; x < h.width; ++x) out[x] = {plane[2][x], plane[1][x], plane[0][x]};
            if (alpha) std::memcpy(image.alpha.data() + static_cast<size_t>(y) * h.width, plane[3], static_cast<size_t>(h.width));
        } else if (h.bits == 8) {
            for (int x = 0; x < h.width; ++x) out[x] = palette[plane[0][x]];
        } else if (h.bits == 1) {
            for (int x = 0; x < h.width; ++x) {
                unsigned idx = 0;
                // Bits are read most significant first, and plane p supplies bit p of the index.
                // For example, x = 10 reads bit 5 of byte 1 in each plane.
                for (int p = 0; p < h.planes; ++p) idx |= static_cast<unsigned>((plane[p][x / 8] >> (7 - x % 8)) & 1) << p;
                out[x] = palette[idx];
            }
        } else {
            // With 2 bits there are 4 pixels per byte and the mask is 3. Pixel x = 5 is in byte 1
            // at shift 8 − 2·(1 + 1) = 4.
            const int per_byte = 8 / h.bits, mask = (1 << h.bits) - 1;
            for (int x = 0; x < h.width; ++x)
                out[x] = palette[static_cast<size_t>((plane[0][x / per_byte] >> (8 - h.bits * (x % per_byte + 1))) & mask)];
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
