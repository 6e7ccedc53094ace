#pragma once
// Small PNG, BMP, ICO and PCX files built byte by byte, so a test can make exactly the layout it needs
// (a palette of two colours, 16-bit channels, text chunks, several icon sizes) without the writers under
// test having made it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::source_edit::fixtures {

inline void Be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}
inline void Le16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Le32(std::vector<uint8_t>& v, uint32_t x) {
    Le16(v, x & 0xFFFF);
    Le16(v, x >> 16);
}

inline uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One chunk: length, type, data, CRC.
inline std::vector<uint8_t> PngChunkBytes(const std::string& type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> c;
    Be32(c, static_cast<uint32_t>(data.size()));
    c.insert(c.end(), type.begin(), type.end());
    c.insert(c.end(), data.begin(), data.end());
    Be32(c, Crc32(c.data() + 4, c.size() - 4));
    return c;
}

inline std::vector<uint8_t> TextChunk(const std::string& keyword, const std::string& text) {
    std::vector<uint8_t> d(keyword.begin(), keyword.end());
    d.push_back(0);
    d.insert(d.end(), text.begin(), text.end());
    return PngChunkBytes("tEXt", d);
}

// A PNG of rows already packed at the given depth (filter bytes are added here), stored uncompressed in
// the zlib stream. `before_idat` goes between PLTE and IDAT, `after_idat` before IEND.
inline std::vector<uint8_t> MakePng(int w, int h, int bit_depth, int color_type, const std::vector<uint8_t>& palette_rgb,
                                    const std::vector<std::vector<uint8_t>>& rows,
                                    const std::vector<uint8_t>& before_idat = {},
                                    const std::vector<uint8_t>& after_idat = {}) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(w));
    Be32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {static_cast<uint8_t>(bit_depth), static_cast<uint8_t>(color_type), 0, 0, 0});
    auto add = [&png](const std::vector<uint8_t>& c) { png.insert(png.end(), c.begin(), c.end()); };
    add(PngChunkBytes("IHDR", ihdr));
    if (!palette_rgb.empty()) add(PngChunkBytes("PLTE", palette_rgb));
    add(before_idat);
    std::vector<uint8_t> raw;
    for (const auto& r : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), r.begin(), r.end());
    }
    // zlib: header, stored blocks of at most 65535 bytes, Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t pos = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        Le16(z, static_cast<uint32_t>(n));
        Le16(z, static_cast<uint32_t>(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Be32(z, b << 16 | a);
    add(PngChunkBytes("IDAT", z));
    add(after_idat);
    add(PngChunkBytes("IEND", {}));
    return png;
}

// Rows of 1-bit pixels from a 0/1 grid.
inline std::vector<std::vector<uint8_t>> PackBits(const std::vector<std::string>& grid) {
    std::vector<std::vector<uint8_t>> rows;
    for (const std::string& line : grid) {
        std::vector<uint8_t> r((line.size() + 7) / 8, 0);
        for (size_t x = 0; x < line.size(); ++x)
            if (line[x] == '1') r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        rows.push_back(r);
    }
    return rows;
}

// A 1-bit BMP with a two-colour palette (each {b, g, r}), bottom-up rows.
inline std::vector<uint8_t> MakeBmp1(const std::vector<std::string>& grid, std::array<uint8_t, 3> c0,
                                     std::array<uint8_t, 3> c1) {
    const int w = static_cast<int>(grid[0].size()), h = static_cast<int>(grid.size());
    const uint32_t stride = ((static_cast<uint32_t>(w) + 31) / 32) * 4;
    std::vector<uint8_t> b = {'B', 'M'};
    Le32(b, 14 + 40 + 8 + stride * h);
    Le32(b, 0);
    Le32(b, 14 + 40 + 8);
    Le32(b, 40);
    Le32(b, static_cast<uint32_t>(w));
    Le32(b, static_cast<uint32_t>(h));
    Le16(b, 1);
    Le16(b, 1);
    Le32(b, 0);
    Le32(b, stride * h);
    Le32(b, 2835);
    Le32(b, 2835);
    Le32(b, 2);
    Le32(b, 0);
    b.insert(b.end(), {c0[0], c0[1], c0[2], 0, c1[0], c1[1], c1[2], 0});
    const auto rows = PackBits(grid);
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> r = rows[static_cast<size_t>(y)];
        r.resize(stride, 0);
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

// An icon holding one 8-bit picture of each size given (square), a grey ramp, opaque.
inline std::vector<uint8_t> MakeIco(const std::vector<int>& sides) {
    std::vector<std::vector<uint8_t>> images;
    for (int s : sides) {
        std::vector<uint8_t> im;
        Le32(im, 40);
        Le32(im, static_cast<uint32_t>(s));
        Le32(im, static_cast<uint32_t>(2 * s));
        Le16(im, 1);
        Le16(im, 8);
        for (int i = 0; i < 6; ++i) Le32(im, 0);
        for (int i = 0; i < 256; ++i) im.insert(im.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
        for (int y = 0; y < s; ++y)
            for (int x = 0; x < s; ++x) im.push_back(static_cast<uint8_t>((x * 7 + y * 3) & 0xFF));
        const int mask_stride = ((s + 31) / 32) * 4;
        im.insert(im.end(), static_cast<size_t>(mask_stride * s), 0);
        images.push_back(im);
    }
    std::vector<uint8_t> f;
    Le16(f, 0);
    Le16(f, 1);
    Le16(f, static_cast<uint32_t>(sides.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        f.push_back(static_cast<uint8_t>(sides[i] & 0xFF));  // 256 is stored as 0
        f.push_back(static_cast<uint8_t>(sides[i] & 0xFF));
        f.insert(f.end(), {0, 0});
        Le16(f, 1);
        Le16(f, 8);
        Le32(f, static_cast<uint32_t>(images[i].size()));
        Le32(f, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& im : images) f.insert(f.end(), im.begin(), im.end());
    return f;
}

// A 24-bit PCX (three planes, run-length coded) of w × h with at most a few colours.
inline std::vector<uint8_t> MakePcx24(int w, int h) {
    std::vector<uint8_t> f = {10, 5, 1, 8};
    Le16(f, 0);
    Le16(f, 0);
    Le16(f, static_cast<uint32_t>(w - 1));
    Le16(f, static_cast<uint32_t>(h - 1));
    Le16(f, 72);
    Le16(f, 72);
    f.insert(f.end(), 48, 0);
    f.push_back(0);
    f.push_back(3);
    const int bpl = (w + 1) & ~1;
    Le16(f, static_cast<uint32_t>(bpl));
    Le16(f, 1);
    f.resize(128, 0);
    for (int y = 0; y < h; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < bpl; ++x) {
                const uint8_t v = static_cast<uint8_t>(((x + y) % 3 == plane) ? 200 : 10);
                f.push_back(0xC1);
                f.push_back(v);
            }
    return f;
}

}  // namespace lumetra::source_edit::fixtures

namespace lumetra::source_edit::fixtures {

// An 8-bit run-length (RLE8) BMP of w × h with a grey palette of `colours` entries and the given coded
// stream, bottom-up as the format stores it.
inline std::vector<uint8_t> MakeRle8Bmp(int w, int h, int colors, const std::vector<uint8_t>& stream) {
    std::vector<uint8_t> b = {'B', 'M'};
    const uint32_t offset = 14 + 40 + 4 * static_cast<uint32_t>(colors);
    Le32(b, offset + static_cast<uint32_t>(stream.size()));
    Le32(b, 0);
    Le32(b, offset);
    Le32(b, 40);
    Le32(b, static_cast<uint32_t>(w));
    Le32(b, static_cast<uint32_t>(h));
    Le16(b, 1);
    Le16(b, 8);
    Le32(b, 1);  // RLE8
    Le32(b, static_cast<uint32_t>(stream.size()));
    Le32(b, 2835);
    Le32(b, 2835);
    Le32(b, static_cast<uint32_t>(colors));
    Le32(b, 0);
    for (int i = 0; i < colors; ++i) {
        const uint8_t v = static_cast<uint8_t>(i * 255 / (colors > 1 ? colors - 1 : 1));
        b.insert(b.end(), {v, v, v, 0});
    }
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

// An OS/2 bitmap array holding the given BMP files one after another, each behind its array header. The
// bitmaps' pixel offsets become offsets from the start of the array file, as OS/2 stores them.
inline std::vector<uint8_t> MakeBitmapArray(const std::vector<std::vector<uint8_t>>& bmps) {
    std::vector<uint8_t> f;
    for (size_t i = 0; i < bmps.size(); ++i) {
        const uint32_t at = static_cast<uint32_t>(f.size());
        const std::vector<uint8_t>& bmp = bmps[i];
        f.insert(f.end(), {'B', 'A'});
        Le32(f, 14 + 14 + 40);
        Le32(f, i + 1 < bmps.size() ? at + 14 + static_cast<uint32_t>(bmp.size()) : 0);
        Le16(f, 0);
        Le16(f, 0);
        const uint32_t pixels = static_cast<uint32_t>(bmp[10] | bmp[11] << 8 | bmp[12] << 16 | bmp[13] << 24);
        std::vector<uint8_t> moved = bmp;
        const uint32_t absolute = at + 14 + pixels;
        for (int k = 0; k < 4; ++k) moved[static_cast<size_t>(10 + k)] = static_cast<uint8_t>(absolute >> (8 * k));
        f.insert(f.end(), moved.begin(), moved.end());
    }
    return f;
}

}  // namespace lumetra::source_edit::fixtures
