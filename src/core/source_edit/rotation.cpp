/*
 * Quarter turns and mirrors of raw bitmaps at every supported depth, plus the eight orientations
 * (PixelOp) as sequences of the four commands. Each raw entry point runs CheckBitmap before
 * touching pixels. QuarterTurn writes into a new zero-filled OwnedBitmap, while Mirror works in
 * place, so Apply copies the picture first for a flip. Whole-byte depths move pixels with memcpy;
 * packed depths go pixel by pixel through GetPacked and SetPacked. Combine finds the product of
 * two orientations by running both on a small probe picture.
 */
#include "core/source_edit/rotation.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/base/error.h"

namespace lumetra::source_edit {

namespace {

// Square tiles keep both the row-wise reads and the column-wise writes of a turn inside the cache.
constexpr int kTile = 32;

// These are the only depths the pixel code has a path for; CheckBitmap and OwnedBitmap reject the
// rest, so QuarterTurn's switch needs no default.
bool ValidDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Packed pixels: the leftmost pixel of a byte sits in its high bits.
inline unsigned GetPacked(const uint8_t* row, int x, int bpp) {
    // Any depth other than 1 is read as 4, and callers reach here only with 1 or 4. Example: x =
    // 10 at 1 bit reads byte 1 with shift 7 − 2 = 5; x = 3 at 4 bits reads the low nibble of byte
    // 1.
    if (bpp == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0Fu;
}

// The pixel's bits are cleared before v, masked to the depth, is or-ed in, so neighbours sharing
// the byte are kept.
inline void SetPacked(uint8_t* row, int x, int bpp, unsigned v) {
    if (bpp == 1) {
        const int shift = 7 - (x & 7);
        row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~(1u << shift)) | ((v & 1u) << shift));
    } else {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(0x0Fu << shift)) | ((v & 0x0Fu) << shift));
    }
}

// B is bytes per pixel. The loops walk the destination, which is H wide and W tall, in kTile ×
// kTile blocks, and each destination row reads one source column.
template <int B>
void RotateBytes(const RawBitmap& src, RawBitmap& dst, bool clockwise) {
    const int W = src.width, H = src.height;
    // Destination (dx, dy) comes from source column dy (clockwise: read bottom up) or W − 1 − dy (top down).
    for (int ty = 0; ty < W; ty += kTile) {
        const int ty_end = std::min(ty + kTile, W);
        for (int tx = 0; tx < H; tx += kTile) {
            const int tx_end = std::min(tx + kTile, H);
            for (int dy = ty; dy < ty_end; ++dy) {
                uint8_t* out = dst.data + dy * dst.stride + static_cast<std::ptrdiff_t>(tx) * B;
                const int sx = clockwise ? dy : W - 1 - dy;
                for (int dx = tx; dx < tx_end; ++dx, out += B) {
                    // Example, W = 3, H = 2, clockwise: destination (0, 0) takes source (0, 1),
                    // the bottom-left pixel, and destination (1, 2) takes source (2, 0), the
                    // top-right one.
                    const int sy = clockwise ? H - 1 - dx : dx;
                    std::memcpy(out, src.data + sy * src.stride + static_cast<std::ptrdiff_t>(sx) * B, B);
                }
            }
        }
    }
}

// The same mapping as RotateBytes, but untiled and one pixel at a time because packed pixels share
// bytes. The destination starts zeroed, so the padding bits after each row's last pixel stay zero.
void RotatePacked(const RawBitmap& src, RawBitmap& dst, bool clockwise) {
    const int W = src.width, H = src.height, bpp = src.bits_per_pixel;
    for (int dy = 0; dy < W; ++dy) {
        uint8_t* out = dst.data + dy * dst.stride;
        const int sx = clockwise ? dy : W - 1 - dy;
        for (int dx = 0; dx < H; ++dx) {
            const int sy = clockwise ? H - 1 - dx : dx;
            SetPacked(out, dx, bpp, GetPacked(src.data + sy * src.stride, sx, bpp));
        }
    }
}

template <int B>
void ReverseRowBytes(uint8_t* row, int width) {
    uint8_t tmp[B];
    for (int l = 0, r = width - 1; l < r; ++l, --r) {
        uint8_t* a = row + static_cast<std::ptrdiff_t>(l) * B;
        uint8_t* b = row + static_cast<std::ptrdiff_t>(r) * B;
        std::memcpy(tmp, a, B);
        std::memcpy(a, b, B);
        std::memcpy(b, tmp, B);
    }
}

}  // namespace

std::size_t RowBytes(int width, int bits_per_pixel) {
    // Rounds up to whole bytes: 10 pixels at 4 bits take (40 + 7) / 8 = 5 bytes. A negative width
    // counts as 0.
    return (static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(bits_per_pixel) + 7) / 8;
}

