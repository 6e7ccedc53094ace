#include "core/imaging/bitmap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

#include "core/base/error.h"
#include "core/imaging/rounding.h"

namespace lumetra {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// A batch frees a photo-sized buffer and asks for one for the next photo; keeping a couple of them mapped
// saves the kernel handing out (and clearing, and the hypervisor backing) fresh memory for every photo.
// Photos of a batch differ in size, so a kept mapping serves any request it can hold, and a request larger
// than every kept mapping grows one of them instead of starting from nothing.
class SpareMappings {
public:
    static SpareMappings& Get() {
        static SpareMappings* spares = new SpareMappings;  // never destroyed: buffers may die after main
        return *spares;
    }
    // The smallest kept mapping of at least `size` bytes, or the largest kept one when none is that large
    // (the caller grows it); null when none is kept. `kept_size` is the mapping's size.
    uint8_t* Take(size_t size, size_t& kept_size) {
        std::lock_guard lock(mutex_);
        if (count_ == 0) return nullptr;
        size_t best = count_;  // smallest that fits
        size_t largest = 0;
        for (size_t i = 0; i < count_; ++i) {
            if (kept_[i].size >= size && (best == count_ || kept_[i].size < kept_[best].size)) best = i;
            if (kept_[i].size > kept_[largest].size) largest = i;
        }
        const size_t pick = best < count_ ? best : largest;
        uint8_t* p = kept_[pick].p;
        kept_size = kept_[pick].size;
        kept_[pick] = kept_[--count_];
        return p;
    }
    // Keeps the mapping when there is room, else unmaps it.
    void Give(uint8_t* p, size_t size) {
        {
            std::lock_guard lock(mutex_);
            if (count_ < kKeep) {
                kept_[count_++] = {p, size};
                return;
            }
        }
        ::munmap(p, size);
    }
private:
    static constexpr size_t kKeep = 2;
    struct Mapping {
        uint8_t* p;
        size_t size;
    };
    std::mutex mutex_;
    Mapping kept_[kKeep] = {};
    size_t count_ = 0;
};

}  // namespace

void Bitmap::FreeDeleter::operator()(uint8_t* p) const noexcept {
    if (mapped > 0)
        SpareMappings::Get().Give(p, mapped);
    else
        std::free(p);
}

namespace {

// Photo-sized buffers get a mapping of their own on 2 MiB boundaries, marked for huge pages: a 24-megapixel
// picture then costs a few dozen page faults instead of some 18 000 when it is first written, which was a
// third of the CPU time of a simple watermark job. Fresh mappings read as zero, like calloc's blocks.
// Returns null when the system has no such mapping to give; the caller falls back to calloc.
// A fresh mapping of `size` bytes (a multiple of kHugePage) starting on a kHugePage boundary, or null.
uint8_t* MapAligned(size_t size) {
    void* raw = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    // Trim the unaligned head and the spare tail so that exactly [aligned, aligned + size) stays mapped.
    if (aligned > start) ::munmap(raw, aligned - start);
    const size_t tail = start + size + kHugePage - (aligned + size);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // advice only: failure is harmless
#endif
    return reinterpret_cast<uint8_t*>(aligned);
}

uint8_t* MapHugeBuffer(size_t bytes, size_t& mapped) {
    const size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    size_t kept_size = 0;
    if (uint8_t* kept = SpareMappings::Get().Take(size, kept_size)) {
        if (kept_size >= size) {
            std::memset(kept, 0, bytes);  // only the picture's bytes are ever read
            mapped = kept_size;
            return kept;
        }
        // Too small: its pages move into a larger aligned mapping, so only the extra part is fresh (and
        // already zero).
        if (uint8_t* grown = MapAligned(size)) {
            void* moved = ::mremap(kept, kept_size, size, MREMAP_MAYMOVE | MREMAP_FIXED, grown);
            if (moved != MAP_FAILED) {
                std::memset(grown, 0, kept_size);
                mapped = size;
                return grown;
            }
            ::munmap(grown, size);
        }
        ::munmap(kept, kept_size);
    }
    uint8_t* fresh = MapAligned(size);
    if (fresh) mapped = size;
    return fresh;
}

}  // namespace

void BitmapRows::SetGeometry(int32_t cx, int32_t cy, uint8_t* bits) {
    Width = cx;
    Height = cy;
    Gap = cx % 4;
    RowInc = 3 * cx + Gap;
    Size = static_cast<int64_t>(RowInc) * cy;
    Bits = bits;
    Pixels.resize(static_cast<size_t>(cy));
    for (int32_t i = 0; i < cy; ++i)
        Pixels[static_cast<size_t>(i)] = reinterpret_cast<BgrRow>(bits + static_cast<std::ptrdiff_t>(i) * RowInc);
}

