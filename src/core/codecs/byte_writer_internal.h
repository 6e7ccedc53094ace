#pragma once
// Appending little-endian fields to a byte vector: the hand-written encoders' one output primitive.

#include <cstdint>
#include <vector>

namespace lumetra::codecs {

class ByteWriter {
public:
    std::vector<uint8_t> bytes;

    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void append(const uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); }
    size_t size() const { return bytes.size(); }
};

}  // namespace lumetra::codecs
