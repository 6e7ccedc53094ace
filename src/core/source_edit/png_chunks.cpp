#include "core/source_edit/png_chunks.h"

#include <cstring>

#include "core/base/error.h"

namespace lumetra::source_edit {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

std::vector<PngChunk> ReadPngChunks(std::span<const uint8_t> png) {
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) throw Error("The file is not a PNG file.");
    std::vector<PngChunk> chunks;
    std::size_t pos = 8;
    while (true) {
        if (png.size() - pos < 12) throw Error("The PNG file ends inside a chunk.");
        const uint32_t length = BigEndian32(png.data() + pos);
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
    const std::size_t at = own.front().offset + own.front().size;
    std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), chunks.begin(), chunks.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
    return out;
}

}  // namespace lumetra::source_edit