Bitmap::Bitmap(int cx, int cy) {
    if (cx < 0) cx = 0;
    if (cy < 0) cy = 0;
    if (cx > kMaxSide || cy > kMaxSide || static_cast<int64_t>(cx) * cy > kMaxPixels)
        throw Error("The picture is too large (" + std::to_string(cx) + " x " + std::to_string(cy) +
                    " pixels).");
    const int64_t bytes = static_cast<int64_t>(3 * cx + cx % 4) * cy;
    // Both kinds of block come from fresh zero pages, so a black buffer costs no pass over memory.
    size_t mapped = 0;
    uint8_t* p = bytes >= static_cast<int64_t>(2 * kHugePage) ? MapHugeBuffer(static_cast<size_t>(bytes), mapped)
                                                             : nullptr;
    if (!p && bytes > 0) p = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (bytes > 0 && !p)
        throw Error("Not enough memory for a picture of " + std::to_string(cx) + " x " + std::to_string(cy) +
                    " pixels.");
    storage_ = std::unique_ptr<uint8_t, FreeDeleter>(p, FreeDeleter{mapped});
    SetGeometry(cx, cy, p);
}

Bitmap Bitmap::CreateCopy(const Bitmap& src) {
    Bitmap copy(src.Width, src.Height);
    if (src.Size > 0) std::memcpy(copy.Bits, src.Bits, static_cast<size_t>(src.Size));
    return copy;
}

Bitmap::Bitmap(Bitmap&& other) noexcept { *this = std::move(other); }

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    if (this != &other) {
        storage_ = std::move(other.storage_);
        Gap = std::exchange(other.Gap, 0);
        RowInc = std::exchange(other.RowInc, 0);
        Size = std::exchange(other.Size, 0);
        Width = std::exchange(other.Width, 0);
        Height = std::exchange(other.Height, 0);
        Pixels = std::move(other.Pixels);
        other.Pixels.clear();
        Bits = std::exchange(other.Bits, nullptr);
    }
    return *this;
}

void Bitmap::Fill(Bgr c) {
    for (int y = 0; y < Height; ++y) {
        BgrRow line = Pixels[static_cast<size_t>(y)];
        for (int x = 0; x < Width; ++x) line[x] = c;
    }
}

void Bitmap::Resize(Bitmap& Dst) const {
    if (Dst.Width == 0 || Dst.Height == 0 || Width == 0 || Height == 0) return;
    if (Dst.Width == Width && Dst.Height == Height) {
        std::memcpy(Dst.Bits, Bits, static_cast<size_t>(Size));
        return;
    }
    const float xs = static_cast<float>(Dst.Width) / static_cast<float>(Width);
    const float ys = static_cast<float>(Dst.Height) / static_cast<float>(Height);

    if (xs < 1 || ys < 1) {
        // Either axis shrinks: 16.16 stepping on both axes. Kept in 64 bits so that sides of 32768 and
        // more do not overflow; for smaller sides the values are those of 32-bit arithmetic.
        const uint64_t step_x = (static_cast<uint64_t>(Width) << 16) / static_cast<uint64_t>(Dst.Width);
        const uint64_t step_y = (static_cast<uint64_t>(Height) << 16) / static_cast<uint64_t>(Dst.Height);
        std::vector<int32_t> column(static_cast<size_t>(Dst.Width));
        uint64_t acc = 0;
        for (auto& c : column) {
            c = static_cast<int32_t>(acc >> 16);
            acc += step_x;
        }
        acc = 0;
        for (int i = 0; i < Dst.Height; ++i, acc += step_y) {
            const BgrRow src = Pixels[static_cast<size_t>(acc >> 16)];
            BgrRow dst = Dst.Pixels[static_cast<size_t>(i)];
            for (int j = 0; j < Dst.Width; ++j) dst[j] = src[column[static_cast<size_t>(j)]];
        }
        return;
    }

    // No axis shrinks: every source pixel paints a span of nx × ny destination pixels; later spans
    // overwrite earlier ones where they overlap.
    const int64_t nx = Round(static_cast<double>(xs) + 0.5);
    const int64_t ny = Round(static_cast<double>(ys) + 0.5);
    std::vector<Bgr> line(static_cast<size_t>(Dst.Width));
    for (int i = 0; i < Height; ++i) {
        const BgrRow src = Pixels[static_cast<size_t>(i)];
        for (int j = 0; j < Width; ++j) {
            const int64_t c = Trunc(static_cast<double>(j) * static_cast<double>(xs));
            for (int64_t k = c; k < c + nx && k < Dst.Width; ++k) line[static_cast<size_t>(k)] = src[j];
        }
        const int64_t t = Trunc(static_cast<double>(i) * static_cast<double>(ys));
        for (int64_t r = t; r < t + ny && r < Dst.Height; ++r)
            std::memcpy(Dst.Pixels[static_cast<size_t>(r)], line.data(), static_cast<size_t>(Dst.Width) * 3);
    }
}

