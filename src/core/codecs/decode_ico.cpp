// Windows icons and cursors: the largest, then deepest entry, stored as a DIB (with its AND mask) or as
// an embedded PNG.

#include <string>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

// Where an entry's bytes lie in the file, plus the width, height and bit depth taken from the
// entry's own header; png marks an embedded PNG.
struct IconEntry {
    uint32_t offset = 0, size = 0;
    int width = 0, height = 0, bits = 0;
    bool png = false;
};

// The entry's real size and depth come from its own header: directory fields are often wrong.
IconEntry ReadEntry(std::span<const uint8_t> data, ByteReader& dir) {
    IconEntry e;
    // The directory's width and height bytes are kept only as a fallback, where 0 stands for 256.
    const uint8_t w = dir.u8(), h = dir.u8();
    // This skips the colour-count and reserved bytes, then the planes field.
    dir.skip(2);
    dir.le16();
    const uint16_t bits = dir.le16();
    e.size = dir.le32();
    e.offset = dir.le32();
    // The comparison is written so offset + size cannot overflow; entries under 16 bytes are
    // refused, which keeps the 4-byte signature compare in bounds.
    if (e.offset >= data.size() || e.size > data.size() - e.offset || e.size < 16)
        Fail("The icon file is damaged (an entry points outside the file).");
    auto body = data.subspan(e.offset, e.size);
    static const uint8_t png_sig[] = {0x89, 'P', 'N', 'G'};
    if (std::memcmp(body.data(), png_sig, 4) == 0) {
        e.png = true;
        // The PNG's IHDR width starts at byte 16, after the 8-byte signature and the chunk's
        // length and type fields.
        ByteReader r(body, 16);
        e.width = static_cast<int>(std::min<uint32_t>(r.be32(), INT32_MAX));
        e.height = static_cast<int>(std::min<uint32_t>(r.be32(), INT32_MAX));
        const uint8_t depth = r.u8(), color = r.u8();
        // Maps PNG colour types to channels: 2 gives 3, 4 gives 2, 6 gives 4, and any other gives
        // 1. For example, depth 8 with type 6 gives 32 bits.
        const int channels = color == 2 ? 3 : color == 4 ? 2 : color == 6 ? 4 : 1;
        e.bits = depth * channels;
    } else {
        ByteReader r(body);
        const uint32_t hs = r.le32();
        // A 12-byte header stores 16-bit sizes; any larger header stores 32-bit ones.
        if (hs == 12) {
            e.width = r.le16();
            // Halved because the stored height covers both the XOR and AND bitmaps, so 64 becomes
            // 32.
            e.height = r.le16() / 2;
            r.skip(2);
            e.bits = r.le16();
        } else {
            e.width = static_cast<int>(r.le32());
            e.height = static_cast<int>(r.le32()) / 2;
            r.skip(2);
            e.bits = r.le16();
        }
        if (e.width <= 0 || e.height <= 0) {
            e.width = w ? w : 256;
            e.height = h ? h : 256;
        }
        // A depth of 0 in the header falls back to the directory's bit count.
        if (e.bits == 0) e.bits = bits;
    }
    return e;
}

// Reads the count at offset 4 and then each directory entry in turn. It keeps the largest area,
// breaking ties by bit depth; on a full tie the earlier entry stays. For example, 48×48 at 8 bits
// (2304) beats 32×32 at 32 bits (1024).
IconEntry BestEntry(std::span<const uint8_t> data, int& count) {
    ByteReader r(data, 4);
    count = r.le16();
    if (count == 0) Fail("The icon file holds no picture.");
    IconEntry best;
    int64_t best_area = -1;
    for (int i = 0; i < count; ++i) {
        const IconEntry e = ReadEntry(data, r);
        const int64_t area = static_cast<int64_t>(e.width) * e.height;
        if (area > best_area || (area == best_area && e.bits > best.bits)) {
            best = e;
            best_area = area;
        }
    }
    return best;
}

}  // namespace

ImageInfo ProbeIco(std::span<const uint8_t> data) {
    int count = 0;
    const IconEntry e = BestEntry(data, count);
    ImageInfo info;
    info.width = e.width;
    info.height = e.height;
    info.frame_count = count;
    // Depths of 8 bits or less are reported as one sample of that depth; otherwise 24 bits gives 3
    // samples of 8 and 32 bits gives 4 samples of 8.
    if (e.bits <= 8) {
        info.bits_per_sample = e.bits;
        info.samples_per_pixel = 1;
    } else {
        info.samples_per_pixel = e.bits >= 32 ? 4 : 3;
        info.bits_per_sample = e.bits / info.samples_per_pixel;
    }
    info.has_alpha = true;  // icons carry an AND mask or an alpha channel
    return info;
}

DecodedImage DecodeIco(std::span<const uint8_t> data, const DecodeOptions& options) {
    int count = 0;
    const IconEntry e = BestEntry(data, count);
    auto body = data.subspan(e.offset, e.size);
    // The chosen entry's bytes are decoded on their own, with in_icon set so DecodeDib treats the
    // height as covering both the colour and mask bitmaps.
    if (e.png) return DecodePng(body, options);
    return DecodeDib(body, true, options);
}

}  // namespace lumetra::codecs::detail
