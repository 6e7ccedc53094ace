// The imaging kernels at photo size: a 6000 × 4000 destination (24 megapixels).

#include <benchmark/benchmark.h>

#include "../bench_pictures.h"
#include "core/imaging/blend.h"
#include "core/imaging/blur.h"
#include "core/imaging/bitmap.h"
#include "core/imaging/filtered_resample.h"

namespace lumetra {
namespace {

using bench::Noise;
using bench::Photo;

void BM_BlendMasked_1200x400(benchmark::State& state) {
    Bitmap dst = Bitmap::CreateCopy(Photo());
    Bitmap src = Noise(1200, 400, 2), mask = Noise(1200, 400, 3);
    // Items are the 1200 × 400 source pixels blended per call, not the destination's.
    for (auto _ : state) BlendMasked(src, mask, dst, 2400, 1800, 200);
    state.SetItemsProcessed(state.iterations() * 1200 * 400);
}
BENCHMARK(BM_BlendMasked_1200x400)->Unit(benchmark::kMillisecond);

template <bool kSmooth>
void BM_BlendRotatedTiled(benchmark::State& state) {
    Bitmap dst = Bitmap::CreateCopy(Photo());
    // Each 7211 × 7211 noise bitmap holds 7211² = 51,998,521 pixels, about 156 MB at three bytes
    // each, so both sources stay far larger than any cache.
    Bitmap src = Noise(7211, 7211, 4), mask = Noise(7211, 7211, 5);
    for (auto _ : state) {
        if (kSmooth)
            BlendRotatedSmooth(src, mask, dst, 3000, 2000, 100, 30, true);
        else
            BlendRotatedFast(src, mask, dst, 3000, 2000, 100, 30, true);
    }
    // Counted as the destination's 24 million pixels, whatever the source size.
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_BlendRotatedTiled<true>)->Name("BM_BlendRotatedSmooth_tiled7211")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendRotatedTiled<false>)->Name("BM_BlendRotatedFast_tiled7211")->Unit(benchmark::kMillisecond);

// A watermark text tiled over the photo: a 1400 × 300 copy whose mask is empty but for a band of glyphs,
// read as the 7211-pixel square the tiled text layer blends, with the square built first (as before) and
// read straight from the copy.
Bitmap TextMask(int w, int h) {
    Bitmap mask(w, h);
    // Marks fill only the middle third of the rows (100..199 for h = 300), 20 px in from each
    // side, in diagonal bands where (x / 9 + y / 7) is a multiple of 3; the rest of the mask stays
    // as Bitmap created it.
    for (int y = h / 3; y < 2 * h / 3; ++y)
        for (int x = 20; x < w - 20; ++x)
            if ((x / 9 + y / 7) % 3 == 0) mask.at(x, y) = {255, 255, 255};
    return mask;
}

template <bool kBuildSquare>
void BM_TiledText(benchmark::State& state) {
    Bitmap dst = Bitmap::CreateCopy(Photo());
    Bitmap src = Noise(1400, 300, 6), mask = TextMask(1400, 300);
    for (auto _ : state) {
        if (kBuildSquare) {
            // The two squares are allocated and tiled inside the timed loop, so this variant pays
            // for building them on every iteration.
            Bitmap square_pic(7211, 7211), square_mask(7211, 7211);
            src.Tile(square_pic, 200);
            mask.Tile(square_mask, 200);
            BlendRotatedSmooth(square_pic, square_mask, dst, 3000, 2000, 102, 30, true);
        } else {
            // Same spacing, opacity and angle as the built square, but read straight from the 1400
            // × 300 copy.
            BlendRotatedSmoothTiled(src, mask, 200, 7211, dst, 3000, 2000, 102, 30);
        }
    }
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_TiledText<true>)->Name("BM_TiledText_squareBuilt")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiledText<false>)->Name("BM_TiledText_fromOneCopy")->Unit(benchmark::kMillisecond);

void BM_SmoothResize_to800x533(benchmark::State& state) {
    // The destination is allocated once and overwritten on each iteration.
    Bitmap dst(800, 533);
    for (auto _ : state) Photo().SmoothResize(dst);
}
BENCHMARK(BM_SmoothResize_to800x533)->Unit(benchmark::kMillisecond);

void BM_Lanczos3_to3000x2000(benchmark::State& state) {
    Bitmap dst(3000, 2000);
    for (auto _ : state) FilteredResize(Photo(), dst, ResampleFilter::Lanczos3);
}
BENCHMARK(BM_Lanczos3_to3000x2000)->Unit(benchmark::kMillisecond);

void BM_Blur5_1200x400(benchmark::State& state) {
    Bitmap bmp = Noise(1200, 400, 6);
    // Blurred in place, so from the second iteration on the input is already blurred.
    for (auto _ : state) Blur(bmp, 5);
}
BENCHMARK(BM_Blur5_1200x400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetra
