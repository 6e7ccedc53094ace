#pragma once
// Shared pieces of the decoders: a bounds-checked byte reader, the size checks every decoder runs before
// it allocates, and the per-format entry points the dispatcher calls.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/codecs/decode.h"
#include "core/codecs/image_data.h"
#include "core/base/error.h"

namespace lumetra::codecs::detail {

[[noreturn]] inline void Fail(const std::string& message) { throw Error(message); }

// Reads little- or big-endian numbers from a byte span; running past the end throws "truncated".
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data, size_t pos = 0) : data_(data), pos_(pos) {}
    size_t pos() const { return pos_; }
    size_t size() const { return data_.size(); }
    size_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
    bool at_end() const { return pos_ >= data_.size(); }
    void seek(uint64_t pos) {
        if (pos > data_.size()) Fail("The file is truncated or an offset in it points outside the file.");
        pos_ = static_cast<size_t>(pos);
    }
    void skip(uint64_t n) {
        if (n > remaining()) Fail("The file is truncated.");
        pos_ += static_cast<size_t>(n);
    }
    const uint8_t* need(uint64_t n) {
        if (n > remaining()) Fail("The file is truncated.");
        const uint8_t* p = data_.data() + pos_;
        pos_ += static_cast<size_t>(n);
        return p;
    }
    uint8_t u8() { return *need(1); }
    uint16_t le16() { const uint8_t* p = need(2); return static_cast<uint16_t>(p[0] | p[1] << 8); }
    uint32_t le32() {
        const uint8_t* p = need(4);
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    uint16_t be16() { const uint8_t* p = need(2); return static_cast<uint16_t>(p[0] << 8 | p[1]); }
    uint32_t be32() {
        const uint8_t* p = need(4);
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
               static_cast<uint32_t>(p[3]);
    }
    std::span<const uint8_t> bytes(uint64_t n) { const uint8_t* p = need(n); return {p, static_cast<size_t>(n)}; }

private:
    std::span<const uint8_t> data_;
    size_t pos_;
};

// Refuses a picture with no pixels, a side beyond what a Bitmap can hold, or more pixels than allowed.
void CheckPictureSize(int64_t width, int64_t height, const DecodeOptions& options);

// A Bitmap of the checked size and, when with_alpha, an opaque alpha plane beside it.
DecodedImage NewPicture(int width, int height, bool with_alpha, const DecodeOptions& options);

// Drops the alpha plane when every value in it is 255, so "has alpha" means the file really uses it.
void DropOpaqueAlpha(DecodedImage& image);

// Per-format entry points. Probe* fill the header fields of ImageInfo; metadata is added by the caller.
#define LUMETRA_DECLARE_CODEC(Name)                                   \
    ImageInfo Probe##Name(std::span<const uint8_t> data);             \
    DecodedImage Decode##Name(std::span<const uint8_t> data, const DecodeOptions& options);
LUMETRA_DECLARE_CODEC(Jpeg)
LUMETRA_DECLARE_CODEC(Png)
LUMETRA_DECLARE_CODEC(Gif)
LUMETRA_DECLARE_CODEC(Bmp)
LUMETRA_DECLARE_CODEC(Tiff)
LUMETRA_DECLARE_CODEC(Tga)
LUMETRA_DECLARE_CODEC(Pcx)
LUMETRA_DECLARE_CODEC(Ico)
LUMETRA_DECLARE_CODEC(Pnm)
LUMETRA_DECLARE_CODEC(Wbmp)
LUMETRA_DECLARE_CODEC(Psd)
LUMETRA_DECLARE_CODEC(Jpeg2000)
LUMETRA_DECLARE_CODEC(Raw)
LUMETRA_DECLARE_CODEC(Heif)
LUMETRA_DECLARE_CODEC(Webp)
#undef LUMETRA_DECLARE_CODEC

// JPEG pieces other decoders reuse (RAW previews, EXIF thumbnails): metadata blocks found in the markers.
void ReadJpegMetadata(std::span<const uint8_t> data, Metadata& metadata);

// BMP pixel data after a DIB header, as stored inside ICO and CUR entries (height counts both the XOR
// and AND bitmaps there).
DecodedImage DecodeDib(std::span<const uint8_t> dib, bool in_icon, const DecodeOptions& options);

}  // namespace lumetra::codecs::detail