void CheckBitmap(const RawBitmap& bmp) {
    if (!ValidDepth(bmp.bits_per_pixel))
        throw Error("Unsupported pixel depth: " + std::to_string(bmp.bits_per_pixel) + " bits per pixel.");
    if (bmp.width < 0 || bmp.height < 0) throw Error("Invalid picture size.");
    if (bmp.width > 0 && bmp.height > 0) {
        if (!bmp.data) throw Error("The picture has no pixels.");
        if (bmp.stride < 0 || static_cast<std::size_t>(bmp.stride) < RowBytes(bmp.width, bmp.bits_per_pixel))
            throw Error("The picture's row length is too short for its width.");
    }
}

OwnedBitmap::OwnedBitmap(int w, int h, int bpp) : width(w), height(h), bits_per_pixel(bpp) {
    if (!ValidDepth(bpp))
        throw Error("Unsupported pixel depth: " + std::to_string(bpp) + " bits per pixel.");
    // The area is computed in 64 bits so the product of two large sides cannot overflow int.
    if (w < 0 || h < 0 || w > Bitmap::kMaxSide || h > Bitmap::kMaxSide ||
        static_cast<int64_t>(w) * h > Bitmap::kMaxPixels)
        throw Error("The picture is too large: " + std::to_string(w) + " x " + std::to_string(h) + " pixels.");
    // Rows are padded up to a multiple of 4 bytes, so 3 pixels at 24 bits take 9 bytes and a
    // stride of 12. The zero fill gives padding a fixed value, and Combine's byte comparison
    // relies on that.
    stride = static_cast<std::ptrdiff_t>((RowBytes(w, bpp) + 3) & ~std::size_t{3});
    data.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
}

OwnedBitmap QuarterTurn(const RawBitmap& src, bool clockwise) {
    CheckBitmap(src);
    // The output takes the swapped size even when it is empty, so a 0 × 5 picture comes back 5 ×
    // 0.
    OwnedBitmap out(src.height, src.width, src.bits_per_pixel);
    if (src.width == 0 || src.height == 0) return out;
    RawBitmap dst = out.view();
    switch (src.bits_per_pixel) {
        case 1:
        case 4: RotatePacked(src, dst, clockwise); break;
        case 8: RotateBytes<1>(src, dst, clockwise); break;
        case 16: RotateBytes<2>(src, dst, clockwise); break;
        case 24: RotateBytes<3>(src, dst, clockwise); break;
        case 32: RotateBytes<4>(src, dst, clockwise); break;
    }
    return out;
}

void Mirror(const RawBitmap& bmp, bool vertical) {
    CheckBitmap(bmp);
    if (bmp.width == 0 || bmp.height == 0) return;
    if (vertical) {
        // Only the RowBytes of each row are swapped, so padding past them stays in its own row.
        const std::size_t n = RowBytes(bmp.width, bmp.bits_per_pixel);
        std::vector<uint8_t> tmp(n);
        for (int t = 0, b = bmp.height - 1; t < b; ++t, --b) {
            uint8_t* top = bmp.data + t * bmp.stride;
            uint8_t* bottom = bmp.data + b * bmp.stride;
            std::memcpy(tmp.data(), top, n);
            std::memcpy(top, bottom, n);
            std::memcpy(bottom, tmp.data(), n);
        }
        return;
    }
    std::vector<uint8_t> values;
    for (int y = 0; y < bmp.height; ++y) {
        uint8_t* row = bmp.data + y * bmp.stride;
        switch (bmp.bits_per_pixel) {
            case 8: std::reverse(row, row + bmp.width); break;
            case 16: ReverseRowBytes<2>(row, bmp.width); break;
            case 24: ReverseRowBytes<3>(row, bmp.width); break;
            case 32: ReverseRowBytes<4>(row, bmp.width); break;
            default:
                // Packed rows: the padding bits of the last byte must stay where they are, so the pixels are
                // reversed as values rather than as bytes.
                values.resize(static_cast<std::size_t>(bmp.width));
                for (int x = 0; x < bmp.width; ++x) values[x] = static_cast<uint8_t>(GetPacked(row, x, bmp.bits_per_pixel));
                for (int x = 0; x < bmp.width; ++x) SetPacked(row, x, bmp.bits_per_pixel, values[bmp.width - 1 - x]);
        }
    }
}

// The engine buffer is taken as 24 bits, so it goes straight to the 3-byte path without
// CheckBitmap. The const_cast only lets the source fit RawBitmap, and RotateBytes only reads from
// it.
Bitmap QuarterTurn(const Bitmap& src, bool clockwise) {
    Bitmap out(src.Height, src.Width);
    if (src.empty()) return out;
    RawBitmap from{const_cast<uint8_t*>(src.Bits), src.Width, src.Height, src.RowInc, 24};
    RawBitmap to{out.Bits, out.Width, out.Height, out.RowInc, 24};
    RotateBytes<3>(from, to, clockwise);
    return out;
}

