/*
 * Reads the Orientation tag straight from the bytes of a TIFF-structured EXIF block and turns
 * pixels upright with it. WalkFor describes each turn as a Walk: a start pixel and two steps in
 * the stored picture. OrientBitmap follows the Walk through the stored rows byte by byte, in
 * tiles. Turn follows it pixel by pixel for the alpha plane in ApplyOrientation, which then marks
 * the image as upright.
 */
#include "core/codecs/orientation.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace lumetra::codecs {

int ExifOrientation(std::span<const uint8_t> exif) {
    // Eight bytes hold the byte-order mark, the 42 and the offset of the first directory; a
    // shorter block cannot hold the tag.
    if (exif.size() < 8) return 1;
    const bool little = exif[0] == 'I' && exif[1] == 'I' && exif[2] == 42 && exif[3] == 0;
    const bool big = exif[0] == 'M' && exif[1] == 'M' && exif[2] == 0 && exif[3] == 42;
    if (!little && !big) return 1;
    // Multi-byte values follow the block's byte order: little-endian for "II", big-endian for
    // "MM".
    auto u16 = [&](size_t at) -> uint32_t {
        return little ? exif[at] | exif[at + 1] << 8 : exif[at] << 8 | exif[at + 1];
    };
    auto u32 = [&](size_t at) -> uint32_t { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    const uint32_t ifd = u32(4);
    // The directory must start past the header and leave room for its two-byte entry count, so the
    // count read below stays inside the block.
    if (ifd < 8 || ifd > exif.size() - 2) return 1;
    const uint32_t count = u16(ifd);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes each after the count, counted in 64 bits so a large count cannot
        // wrap; a directory that runs past the block's end ends the search with 1.
        const uint64_t entry = ifd + 2 + uint64_t{12} * i;
        if (entry + 12 > exif.size()) return 1;
        if (u16(static_cast<size_t>(entry)) != 0x0112) continue;
        const uint32_t type = u16(static_cast<size_t>(entry) + 2);
        const uint32_t n = u32(static_cast<size_t>(entry) + 4);
        if (type != 3 || n < 1) return 1;  // Orientation is one SHORT, stored in the entry itself
        // A SHORT sits in the first two bytes of the value field in either byte order, so one u16
        // read serves both.
        const uint32_t value = u16(static_cast<size_t>(entry) + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

bool ExifOrientationApplies(ImageFormat format) {
    return format == ImageFormat::Jpeg || format == ImageFormat::Png || format == ImageFormat::Webp ||
           format == ImageFormat::Jpeg2000;
}

namespace {

// Where upright pixel (X, Y) is stored: column = x0 + X·xx + Y·xy, row = y0 + X·yx + Y·yy.
struct Walk {
    int x0, y0, xx, xy, yx, yy;
};

// Steps per orientation, matching the table in orientation.h: for 6 with W = 4, H = 3, upright (X,
// Y) is stored at column Y, row 2 − X, so upright (0, 0) is stored pixel (0, 2).
Walk WalkFor(int orientation, int W, int H) {
    switch (orientation) {
        case 2: return {W - 1, 0, -1, 0, 0, 1};
        case 3: return {W - 1, H - 1, -1, 0, 0, -1};
        case 4: return {0, H - 1, 1, 0, 0, -1};
        case 5: return {0, 0, 0, 1, 1, 0};
        case 6: return {0, H - 1, 0, 1, -1, 0};
        case 7: return {W - 1, H - 1, 0, -1, -1, 0};
        case 8: return {W - 1, 0, 0, -1, 1, 0};
        default: return {0, 0, 1, 0, 0, 1};
    }
}

// Calls put(X, Y, stored column, stored row) for every upright pixel, row by row.
template <typename Put>
void Turn(int orientation, int W, int H, Put put) {
    const int out_w = OrientationSwapsSides(orientation) ? H : W;
    const int out_h = OrientationSwapsSides(orientation) ? W : H;
    const Walk w = WalkFor(orientation, W, H);
    for (int y = 0; y < out_h; ++y) {
        int sx = w.x0 + y * w.xy, sy = w.y0 + y * w.yy;
        for (int x = 0; x < out_w; ++x, sx += w.xx, sy += w.yx) put(x, y, sx, sy);
    }
}

}  // namespace

Bitmap OrientBitmap(const Bitmap& stored, int orientation) {
    if (orientation < 2 || orientation > 8) return Bitmap::CreateCopy(stored);
    const int W = stored.Width, H = stored.Height;
    const bool swap = OrientationSwapsSides(orientation);
    Bitmap out(swap ? H : W, swap ? W : H);
    // An empty picture still gets the output size, with sides exchanged where the orientation
    // needs it; there are simply no pixels to copy.
    if (stored.empty()) return out;
    const Walk w = WalkFor(orientation, W, H);
    // Byte steps through the stored rows. A quarter turn reads the stored picture down its columns, so the
    // upright picture is written in 64 × 64 tiles whose reads stay within a few cache lines per row.
    const std::ptrdiff_t step_x = static_cast<std::ptrdiff_t>(w.yx) * stored.RowInc + w.xx * 3;
    constexpr int kTile = 64;
    for (int ty = 0; ty < out.Height; ty += kTile) {
        const int y_end = std::min(out.Height, ty + kTile);
        for (int tx = 0; tx < out.Width; tx += kTile) {
            const int x_end = std::min(out.Width, tx + kTile);
            for (int y = ty; y < y_end; ++y) {
                std::ptrdiff_t at = static_cast<std::ptrdiff_t>(w.y0 + y * w.yy + tx * w.yx) * stored.RowInc +
                                    static_cast<std::ptrdiff_t>(w.x0 + y * w.xy + tx * w.xx) * 3;
                uint8_t* d = out.row(y) + static_cast<std::ptrdiff_t>(tx) * 3;
                for (int x = tx; x < x_end; ++x, at += step_x, d += 3) {
                    const uint8_t* src = stored.Bits + at;
                    d[0] = src[0];
                    d[1] = src[1];
                    d[2] = src[2];
                }
            }
        }
    }
    return out;
}

void ApplyOrientation(DecodedImage& image, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    // The stored size is kept before the bitmap is replaced, because the alpha plane is still laid
    // out W × H.
    const int W = image.bitmap.Width, H = image.bitmap.Height;
    image.bitmap = OrientBitmap(image.bitmap, orientation);
    // An alpha plane whose size does not match the stored picture is left as it is.
    if (image.has_alpha() && image.alpha.size() == static_cast<size_t>(W) * static_cast<size_t>(H)) {
        std::vector<uint8_t> turned(image.alpha.size());
        const size_t out_w = static_cast<size_t>(image.bitmap.Width);
        Turn(orientation, W, H, [&](int x, int y, int sx, int sy) {
            turned[static_cast<size_t>(y) * out_w + static_cast<size_t>(x)] =
                image.alpha[static_cast<size_t>(sy) * static_cast<size_t>(W) + static_cast<size_t>(sx)];
        });
        image.alpha = std::move(turned);
    }
    if (OrientationSwapsSides(orientation)) std::swap(image.info.width, image.info.height);
    image.info.orientation = 1;
}

}  // namespace lumetra::codecs