void Bitmap::SmoothResize(Bitmap& Dst) const {
    if (Dst.Width <= 0 || Dst.Height <= 0 || Width <= 0 || Height <= 0) return;
    if (Width == 1) {
        Resize(Dst);
        return;
    }
    if (Dst.Width == Width && Dst.Height == Height) {
        std::memcpy(Dst.Bits, Bits, static_cast<size_t>(Size));
        return;
    }
    const int64_t step_x = (static_cast<int64_t>(Width - 1) << 15) / Dst.Width;
    const int64_t step_y = (static_cast<int64_t>(Height - 1) << 15) / Dst.Height;

    // Per-column source index and weight, shared by every row.
    std::vector<int32_t> col(static_cast<size_t>(Dst.Width)), frac(static_cast<size_t>(Dst.Width));
    for (int x = 0; x < Dst.Width; ++x) {
        const int64_t ax = x * step_x;
        col[static_cast<size_t>(x)] = static_cast<int32_t>(ax >> 15);
        frac[static_cast<size_t>(x)] = static_cast<int32_t>(ax & 32767);
    }
    for (int y = 0; y < Dst.Height; ++y) {
        const int64_t ay = y * step_y;
        const int r1 = static_cast<int>(ay >> 15);
        const int r2 = Height == 1 ? r1 : r1 + 1;
        const int32_t fy = static_cast<int32_t>(ay & 32767);
        const uint8_t* a = row(r1);
        const uint8_t* b = row(r2);
        uint8_t* d = Dst.row(y);
        for (int x = 0; x < Dst.Width; ++x) {
            const int32_t fx = frac[static_cast<size_t>(x)];
            const int32_t w2 = (fx * (32768 - fy)) >> 15;
            const int32_t w1 = (32768 - fy) - w2;
            const int32_t w4 = (fx * fy) >> 15;
            const int32_t w3 = fy - w4;
            const uint8_t* p1 = a + 3 * col[static_cast<size_t>(x)];
            const uint8_t* p2 = b + 3 * col[static_cast<size_t>(x)];
            for (int ch = 0; ch < 3; ++ch)
                d[3 * x + ch] = static_cast<uint8_t>(
                    (p1[ch] * w1 + p1[ch + 3] * w2 + p2[ch] * w3 + p2[ch + 3] * w4) >> 15);
        }
    }
}

void Bitmap::CopyRect(Bitmap& Dst, int x, int y, int sx, int sy, int cx, int cy) const {
    if (sy + cy > Height) cy = Height - sy;
    if (sx + cx > Width) cx = Width - sx;
    if (y + cy > Dst.Height) cy = Dst.Height - y;
    if (x + cx > Dst.Width) cx = Dst.Width - x;
    // Callers pass non-negative origins; a negative one is clipped too rather than addressing outside.
    if (x < 0) { cx += x; sx -= x; x = 0; }
    if (sx < 0) { cx += sx; x -= sx; sx = 0; }
    if (y < 0) { cy += y; sy -= y; y = 0; }
    if (sy < 0) { cy += sy; y -= sy; sy = 0; }
    if (cx <= 0 || cy <= 0) return;
    for (int k = 0; k < cy; ++k)
        std::memmove(Dst.row(y + k) + 3 * static_cast<std::ptrdiff_t>(x),
                     row(sy + k) + 3 * static_cast<std::ptrdiff_t>(sx), static_cast<size_t>(cx) * 3);
}

void Bitmap::Tile(Bitmap& Dst, int space) const {
    CopyRect(Dst, 0, 0, 0, 0, Width + space, Height + space);
    // Double the covered area until it spans Dst: a logarithmic number of block copies.
    int64_t w = static_cast<int64_t>(Width) + space;
    if (w <= 0) return;
    while (w < Dst.Width) {
        Dst.CopyRect(Dst, static_cast<int>(w), 0, 0, 0, static_cast<int>(std::min<int64_t>(2 * w, Dst.Width)),
                     Dst.Height);
        w *= 2;
    }
    int64_t h = static_cast<int64_t>(Height) + space;
    if (h <= 0) return;
    while (h < Dst.Height) {
        Dst.CopyRect(Dst, 0, static_cast<int>(h), 0, 0, static_cast<int>(std::min<int64_t>(w, Dst.Width)),
                     static_cast<int>(std::min<int64_t>(2 * h, Dst.Height)));
        h *= 2;
    }
}

}  // namespace lumetra
