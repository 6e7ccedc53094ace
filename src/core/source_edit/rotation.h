#pragma once
// Quarter turns and mirrors of raw bitmaps of 1, 4, 8, 16, 24 or 32 bits per pixel. Pixel values (palette
// indexes for the palette depths) are moved as they are: nothing is resampled or blended, so a turn is
// exactly reversible.
//
// Packed depths (1 and 4 bits) keep the leftmost pixel in the most significant bits of a byte, as BMP, TIFF
// and GIF-derived palette bitmaps store them.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/imaging/bitmap.h"

namespace lumetra::source_edit {

// The four commands that rewrite a source photo.
enum class Transform {
    RotateClockwise,
    RotateCounterClockwise,
    FlipHorizontal,  // each row reversed (mirror left to right)
    FlipVertical,    // row order reversed (mirror top to bottom)
};

inline bool IsQuarterTurn(Transform t) { return t == Transform::RotateClockwise || t == Transform::RotateCounterClockwise; }

// All eight ways a rectangle can be turned and mirrored onto itself. The four commands are four of them;
// the EXIF Orientation of a photo names one more, and a command on a photo stored sideways is the two
// combined into one.
enum class PixelOp {
    None,
    FlipHorizontal,
    FlipVertical,
    Transpose,   // across the top-left to bottom-right diagonal: (x, y) to (y, x)
    Transverse,  // across the other diagonal
    Rotate90,    // clockwise
    Rotate180,
    Rotate270,   // clockwise, i.e. a quarter turn counter-clockwise
};

PixelOp ToPixelOp(Transform t);
bool SwapsSides(PixelOp op);  // width and height trade places
// The commands that carry out op, in order.
std::vector<Transform> StepsOf(PixelOp op);
// `first`, then `then`, as one operation.
PixelOp Combine(PixelOp first, PixelOp then);
// What turns a picture stored with EXIF Orientation 1..8 upright (None for any other value).
PixelOp UprightOp(int exif_orientation);

// A view of pixels owned elsewhere. stride is the distance in bytes from one row to the next.
struct RawBitmap {
    uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    int bits_per_pixel = 24;
};

// Pixels with their own storage; rows are padded to a multiple of 4 bytes.
struct OwnedBitmap {
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    int bits_per_pixel = 24;

    OwnedBitmap() = default;
    OwnedBitmap(int width, int height, int bits_per_pixel);
    RawBitmap view() { return {data.data(), width, height, stride, bits_per_pixel}; }
};

// Bytes one row of `width` pixels occupies, before padding.
std::size_t RowBytes(int width, int bits_per_pixel);

// Throws Error for a depth other than 1, 4, 8, 16, 24, 32, negative sizes or a stride too short for a row.
void CheckBitmap(const RawBitmap& bmp);

// Quarter turn of a W × H bitmap into a new H × W one. Clockwise maps source (x, y) to (H − 1 − y, x);
// counter-clockwise maps it to (y, W − 1 − x).
OwnedBitmap QuarterTurn(const RawBitmap& src, bool clockwise);

// Mirrors in place: vertical reverses the row order (top to bottom), otherwise each row is reversed.
void Mirror(const RawBitmap& bmp, bool vertical);

// The same on the engine's 24-bit buffer.
Bitmap QuarterTurn(const Bitmap& src, bool clockwise);
void Mirror(Bitmap& bmp, bool vertical);

// One of the four commands applied to a whole bitmap: the turned or mirrored result.
OwnedBitmap Apply(const RawBitmap& src, Transform t);
Bitmap Apply(const Bitmap& src, Transform t);
OwnedBitmap Apply(const RawBitmap& src, PixelOp op);

}  // namespace lumetra::source_edit
