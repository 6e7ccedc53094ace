#pragma once
// Bitmap: the 24-bit, top-down, row-addressed pixel buffer every watermark operation works on.
//
// Memory layout: rows of Width pixels, 3 bytes each, blue first; every row padded with Gap = Width mod 4
// bytes so RowInc = 3·Width + Gap is a multiple of 4. This is exactly a QImage::Format_BGR888 image with a
// bytesPerLine of RowInc, so the GUI can wrap Bits without a copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lumetra {

struct Bgr {
    uint8_t b, g, r;
};
static_assert(sizeof(Bgr) == 3, "a Bgr pixel must be three packed bytes");

using BgrRow = Bgr*;

inline uint8_t ClampByte(int i) { return i > 255 ? 255 : (i < 0 ? 0 : static_cast<uint8_t>(i)); }

// The test against Max comes first, so ClampRange(5, 0, -1) is -1.
inline int ClampRange(int i, int Min, int Max) { return i > Max ? Max : (i < Min ? Min : i); }

// Geometry and the row table. Sizes are computed with 64 bits: RowInc · Height passes 2^31 for large photos.
class BitmapRows {
public:
    int32_t Gap = 0;
    int32_t RowInc = 0;
    int64_t Size = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<BgrRow> Pixels;  // Pixels[i] = Bits + i·RowInc
    uint8_t* Bits = nullptr;

    Bgr& at(int x, int y) { return Pixels[y][x]; }
    const Bgr& at(int x, int y) const { return Pixels[y][x]; }
    uint8_t* row(int y) { return Bits + static_cast<std::ptrdiff_t>(y) * RowInc; }
    const uint8_t* row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * RowInc; }

protected:
    void SetGeometry(int32_t cx, int32_t cy, uint8_t* bits);
};

// Owns its storage. Move-only: copies are explicit (CreateCopy) because pictures are large.
class Bitmap : public BitmapRows {
public:
    // The largest buffer we agree to create; a larger request is refused with an Error instead of
    // overflowing a size or exhausting memory.
    static constexpr int64_t kMaxPixels = int64_t{1} << 30;
    static constexpr int32_t kMaxSide = 1 << 20;

    Bitmap() = default;
    Bitmap(int cx, int cy);  // Create: a black cx × cy buffer (negative sizes count as 0)
    static Bitmap CreateCopy(const Bitmap& src);

    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap() = default;

    bool empty() const { return Width <= 0 || Height <= 0; }

    // Nearest-neighbour resample of the whole buffer into Dst at Dst's size.
    void Resize(Bitmap& Dst) const;
    // Bilinear resample (17.15 fixed point) of the whole buffer into Dst at Dst's size.
    void SmoothResize(Bitmap& Dst) const;
    // The cx × cy area at (sx, sy) copied to (x, y) of Dst, clipped at the far edges. Dst may be *this and
    // the areas may overlap: each row block is copied as if through a temporary, rows top-down.
    void CopyRect(Bitmap& Dst, int x, int y, int sx, int sy, int cx, int cy) const;
    // Dst covered with copies of this buffer at a pitch of (Width + space, Height + space); the spacing
    // strips keep Dst's previous content.
    void Tile(Bitmap& Dst, int space) const;

    // Fill every pixel with one colour.
    void Fill(Bgr c);

private:
    struct FreeDeleter {
        // Bytes of a page mapping of its own; 0 (as value-initialised): the block came from calloc.
        size_t mapped;
        void operator()(uint8_t* p) const noexcept;
    };
    std::unique_ptr<uint8_t, FreeDeleter> storage_;
};

}  // namespace lumetra
