#include "core/imaging/blur.h"

#include <array>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumetra {

namespace {

// out[i] = (a[i + d] + b[i + d] + a[i - d] + b[i - d]) >> 2 for i in [begin, end): the part of a row whose
// neighbours are not clamped, when `out` is neither of the rows read. Sixteen bytes a step, same sums.
void BlurSpan(const uint8_t* a, const uint8_t* b, uint8_t* out, int begin, int end, int d) {
    int i = begin;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= end; i += 16) {
        const __m128i ar = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + d));
        const __m128i br = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + d));
        const __m128i al = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - d));
        const __m128i bl = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i - d));
        const __m128i lo = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(ar, zero), _mm_unpacklo_epi8(br, zero)),
                                         _mm_add_epi16(_mm_unpacklo_epi8(al, zero), _mm_unpacklo_epi8(bl, zero)));
        const __m128i hi = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(ar, zero), _mm_unpackhi_epi8(br, zero)),
                                         _mm_add_epi16(_mm_unpackhi_epi8(al, zero), _mm_unpackhi_epi8(bl, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
    }
#endif
    for (; i < end; ++i) out[i] = static_cast<uint8_t>((a[i + d] + b[i + d] + a[i - d] + b[i - d]) >> 2);
}

}  // namespace

void BlurStep(Bitmap& bmp, int r) {
    if (bmp.empty()) return;
    const int w = bmp.Width, h = bmp.Height;
    // Column offsets (in bytes) of the two horizontal neighbours, the same for every row.
    std::vector<int> right(static_cast<size_t>(w)), left(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        right[static_cast<size_t>(x)] = 3 * ClampRange(x + r, 0, w - 1);
        left[static_cast<size_t>(x)] = 3 * ClampRange(x - r, 0, w - 1);
    }
    for (int y = 0; y < h; ++y) {
        // In place on purpose: the rows and pixels already rewritten in this pass are read as rewritten.
        const uint8_t* A = bmp.row(ClampRange(y + r, 0, h - 1));
        const uint8_t* B = bmp.row(ClampRange(y - r, 0, h - 1));
        uint8_t* out = bmp.row(y);
        // Away from the top and bottom edges the row written is neither row read, so nothing it rewrites
        // is read back, and the pixels whose neighbours both lie inside the row can go many at once.
        const bool apart = A != out && B != out;
        const int first = apart && r > 0 && r < w - r ? r : w;  // the columns [first, last) are unclamped
        const int last = first < w ? w - r : w;
        auto edge = [&](int x) {
            const int c1 = right[static_cast<size_t>(x)], c2 = left[static_cast<size_t>(x)];
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = static_cast<uint8_t>((A[c1 + c] + B[c1 + c] + A[c2 + c] + B[c2 + c]) >> 2);
        };
        for (int x = 0; x < first; ++x) edge(x);
        if (first < last) BlurSpan(A, B, out, 3 * first, 3 * last, 3 * r);
        for (int x = last; x < w; ++x) edge(x);
    }
}

void Blur(Bitmap& bmp, int amount) {
    for (int i = 0; i < amount; ++i) BlurStep(bmp, amount - i);
}

void OffsetChannels(Bitmap& bmp, int dR, int dG, int dB) {
    std::array<uint8_t, 256> lb{}, lg{}, lr{};
    for (int i = 0; i < 256; ++i) {
        lb[static_cast<size_t>(i)] = ClampByte(i + dB);
        lg[static_cast<size_t>(i)] = ClampByte(i + dG);
        lr[static_cast<size_t>(i)] = ClampByte(i + dR);
    }
    for (int y = 0; y < bmp.Height; ++y) {
        uint8_t* p = bmp.row(y);
        for (int x = 0; x < bmp.Width; ++x, p += 3) {
            p[0] = lb[p[0]];
            p[1] = lg[p[1]];
            p[2] = lr[p[2]];
        }
    }
}

}  // namespace lumetra