void Mirror(Bitmap& bmp, bool vertical) {
    if (bmp.empty()) return;
    Mirror(RawBitmap{bmp.Bits, bmp.Width, bmp.Height, bmp.RowInc, 24}, vertical);
}

OwnedBitmap Apply(const RawBitmap& src, Transform t) {
    // A quarter turn builds its own bitmap. A flip works in place, so the source rows are copied
    // into fresh padded storage first.
    if (IsQuarterTurn(t)) return QuarterTurn(src, t == Transform::RotateClockwise);
    CheckBitmap(src);
    OwnedBitmap out(src.width, src.height, src.bits_per_pixel);
    const std::size_t n = RowBytes(src.width, src.bits_per_pixel);
    for (int y = 0; y < src.height; ++y)
        if (n) std::memcpy(out.data.data() + y * out.stride, src.data + y * src.stride, n);
    Mirror(out.view(), t == Transform::FlipVertical);
    return out;
}

Bitmap Apply(const Bitmap& src, Transform t) {
    if (IsQuarterTurn(t)) return QuarterTurn(src, t == Transform::RotateClockwise);
    Bitmap out = Bitmap::CreateCopy(src);
    Mirror(out, t == Transform::FlipVertical);
    return out;
}

PixelOp ToPixelOp(Transform t) {
    switch (t) {
        case Transform::RotateClockwise: return PixelOp::Rotate90;
        case Transform::RotateCounterClockwise: return PixelOp::Rotate270;
        case Transform::FlipHorizontal: return PixelOp::FlipHorizontal;
        case Transform::FlipVertical: return PixelOp::FlipVertical;
    }
    return PixelOp::None;
}

bool SwapsSides(PixelOp op) {
    return op == PixelOp::Transpose || op == PixelOp::Transverse || op == PixelOp::Rotate90 || op == PixelOp::Rotate270;
}

// Each op is written as commands in order, turn first. Transpose is a clockwise turn, (x, y) to (H
// − 1 − y, x), then a flip across the new width H, which gives (y, x).
std::vector<Transform> StepsOf(PixelOp op) {
    using T = Transform;
    switch (op) {
        case PixelOp::None: return {};
        case PixelOp::FlipHorizontal: return {T::FlipHorizontal};
        case PixelOp::FlipVertical: return {T::FlipVertical};
        case PixelOp::Transpose: return {T::RotateClockwise, T::FlipHorizontal};
        case PixelOp::Transverse: return {T::RotateClockwise, T::FlipVertical};
        case PixelOp::Rotate90: return {T::RotateClockwise};
        case PixelOp::Rotate180: return {T::FlipHorizontal, T::FlipVertical};
        case PixelOp::Rotate270: return {T::RotateCounterClockwise};
    }
    return {};
}

PixelOp Combine(PixelOp first, PixelOp then) {
    // Found by carrying both out on a small picture whose pixels all differ and matching the result: no
    // table of products to get wrong.
    OwnedBitmap probe(3, 2, 8);
    // The 3 × 2 probe is filled with 0 1 2 over 3 4 5. Its values are all distinct and its sides
    // unequal, so each of the eight ops gives a different picture.
    for (int i = 0; i < 6; ++i) probe.data[static_cast<std::size_t>(i / 3) * probe.stride + i % 3] = static_cast<uint8_t>(i);
    const OwnedBitmap both = Apply(Apply(probe.view(), first).view(), then);
    static constexpr PixelOp kAll[] = {PixelOp::None,       PixelOp::FlipHorizontal, PixelOp::FlipVertical,
                                       PixelOp::Transpose,  PixelOp::Transverse,     PixelOp::Rotate90,
                                       PixelOp::Rotate180, PixelOp::Rotate270};
    for (const PixelOp op : kAll)
        if (Apply(probe.view(), op).data == both.data && SwapsSides(op) == (both.width != probe.width)) return op;
    throw Error("Internal error: two turns that make no turn.");
}

PixelOp UprightOp(int o) {
    switch (o) {
        case 2: return PixelOp::FlipHorizontal;
        case 3: return PixelOp::Rotate180;
        case 4: return PixelOp::FlipVertical;
        case 5: return PixelOp::Transpose;
        case 6: return PixelOp::Rotate90;
        case 7: return PixelOp::Transverse;
        case 8: return PixelOp::Rotate270;
        default: return PixelOp::None;
    }
}

OwnedBitmap Apply(const RawBitmap& src, PixelOp op) {
    const std::vector<Transform> steps = StepsOf(op);
    // None has no steps, so the picture is mirrored twice. The result is an unchanged copy in new
    // padded storage.
    if (steps.empty()) return Apply(Apply(src, Transform::FlipHorizontal).view(), Transform::FlipHorizontal);
    OwnedBitmap out = Apply(src, steps.front());
    // Each step builds a new bitmap from the previous one, so the steps run in StepsOf's order.
    for (std::size_t i = 1; i < steps.size(); ++i) out = Apply(out.view(), steps[i]);
    return out;
}

}  // namespace lumetra::source_edit
