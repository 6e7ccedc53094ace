/*
 * Reads a PNG file's list of chunks, splices whole chunks in after IHDR or before the first IDAT,
 * builds new chunks with their CRC, and converts a bKGD background between the file's own encoding
 * and 8-bit RGB. Every public function except MakePngChunk walks ReadPngChunks' list, so any of
 * them throws when the data is not a PNG or a chunk runs past the end. LayoutOf collects the IHDR
 * depth and colour type with the PLTE and bKGD data, which PngBackground and PngBackgroundChunk
 * decode through To8Bits and FromEightBits.
 */
#include "core/source_edit/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/base/error.h"

namespace lumetra::source_edit {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t BigEndian16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// The data of a chunk.
std::span<const uint8_t> DataOf(std::span<const uint8_t> png, const PngChunk& c) {
    // Skips the 4-byte length and 4-byte type, and drops those 8 bytes plus the 4-byte CRC;
    // ReadPngChunks has already checked that the chunk lies inside the file.
    return png.subspan(c.offset + 8, c.size - 12);
}

struct PngLayout {
    int bit_depth = 0;
    // -1 matches no case in the switches, so a file without a usable IHDR gets nullopt or an empty
    // chunk.
    int color_type = -1;
    std::span<const uint8_t> palette;  // PLTE data, empty without one
    std::span<const uint8_t> background;  // bKGD data, empty without one
};

PngLayout LayoutOf(std::span<const uint8_t> png) {
    PngLayout l;
    for (const PngChunk& c : ReadPngChunks(png)) {
        const auto data = DataOf(png, c);
        // IHDR holds 13 bytes, with the bit depth at byte 8 and the colour type at byte 9; a
        // repeated PLTE or bKGD overwrites the earlier one.
        if (c.type == "IHDR" && data.size() >= 13) {
            l.bit_depth = data[8];
            l.color_type = data[9];
        } else if (c.type == "PLTE") {
            l.palette = data;
        } else if (c.type == "bKGD") {
            l.background = data;
        }
    }
    return l;
}

// A sample of `depth` bits as 8 bits, and back.
uint8_t To8Bits(uint32_t v, int depth) {
    // For 16 bits the high byte is kept; otherwise the value is scaled, e.g. depth 4, v=10:
    // 10*255/15 = 170. The min clamps values above the depth's range; callers pass depths 1..16
    // only.
    if (depth == 16) return static_cast<uint8_t>(v >> 8);
    const uint32_t max = (1u << depth) - 1;
    return static_cast<uint8_t>(std::min<uint32_t>(v, max) * 255 / max);
}
uint32_t FromEightBits(uint8_t v, int depth) {
    // The inverse rounds to nearest: 16 bits gives 255*257 = 65535; depth 4, v=170: (2550+127)/255
    // = 10.
    if (depth == 16) return uint32_t{v} * 257;
    const uint32_t max = (1u << depth) - 1;
    return (uint32_t{v} * max + 127) / 255;
}

}  // namespace

std::vector<PngChunk> ReadPngChunks(std::span<const uint8_t> png) {
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) throw Error("The file is not a PNG file.");
    std::vector<PngChunk> chunks;
    std::size_t pos = 8;
    while (true) {
        // pos never passes the end, because the length check below keeps each chunk inside the
        // file, so this subtraction cannot wrap. CRCs are not checked, and bytes after IEND are
        // ignored.
        if (png.size() - pos < 12) throw Error("The PNG file ends inside a chunk.");
        const uint32_t length = BigEndian32(png.data() + pos);
        // Written as a subtraction so that a huge length cannot overflow pos + length + 12.
        if (length > png.size() - pos - 12) throw Error("The PNG file ends inside a chunk.");
        PngChunk c;
        c.type.assign(reinterpret_cast<const char*>(png.data() + pos + 4), 4);
        c.offset = pos;
        c.size = std::size_t{length} + 12;
        chunks.push_back(c);
        pos += c.size;
        if (c.type == "IEND") return chunks;
    }
}

std::vector<uint8_t> InsertPngChunks(std::span<const uint8_t> png, std::span<const uint8_t> chunks) {
    const std::vector<PngChunk> own = ReadPngChunks(png);
    if (own.empty() || own.front().type != "IHDR") throw Error("The PNG file does not start with its header.");
    // The insertion point is just after IHDR's CRC.
    const std::size_t at = own.front().offset + own.front().size;
    std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), chunks.begin(), chunks.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

