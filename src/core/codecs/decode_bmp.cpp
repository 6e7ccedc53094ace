// Windows and OS/2 bitmaps: 1/4/8/16/24/32 bits, RLE4/RLE8, bit fields, both row orders. The same DIB
// reader serves ICO and CUR entries, whose height counts the AND mask too.

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "core/codecs/decode_internal.h"

namespace lumetra::codecs::detail {
namespace {

struct DibHeader {
    uint32_t header_size = 0;
    int64_t width = 0, height = 0;  // height as stored in the file's meaning: positive bottom-up
    bool top_down = false;
    int bpp = 0;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool has_masks = false;
    uint32_t colors_used = 0;
    int32_t xppm = 0, ypppm = 0;
    size_t palette_at = 0;  // offset of the palette inside the span the header was read from
    int palette_entry = 4;
};

DibHeader ReadDibHeader(std::span<const uint8_t> data, size_t at) {
    DibHeader h;
    ByteReader r(data, at);
    h.header_size = r.le32();
    if (h.header_size == 12) {
        h.width = r.le16();
        h.height = r.le16();
        r.le16();
        h.bpp = r.le16();
        h.palette_entry = 3;
    } else if (h.header_size >= 16 && h.header_size <= 124) {
        h.width = static_cast<int32_t>(r.le32());
        h.height = static_cast<int32_t>(r.le32());
        r.le16();
        h.bpp = r.le16();
        if (h.header_size >= 20) h.compression = r.le32();
        if (h.header_size >= 40) {
            r.le32();
            h.xppm = static_cast<int32_t>(r.le32());
            h.ypppm = static_cast<int32_t>(r.le32());
            h.colors_used = r.le32();
            r.le32();
        }
        if (h.header_size >= 52) {
            for (int i = 0; i < (h.header_size >= 56 ? 4 : 3); ++i) h.masks[i] = r.le32();
            h.has_masks = true;
        }
    } else {
        Fail("The BMP file has an unknown header.");
    }
    r.seek(at + h.header_size);
    if (h.header_size == 40 && (h.compression == 3 || h.compression == 6)) {
        for (int i = 0; i < (h.compression == 6 ? 4 : 3); ++i) h.masks[i] = r.le32();
        h.has_masks = true;
    }
    // OS/2 2.x headers of 64 bytes use compression 3 for Huffman 1D, which nobody writes any more.
    if (h.header_size == 64 && h.compression == 3) Fail("The BMP file uses an unsupported compression.");
    h.palette_at = r.pos();
    if (h.height < 0) {
        h.top_down = true;
        h.height = -h.height;
    }
    if (!(h.bpp == 1 || h.bpp == 4 || h.bpp == 8 || h.bpp == 16 || h.bpp == 24 || h.bpp == 32))
        Fail("The BMP file has an unsupported depth of " + std::to_string(h.bpp) + " bits.");
    if (h.compression == 4 || h.compression == 5) Fail("The BMP file holds an embedded JPEG or PNG, which is not supported.");
    if (h.compression == 1 && h.bpp != 8) Fail("The BMP file is damaged (RLE8 with another depth).");
    if (h.compression == 2 && h.bpp != 4) Fail("The BMP file is damaged (RLE4 with another depth).");
    if ((h.compression == 3 || h.compression == 6) && h.bpp != 16 && h.bpp != 32)
        Fail("The BMP file is damaged (bit fields with another depth).");
    if (h.compression > 6) Fail("The BMP file uses an unknown compression.");
    return h;
}

struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Fewer than 8 bits are widened by repeating them (5 bits abcde → abcdeabc), as every BMP reader does;
    // more than 8 keep their top 8.
    uint8_t operator()(uint32_t px) const {
        if (!bits) return 0;
        const uint32_t v = (px & mask) >> shift;
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        uint32_t out = v << (8 - bits);
        for (int filled = bits; filled < 8; filled += bits) out |= out >> bits;
        return static_cast<uint8_t>(out);
    }
};

Channel MakeChannel(uint32_t mask) {
    Channel c;
    if (!mask) return c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask >> c.shift);
    return c;
}

