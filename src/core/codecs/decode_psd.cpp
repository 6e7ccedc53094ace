// Photoshop PSD: the merged (flattened) image stored after the layers, raw or PackBits, in bitmap, grey,
// indexed, RGB, CMYK or multichannel mode at 1, 8, 16 or 32 bits.

#include <cstring>
#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

struct PsdHeader {
    int channels = 0, depth = 0, mode = 0;
    uint32_t width = 0, height = 0;
    std::span<const uint8_t> color_data;
    double dpi_x = 0, dpi_y = 0;
    bool merged_alpha = false;  // the first extra channel is the merged picture's transparency
    size_t image_at = 0;
};

int ColorChannels(int mode) {
    switch (mode) {
        case 3: return 3;
        case 4: return 4;
        default: return 1;
    }
}

// Starting at offset 12 skips the 4-byte signature, the 2-byte version and 6 reserved bytes.
PsdHeader ReadPsdHeader(std::span<const uint8_t> data) {
    ByteReader r(data, 12);
    PsdHeader h;
    h.channels = r.be16();
    h.height = r.be32();
    h.width = r.be32();
    h.depth = r.be16();
    h.mode = r.be16();
    if (h.channels < 1 || h.channels > 56) Fail("The PSD file is damaged (bad channel count).");
    if (!(h.depth == 1 || h.depth == 8 || h.depth == 16 || h.depth == 32)) Fail("The PSD file has an unsupported depth.");
    if (!(h.mode == 0 || h.mode == 1 || h.mode == 2 || h.mode == 3 || h.mode == 4 || h.mode == 7 || h.mode == 8))
        Fail("The PSD file uses an unsupported colour mode.");
    if (h.channels < ColorChannels(h.mode)) Fail("The PSD file is damaged (too few channels for its colour mode).");
    // The colour mode data is length-prefixed. For indexed pictures it holds the palette used
    // below.
    h.color_data = r.bytes(r.be32());
    auto resources = r.bytes(r.be32());
    ByteReader res(resources);
    // A block header needs at least 12 bytes: signature, id, name length, the padded name and a
    // 4-byte size. Any malformed block ends the scan quietly.
    while (res.remaining() >= 12) {
        if (res.be32() != 0x3842494D) break;  // "8BIM"
        const uint16_t id = res.be16();
        const uint8_t name_len = res.u8();
        // The name together with its length byte is padded to an even size. Name length 0 adds one
        // pad byte, and name length 3 adds none.
        if (res.remaining() < name_len + ((name_len + 1u) % 2) + 4u) break;
        res.skip(name_len + ((name_len + 1u) % 2));
        const uint32_t size = res.be32();
        if (size > res.remaining()) break;
        auto block = res.bytes(size);
        if (size % 2 && !res.at_end()) res.skip(1);
        if (id == 0x03ED && size >= 16) {  // ResolutionInfo: 16.16 fixed pixels per inch or per cm
            ByteReader b(block);
            // 16.16 fixed point, so 0x00480000 is 72.0.
            const double hres = b.be32() / 65536.0;
            const int hunit = b.be16();
            b.skip(2);
            const double vres = b.be32() / 65536.0;
            const int vunit = b.be16();
            // Unit 2 is per centimetre and is converted to per inch.
            h.dpi_x = hunit == 2 ? hres * 2.54 : hres;
            h.dpi_y = vunit == 2 ? vres * 2.54 : vres;
        }
    }
    const uint32_t layers_len = r.be32();
    const size_t layers_at = r.pos();
    if (layers_len >= 6) {
        ByteReader l(data, layers_at);
        const uint32_t info_len = l.be32();
        // The layer-info section begins with its length and then a signed layer count. A negative
        // count marks the first extra channel as the merged image's transparency.
        if (info_len >= 2) h.merged_alpha = static_cast<int16_t>(l.be16()) < 0;
    }
    r.skip(layers_len);
    h.image_at = r.pos();
    return h;
}

}  // namespace