std::vector<uint8_t> InsertPngChunksBeforeData(std::span<const uint8_t> png, std::span<const uint8_t> chunks) {
    for (const PngChunk& c : ReadPngChunks(png)) {
        if (c.type != "IDAT") continue;
        // Only the first IDAT counts; the chunks go in front of its length field.
        std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(c.offset));
        out.insert(out.end(), chunks.begin(), chunks.end());
        out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(c.offset), png.end());
        return out;
    }
    throw Error("The PNG file holds no picture data.");
}

std::vector<uint8_t> MakePngChunk(const std::string& type, std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length field, hence the offset of 4.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + 4, static_cast<uInt>(out.size() - 4));
    PutBigEndian32(out, static_cast<uint32_t>(crc));
    return out;
}

std::optional<std::array<uint8_t, 3>> PngBackground(std::span<const uint8_t> png) {
    const PngLayout l = LayoutOf(png);
    const auto& b = l.background;
    switch (l.color_type) {
        case 3:
            // A palette index whose entry lies past PLTE's end is unusable, e.g. index 5 needs at
            // least 18 palette bytes.
            if (b.size() != 1 || std::size_t{b[0]} * 3 + 3 > l.palette.size()) return std::nullopt;
            return std::array<uint8_t, 3>{l.palette[b[0] * 3u], l.palette[b[0] * 3u + 1], l.palette[b[0] * 3u + 2]};
        case 0:
        case 4: {
            // A grey bKGD is one 16-bit sample whatever the bit depth.
            if (b.size() != 2 || l.bit_depth < 1 || l.bit_depth > 16) return std::nullopt;
            const uint8_t g = To8Bits(BigEndian16(b.data()), l.bit_depth);
            return std::array<uint8_t, 3>{g, g, g};
        }
        case 2:
        case 6:
            if (b.size() != 6 || (l.bit_depth != 8 && l.bit_depth != 16)) return std::nullopt;
            return std::array<uint8_t, 3>{To8Bits(BigEndian16(b.data()), l.bit_depth),
                                          To8Bits(BigEndian16(b.data() + 2), l.bit_depth),
                                          To8Bits(BigEndian16(b.data() + 4), l.bit_depth)};
        default: return std::nullopt;
    }
}

std::vector<uint8_t> PngBackgroundChunk(std::span<const uint8_t> png, const std::array<uint8_t, 3>& rgb) {
    const PngLayout l = LayoutOf(png);
    std::vector<uint8_t> data;
    switch (l.color_type) {
        case 3: {
            // The exact colour when the palette has it, else the nearest one.
            long best = LONG_MAX;
            uint8_t index = 0;
            // i / 3 < 256 keeps the index within uint8_t. The strict < below keeps the first of
            // equally near entries.
            for (std::size_t i = 0; i + 2 < l.palette.size() && i / 3 < 256; i += 3) {
                long d = 0;
                for (int k = 0; k < 3; ++k) {
                    const long diff = long{l.palette[i + k]} - long{rgb[k]};
                    d += diff * diff;
                }
                if (d < best) best = d, index = static_cast<uint8_t>(i / 3);
            }
            // No palette entry was tested, so no index can be written.
            if (best == LONG_MAX) return {};
            data = {index};
            break;
        }
        case 0:
        case 4: {
            if (l.bit_depth < 1 || l.bit_depth > 16) return {};
            // Weighted grey rounded to nearest, e.g. pure red (255,0,0): (76245 + 500) / 1000 =
            // 76.
            const uint8_t grey = static_cast<uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
            const uint32_t v = FromEightBits(grey, l.bit_depth);
            // Stored big-endian in two bytes at every depth.
            data = {uint8_t(v >> 8), uint8_t(v)};
            break;
        }
        case 2:
        case 6:
            if (l.bit_depth != 8 && l.bit_depth != 16) return {};
            for (const uint8_t c : rgb) {
                const uint32_t v = FromEightBits(c, l.bit_depth);
                data.insert(data.end(), {uint8_t(v >> 8), uint8_t(v)});
            }
            break;
        default: return {};
    }
    return MakePngChunk("bKGD", data);
}

}  // namespace lumetra::source_edit
