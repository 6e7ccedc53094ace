// Drawing the logo and frame layers on a 6000 × 4000 photo (24 megapixels), as a batch run does.

#include <benchmark/benchmark.h>

#include "../bench_pictures.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/shape_fill.h"

namespace lumetra::layers {
namespace {

using bench::Noise;
using bench::Photo;

// Every path reports as existing, and each Read returns a new 256 × 256 noise picture (seed 7)
// whatever the path, so the frame layer gets its texture and pattern from memory; the alpha of 200
// of 255 on all 65 536 pixels makes the picture partly transparent.
class OnePicture : public PictureReader {
public:
    bool Exists(const std::filesystem::path&) const override { return true; }
    codecs::DecodedImage Read(const std::filesystem::path&) const override {
        codecs::DecodedImage img;
        img.bitmap = Noise(256, 256, 7);
        img.alpha.assign(256 * 256, 200);
        return img;
    }
};

// One frame part at a time: 0 texture rectangle, 1 texture ellipse with its line, 2 texture diamond with its
// line, 3 pattern (Lanczos-3), 4 outer lines with a margin.
void BM_FrameLayer(benchmark::State& state) {
    OnePicture reader;
    RenderContext ctx;
    ctx.BatchRunning = true;
    ctx.pictures = &reader;
    const int part = int(state.range(0));
    for (auto _ : state) {
        // Copying the photo and building and setting up the layer stay outside the timing, so only
        // Draw is measured, and each Draw starts from a newly constructed layer.
        state.PauseTiming();
        Bitmap image = Bitmap::CreateCopy(Photo());
        FrameLayer layer(Bitmap(), Bitmap(), 0, 1);
        auto& r = layer.Frame_layer;
        // Both paths name the same string; OnePicture ignores the path, so the texture and the
        // pattern get the same noise picture.
        layer.Texture_Path = layer.Frame_Path = "picture";
        // Worked through for part 2: Texture on (2 ≤ 2), line type 2, line on (2 > 0), Frame and
        // Outline off; part 0 is the texture with no line, part 3 turns on only Frame, and part 4
        // only Outline.
        r.Texture = part <= 2;
        r.Texture_line_Type = part;
        r.Texture_line_Size = 300;
        r.Texture_line = part > 0;
        r.Texture_Line_Width = 6;
        r.Texture_Opacity = 200;
        r.Frame = part == 3;
        r.Frame_High = true;
        r.Frame_Opacity = 80;
        r.Outline = part == 4;
        r.Outline_width = 40;
        r.Outline_Frame_width = 60;
        state.ResumeTiming();
        benchmark::DoNotOptimize(layer.Draw(std::move(image), {}, ctx));
    }
}
BENCHMARK(BM_FrameLayer)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A 600 × 300 logo with a shadow: straight, turned, and tiled and turned.
void BM_ImageLayer(benchmark::State& state) {
    RenderContext ctx;
    ctx.BatchRunning = true;
    const Bitmap logo = Noise(600, 300, 3), mask = Noise(600, 300, 4);
    const int mode = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap image = Bitmap::CreateCopy(Photo());
        ImageLayer layer(logo, mask);
        auto& r = layer.image_layer;
        // Assigning a designated-initializer list replaces the whole record, so every field not
        // named takes its default and nothing the constructor put there survives; mode 0 draws
        // straight, 1 turns by 30 degrees, and 2 also tiles with a spacing of 40.
        r = {.width_scale = 100, .height_scale = 100, .opacity = 230, .rotate = mode == 0 ? 0 : 30,
             .isTile = mode == 2, .tile_space = 40, .X = 0.7, .Y = 0.7, .isshadow = true, .shadowDis = 8,
             .shadowSoft = 4};
        state.ResumeTiming();
        benchmark::DoNotOptimize(layer.Draw(std::move(image), {}, ctx));
    }
}
BENCHMARK(BM_ImageLayer)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_FillEllipse(benchmark::State& state) {
    Bitmap mask(6000, 4000);
    for (auto _ : state) FillEllipse(mask, 300, 300, 5700, 3700, Bgr{255, 255, 255});
    // The item count is every pixel of the mask, 24 million per iteration, not only the pixels
    // inside the ellipse, which is inset by 300 on each side.
    state.SetItemsProcessed(state.iterations() * 6000 * 4000);
}
BENCHMARK(BM_FillEllipse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetra::layers