// Reads the pixels of a DIB whose header is at `header_at` and whose pixel rows start at `pixels_at`
// (0: right after the palette). With in_icon, the AND mask after the colour rows gives transparency.
DecodedImage DecodeDibAt(std::span<const uint8_t> data, size_t header_at, uint64_t pixels_at, bool in_icon,
                         const DecodeOptions& options) {
    DibHeader h = ReadDibHeader(data, header_at);
    int64_t height = h.height;
    if (in_icon) height /= 2;
    CheckPictureSize(h.width, height, options);
    const int w = static_cast<int>(h.width), ht = static_cast<int>(height);

    std::vector<Bgr> palette;
    if (h.bpp <= 8) {
        uint64_t count = h.colors_used ? h.colors_used : (1u << h.bpp);
        if (count > 256) count = 256;
        ByteReader pr(data, h.palette_at);
        // A palette cut short by the pixel offset keeps the entries that are there.
        const uint64_t room = pixels_at > h.palette_at ? (pixels_at - h.palette_at) / h.palette_entry : count;
        if (pixels_at > h.palette_at && room < count) count = room;
        palette.resize(static_cast<size_t>(count));
        for (auto& c : palette) {
            const uint8_t* p = pr.need(static_cast<uint64_t>(h.palette_entry));
            c = {p[0], p[1], p[2]};
        }
        if (pixels_at == 0) pixels_at = pr.pos();
    } else if (pixels_at == 0) {
        pixels_at = h.palette_at + (h.colors_used <= 256 ? h.colors_used * 4ull : 0);
    }
    if (pixels_at >= data.size()) Fail("The BMP file is truncated (no pixel data).");

    const bool alpha_channel = h.bpp == 32 && (in_icon || (h.has_masks && h.masks[3] != 0));
    DecodedImage image = NewPicture(w, ht, alpha_channel || in_icon, options);
    auto out_row = [&](int y) { return h.top_down ? y : ht - 1 - y; };  // file row y → picture row
    auto color = [&](unsigned i) { return i < palette.size() ? palette[i] : Bgr{0, 0, 0}; };

    if (h.compression == 1 || h.compression == 2) {
        // RLE: pixels the stream skips stay black. A stream that runs past a row's end, moves outside the
        // picture or stops before the end-of-bitmap code and its last row is damaged: readers differ in
        // what they show for it, so the picture is read with a warning.
        ByteReader r(data, static_cast<size_t>(pixels_at));
        int x = 0, y = 0;
        const bool rle4 = h.compression == 2;
        bool past_edge = false, ended = false;
        while (y < ht && !r.at_end()) {
            const uint8_t n = r.u8(), v = r.u8();
            if (n > 0) {
                BgrRow line = image.bitmap.Pixels[static_cast<size_t>(out_row(y))];
                past_edge |= x + n > w;
                for (int i = 0; i < n && x < w; ++i, ++x) line[x] = color(rle4 ? ((i & 1) ? v & 15 : v >> 4) : v);
            } else if (v == 0) {
                x = 0;
                ++y;
            } else if (v == 1) {
                ended = true;
                break;
            } else if (v == 2) {
                x += r.u8();
                y += r.u8();
                past_edge |= x > w || y > ht;
            } else {
                const int bytes = rle4 ? (v + 1) / 2 : v;
                auto run = r.bytes(static_cast<uint64_t>(bytes + (bytes & 1)));
                past_edge |= x + v > w;
                if (y < ht) {
                    BgrRow line = image.bitmap.Pixels[static_cast<size_t>(out_row(y))];
                    for (int i = 0; i < v && x < w; ++i, ++x)
                        line[x] = color(rle4 ? ((i & 1) ? run[static_cast<size_t>(i / 2)] & 15 : run[static_cast<size_t>(i / 2)] >> 4)
                                             : run[static_cast<size_t>(i)]);
                }
            }
        }
        if (past_edge) image.info.warnings.push_back("its compressed pixel data runs outside the picture");
        if (!ended && y < ht) image.info.warnings.push_back("its compressed pixel data ends early");
        if (image.has_alpha()) image.alpha.clear();
        return image;
    }

    const uint64_t stride = (static_cast<uint64_t>(w) * h.bpp + 31) / 32 * 4;
    if (pixels_at + stride * static_cast<uint64_t>(ht) > data.size()) Fail("The BMP file is truncated.");
    Channel ch[4];
    if (h.bpp == 16 || h.bpp == 32) {
        uint32_t m[4];
        if (h.has_masks && (h.masks[0] | h.masks[1] | h.masks[2])) {
            std::copy(h.masks, h.masks + 4, m);
        } else if (h.bpp == 16) {
            m[0] = 0x7C00; m[1] = 0x03E0; m[2] = 0x001F; m[3] = 0;
        } else {
            m[0] = 0xFF0000; m[1] = 0xFF00; m[2] = 0xFF; m[3] = in_icon ? 0xFF000000u : 0;
        }
        if (!alpha_channel) m[3] = 0;
        for (int i = 0; i < 4; ++i) ch[i] = MakeChannel(m[i]);
    }
    bool any_alpha = false;
    for (int y = 0; y < ht; ++y) {
        const uint8_t* s = data.data() + pixels_at + stride * static_cast<uint64_t>(y);
        const int oy = out_row(y);
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(oy)];
        uint8_t* a = image.has_alpha() ? image.alpha.data() + static_cast<size_t>(oy) * w : nullptr;
        switch (h.bpp) {
            case 1: case 4: case 8: {
                const int per_byte = 8 / h.bpp, mask = (1 << h.bpp) - 1;
                for (int x = 0; x < w; ++x) {
                    const int shift = 8 - h.bpp * (x % per_byte + 1);
                    line[x] = color(static_cast<unsigned>((s[x / per_byte] >> shift) & mask));
                }
                break;
            }
            case 24:
                std::memcpy(line, s, static_cast<size_t>(w) * 3);
                break;
            case 16: case 32:
                for (int x = 0; x < w; ++x) {
                    const uint32_t px = h.bpp == 16 ? static_cast<uint32_t>(s[2 * x] | s[2 * x + 1] << 8)
                                                    : static_cast<uint32_t>(s[4 * x]) | static_cast<uint32_t>(s[4 * x + 1]) << 8 |
                                                          static_cast<uint32_t>(s[4 * x + 2]) << 16 |
                                                          static_cast<uint32_t>(s[4 * x + 3]) << 24;
                    line[x] = {ch[2](px), ch[1](px), ch[0](px)};
                    if (a && ch[3].mask) {
                        a[x] = ch[3](px);
                        any_alpha |= a[x] != 0;
                    }
                }
                break;
        }
    }
    // An alpha channel of all zeros is a writer that left the byte unused, not an invisible picture.
    if (alpha_channel && !any_alpha) std::fill(image.alpha.begin(), image.alpha.end(), 255);
    if (in_icon && !(alpha_channel && any_alpha)) {
        const uint64_t mask_stride = (static_cast<uint64_t>(w) + 31) / 32 * 4;
        const uint64_t mask_at = pixels_at + stride * static_cast<uint64_t>(ht);
        if (mask_at + mask_stride * static_cast<uint64_t>(ht) <= data.size()) {
            for (int y = 0; y < ht; ++y) {
                const uint8_t* m = data.data() + mask_at + mask_stride * static_cast<uint64_t>(y);
                uint8_t* a = image.alpha.data() + static_cast<size_t>(out_row(y)) * w;
                for (int x = 0; x < w; ++x) a[x] = (m[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
            }
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

// OS/2 bitmap arrays ("BA"): a chain of array headers, each followed by one bitmap ("BM") or one colour icon
// or pointer ("CI", "CP": a 1-bit mask, then the colour bitmap). Offsets count from the start of the file.
constexpr size_t kArrayHeader = 14, kFileHeader = 14;

bool IsBitmapArray(std::span<const uint8_t> data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'A'; }

int CountArrayBitmaps(std::span<const uint8_t> data) {
    int count = 0;
    uint64_t at = 0;
    // Each header points further into the file, so the chain ends; a pointer backwards ends it too.
    while (at + kArrayHeader <= data.size() && data[at] == 'B' && data[at + 1] == 'A') {
        ++count;
        ByteReader r(data, static_cast<size_t>(at) + 6);
        const uint32_t next = r.le32();
        if (next <= at) break;
        at = next;
    }
    return count;
}

struct ArrayBitmap {
    size_t header_at = 0;   // its DIB header
    uint64_t pixels_at = 0;  // its pixel rows
};

ArrayBitmap FirstArrayBitmap(std::span<const uint8_t> data) {
    ByteReader r(data, kArrayHeader);
    const uint8_t* type = r.need(2);
    r.skip(8);
    const uint32_t pixels_at = r.le32();
    const std::string kind(reinterpret_cast<const char*>(type), 2);
    if (kind == "BM") return {kArrayHeader + kFileHeader, pixels_at};
    if (kind != "CI" && kind != "CP")
        Fail("The OS/2 bitmap array starts with a monochrome icon or pointer, which cannot be read.");
    // The mask's header and its two palette entries come first; the colour bitmap's own file header follows.
    const size_t mask_at = kArrayHeader + kFileHeader;
    ByteReader m(data, mask_at);
    const uint32_t mask_size = m.le32();
    if (mask_size < 12 || mask_size > 64) Fail("The OS/2 bitmap array is damaged (an unknown header).");
    const size_t color_file = mask_at + mask_size + 2 * (mask_size == 12 ? 3 : 4);
    ByteReader c(data, color_file);
    const uint8_t* color_type = c.need(2);
    if (color_type[0] != type[0] || color_type[1] != type[1]) Fail("The OS/2 bitmap array is damaged (no colour bitmap).");
    c.skip(8);
    return {color_file + kFileHeader, c.le32()};
}

std::string ArrayWarning(int count) {
    return count > 1 ? "an OS/2 bitmap array of " + std::to_string(count) + " bitmaps: only the first is read"
                     : "an OS/2 bitmap array: its bitmap is read as a plain one";
}

}  // namespace

DecodedImage DecodeDib(std::span<const uint8_t> dib, bool in_icon, const DecodeOptions& options) {
    return DecodeDibAt(dib, 0, 0, in_icon, options);
}

ImageInfo ProbeBmp(std::span<const uint8_t> data) {
    const bool array = IsBitmapArray(data);
    const DibHeader h = ReadDibHeader(data, array ? FirstArrayBitmap(data).header_at : 14);
    ImageInfo info;
    if (array) {
        info.frame_count = CountArrayBitmaps(data);
        info.warnings.push_back(ArrayWarning(info.frame_count));
    }
    info.width = static_cast<int>(std::min<int64_t>(h.width < 0 ? 0 : h.width, INT32_MAX));
    info.height = static_cast<int>(std::min<int64_t>(h.height, INT32_MAX));
    if (h.bpp <= 8) {
        info.bits_per_sample = h.bpp;
        info.samples_per_pixel = 1;
    } else if (h.bpp == 16) {
        info.bits_per_sample = 5;
        info.samples_per_pixel = 3;
    } else {
        info.samples_per_pixel = h.bpp / 8;
    }
    info.has_alpha = h.bpp == 32 && h.has_masks && h.masks[3] != 0;
    if (h.xppm > 0 && h.ypppm > 0) {
        info.dpi_x = h.xppm * 0.0254;
        info.dpi_y = h.ypppm * 0.0254;
    }
    return info;
}

DecodedImage DecodeBmp(std::span<const uint8_t> data, const DecodeOptions& options) {
    if (IsBitmapArray(data)) {
        const ArrayBitmap first = FirstArrayBitmap(data);
        const uint32_t header_size = ByteReader(data, first.header_at).le32();
        const uint64_t pixels_at =
            first.pixels_at >= first.header_at + header_size && first.pixels_at < data.size() ? first.pixels_at : 0;
        return DecodeDibAt(data, first.header_at, pixels_at, false, options);
    }
    ByteReader r(data, 10);
    const uint32_t offset = r.le32();
    const uint32_t header_size = r.le32();
    // An offset that points into the headers is a lie; fall back to the layout the headers describe.
    const uint64_t pixels_at = offset >= 14ull + header_size && offset < data.size() ? offset : 0;
    return DecodeDibAt(data, 14, pixels_at, false, options);
}

}  // namespace lumetra::codecs::detail
