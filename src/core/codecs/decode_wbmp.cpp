// Wireless bitmap (type 0): a multi-byte width and height followed by 1-bit rows, 1 white.

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

// Each byte carries 7 bits, most significant group first, and a set high bit means another byte
// follows. For example, 0x81 0x00 reads as 128. At most five bytes are read, and the value may not
// exceed 0x7FFFFFFF.
uint32_t ReadMultiByte(ByteReader& r) {
    uint64_t v = 0;
    for (int n = 0;; ++n) {
        if (n >= 5) Fail("The WBMP file is damaged (a size field is too long).");
        const uint8_t b = r.u8();
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) break;
    }
    if (v > 0x7FFFFFFF) Fail("The WBMP file is damaged (a size is too large).");
    return static_cast<uint32_t>(v);
}

struct WbmpHeader {
    uint32_t width, height;
    size_t data_at;
};

WbmpHeader ReadWbmpHeader(std::span<const uint8_t> data) {
    ByteReader r(data);
    if (r.u8() != 0) Fail("The WBMP file has an unsupported type.");
    // A set high bit in the fixed header byte announces extension headers.
    if (r.u8() & 0x80) Fail("The WBMP file has extension headers, which are not supported.");
    WbmpHeader h{};
    h.width = ReadMultiByte(r);
    h.height = ReadMultiByte(r);
    // data_at is where the first pixel row begins.
    h.data_at = r.pos();
    return h;
}

}  // namespace

ImageInfo ProbeWbmp(std::span<const uint8_t> data) {
    const WbmpHeader h = ReadWbmpHeader(data);
    ImageInfo info;
    info.width = static_cast<int>(h.width);
    info.height = static_cast<int>(h.height);
    info.bits_per_sample = 1;
    info.samples_per_pixel = 1;
    return info;
}

DecodedImage DecodeWbmp(std::span<const uint8_t> data, const DecodeOptions& options) {
    const WbmpHeader h = ReadWbmpHeader(data);
    CheckPictureSize(h.width, h.height, options);
    const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
    // Rows are padded to whole bytes, so a width of 10 takes 2 bytes per row.
    const uint64_t stride = (static_cast<uint64_t>(w) + 7) / 8;
    ByteReader r(data, h.data_at);
    // The whole pixel area is checked before the picture is allocated.
    if (stride * static_cast<uint64_t>(ht) > r.remaining()) Fail("The WBMP file is truncated.");
    DecodedImage image = NewPicture(w, ht, false, options);
    for (int y = 0; y < ht; ++y) {
        auto row = r.bytes(stride);
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < w; ++x) {
            // Bits are read most significant first, and a set bit is white.
            const uint8_t v = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1 ? 255 : 0;
            line[x] = {v, v, v};
        }
    }
    return image;
}

}  // namespace lumetra::codecs::detail
