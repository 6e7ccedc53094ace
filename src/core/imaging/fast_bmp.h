#pragma once
// TFastBMP: the 24-bit, top-down, row-addressed pixel buffer every watermark operation works on.
//
// Memory layout: rows of Width pixels, 3 bytes each, blue first; every row padded with Gap = Width mod 4
// bytes so RowInc = 3·Width + Gap is a multiple of 4. This is exactly a QImage::Format_BGR888 image with a
// bytesPerLine of RowInc, so the GUI can wrap Bits without a copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumetra {

struct TFColor {
    uint8_t b, g, r;
};
static_assert(sizeof(TFColor) == 3, "TFColor must be three packed bytes");

using PLine = TFColor*;

inline uint8_t ClampByte(int i) { return i > 255 ? 255 : (i < 0 ? 0 : static_cast<uint8_t>(i)); }

// The test against Max comes first, so ClampRange(5, 0, -1) is -1.
inline int ClampRange(int i, int Min, int Max) { return i > Max ? Max : (i < Min ? Min : i); }

// Geometry and the row table. Sizes are computed with 64 bits: RowInc · Height passes 2^31 for large photos.
class TFastRGB {
public:
    int32_t Gap = 0;
    int32_t RowInc = 0;
    int64_t Size = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<PLine> Pixels;  // Pixels[i] = Bits + i·RowInc
    uint8_t* Bits = nullptr;

    TFColor& at(int x, int y) { return Pixels[y][x]; }
    const TFColor& at(int x, int y) const { return Pixels[y][x]; }
    uint8_t* row(int y) { return Bits + static_cast<std::ptrdiff_t>(y) * RowInc; }
    const uint8_t* row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * RowInc; }

protected:
    void SetGeometry(int32_t cx, int32_t cy, uint8_t* bits);
};

// Owns its storage. Move-only: copies are explicit (CreateCopy) because pictures are large.
class TFastBMP : public TFastRGB {
public:
    // The largest buffer we agree to create; a larger request is refused with an Error instead of
    // overflowing a size or exhausting memory.
    static constexpr int64_t kMaxPixels = int64_t{1} << 30;
    static constexpr int32_t kMaxSide = 1 << 20;

    TFastBMP() = default;
    TFastBMP(int cx, int cy);  // Create: a black cx × cy buffer (negative sizes count as 0)
    static TFastBMP CreateCopy(const TFastBMP& src);

    TFastBMP(TFastBMP&& other) noexcept;
    TFastBMP& operator=(TFastBMP&& other) noexcept;
    TFastBMP(const TFastBMP&) = delete;
    TFastBMP& operator=(const TFastBMP&) = delete;
    ~TFastBMP() = default;

    bool empty() const { return Width <= 0 || Height <= 0; }

    // Nearest-neighbour resample of the whole buffer into Dst at Dst's size.
    void Resize(TFastBMP& Dst) const;
    // Bilinear resample (17.15 fixed point) of the whole buffer into Dst at Dst's size.
    void SmoothResize(TFastBMP& Dst) const;
    // The cx × cy area at (sx, sy) copied to (x, y) of Dst, clipped at the far edges. Dst may be *this and
    // the areas may overlap: each row block is copied as if through a temporary, rows top-down.
    void CopyRect(TFastBMP& Dst, int x, int y, int sx, int sy, int cx, int cy) const;
    // Dst covered with copies of this buffer at a pitch of (Width + space, Height + space); the spacing
    // strips keep Dst's previous content.
    void Tile(TFastBMP& Dst, int space) const;

    // Fill every pixel with one colour.
    void Fill(TFColor c);

private:
    struct FreeDeleter {
        // Bytes of a page mapping of its own; 0 (as value-initialised): the block came from calloc.
        size_t mapped;
        void operator()(uint8_t* p) const noexcept;
    };
    std::unique_ptr<uint8_t, FreeDeleter> storage_;
};

}  // namespace lumetra