ImageInfo ProbePsd(std::span<const uint8_t> data) {
    const PsdHeader h = ReadPsdHeader(data);
    ImageInfo info;
    info.width = static_cast<int>(std::min<uint32_t>(h.width, INT32_MAX));
    info.height = static_cast<int>(std::min<uint32_t>(h.height, INT32_MAX));
    info.bits_per_sample = h.depth;
    info.samples_per_pixel = h.channels;
    // Extra channels count as alpha when the merged flag is set or the picture is RGB.
    info.has_alpha = h.channels > ColorChannels(h.mode) && (h.merged_alpha || h.mode == 3);
    info.dpi_x = h.dpi_x;
    info.dpi_y = h.dpi_y;
    return info;
}

DecodedImage DecodePsd(std::span<const uint8_t> data, const DecodeOptions& options) {
    const PsdHeader h = ReadPsdHeader(data);
    CheckPictureSize(h.width, h.height, options);
    const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
    const int color = ColorChannels(h.mode);
    // Unlike the probe, decoding uses alpha only when the merged flag is set.
    const bool alpha = h.channels > color && h.merged_alpha;
    // Only the colour channels and, when present, the alpha channel are decoded. Any further
    // channels are never read.
    const int used = std::min(h.channels, color + (alpha ? 1 : 0));
    // A 1-bit row packs 8 pixels per byte, so width 10 takes 2 bytes. At 16 bits, width 10 takes
    // 20 bytes.
    const size_t row_bytes = h.depth == 1 ? (static_cast<size_t>(w) + 7) / 8 : static_cast<size_t>(w) * (h.depth / 8);

    ByteReader r(data, h.image_at);
    const uint16_t compression = r.be16();
    if (compression > 1) Fail("The PSD file's merged image uses an unsupported compression.");
    // Planes of the channels we use, 8 bits per sample.
    std::vector<uint8_t> planes(static_cast<size_t>(used) * static_cast<size_t>(w) * static_cast<size_t>(ht));
    std::vector<uint8_t> row(row_bytes);
    std::vector<uint32_t> counts;
    if (compression == 1) {
        // The table has one 2-byte count for every row of every channel in the file, including
        // unused ones, in channel-major order.
        const uint64_t n = static_cast<uint64_t>(h.channels) * static_cast<uint64_t>(ht);
        if (n * 2 > r.remaining()) Fail("The PSD file is truncated.");
        counts.resize(static_cast<size_t>(n));
        for (auto& c : counts) c = r.be16();
    } else if (static_cast<uint64_t>(row_bytes) * ht * static_cast<uint64_t>(used) > r.remaining()) {
        Fail("The PSD file is truncated.");
    }
    // Channels are stored one after another, each as all of its rows.
    for (int c = 0; c < used; ++c) {
        for (int y = 0; y < ht; ++y) {
            if (compression == 0) {
                auto src = r.bytes(row_bytes);
                std::memcpy(row.data(), src.data(), row_bytes);
            } else {
                ByteReader packed(r.bytes(counts[static_cast<size_t>(c) * ht + static_cast<size_t>(y)]));
                size_t n = 0;
                // PackBits: a header n from 0 to 127 copies n + 1 literal bytes, n from −1 to −127
                // repeats the next byte 1 − n times, and −128 does nothing. For example, 0xFD 0x20
                // gives four 0x20 bytes.
                while (n < row_bytes && !packed.at_end()) {
                    const int8_t len = static_cast<int8_t>(packed.u8());
                    if (len >= 0) {
                        auto lit = packed.bytes(static_cast<uint64_t>(len) + 1);
                        // Output that would overrun the row is clipped to row_bytes.
                        const size_t k = std::min(lit.size(), row_bytes - n);
                        std::memcpy(row.data() + n, lit.data(), k);
                        n += k;
                    } else if (len != -128) {
                        const uint8_t v = packed.u8();
                        const size_t k = std::min<size_t>(static_cast<size_t>(1 - len), row_bytes - n);
                        std::memset(row.data() + n, v, k);
                        n += k;
                    }
                }
                // Rows that decode short are zero-filled.
                if (n < row_bytes) std::memset(row.data() + n, 0, row_bytes - n);
            }
            uint8_t* out = planes.data() + (static_cast<size_t>(c) * ht + static_cast<size_t>(y)) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x) {
                switch (h.depth) {
                    // In bitmap mode a set bit is black.
                    case 1: out[x] = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1 ? 0 : 255; break;
                    case 8: out[x] = row[static_cast<size_t>(x)]; break;
                    case 16: {
                        const unsigned v = static_cast<unsigned>(row[2 * static_cast<size_t>(x)] << 8 | row[2 * static_cast<size_t>(x) + 1]);
                        // Rounded scaling: 0x8000 gives (8355840 + 32767) / 65535 = 128.
                        out[x] = static_cast<uint8_t>((v * 255 + 32767) / 65535);
                        break;
                    }
                    default: {
                        uint32_t bits = 0;
                        // 32-bit samples are big-endian floats.
                        for (int k = 0; k < 4; ++k) bits = bits << 8 | row[4 * static_cast<size_t>(x) + static_cast<size_t>(k)];
                        float f;
                        std::memcpy(&f, &bits, 4);
                        // NaN and non-positive values become 0, and values of 1 or more become
                        // 255. For example, 0.5 gives 128.
                        out[x] = !(f > 0) ? 0 : f >= 1 ? 255 : static_cast<uint8_t>(f * 255 + 0.5f);
                    }
                }
            }
        }
    }
    // The output picture is allocated only after every plane has been decoded.
    DecodedImage image = NewPicture(w, ht, alpha, options);
    const size_t plane = static_cast<size_t>(w) * static_cast<size_t>(ht);
    // The palette holds 256 reds, then 256 greens, then 256 blues.
    const uint8_t* palette = h.mode == 2 && h.color_data.size() >= 768 ? h.color_data.data() : nullptr;
    for (int y = 0; y < ht; ++y) {
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        const size_t at = static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const size_t i = at + static_cast<size_t>(x);
            if (h.mode == 3) {
                line[x] = {planes[2 * plane + i], planes[plane + i], planes[i]};
            } else if (h.mode == 4) {
                // Photoshop stores CMYK inverted: 255 is no ink.
                const int k = planes[3 * plane + i];
                // Each stored channel is multiplied by the stored K and rounded. For example, 200
                // with K 128 gives (25600 + 127) / 255 = 100.
                line[x] = {static_cast<uint8_t>((planes[2 * plane + i] * k + 127) / 255),
                           static_cast<uint8_t>((planes[plane + i] * k + 127) / 255),
                           static_cast<uint8_t>((planes[i] * k + 127) / 255)};
            } else if (palette) {
                const uint8_t v = planes[i];
                line[x] = {palette[512 + v], palette[256 + v], palette[v]};
            } else {
                const uint8_t v = planes[i];
                // This covers every remaining mode, including indexed pictures without a full
                // palette, using the first channel as grey.
                line[x] = {v, v, v};
            }
        }
        if (!alpha) continue;
        // The alpha plane is the one that follows the colour planes.
        const uint8_t* a = planes.data() + static_cast<size_t>(color) * plane + at;
        std::memcpy(image.alpha.data() + at, a, static_cast<size_t>(w));
        // Photoshop stores the merged picture of a transparent document matted with white:
        // c' = c·a + 255·(1 − a). Undo it so the colours are those of the document.
        uint8_t* p = image.bitmap.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            const int av = a[x];
            // Alpha 0 is skipped to avoid dividing by zero, and 255 needs no change.
            if (av == 0 || av == 255) continue;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(std::clamp(((p[k] - 255 + av) * 255 + av / 2) / av, 0, 255));
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
