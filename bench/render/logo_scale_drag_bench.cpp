// Dragging the logo's scale slider over a 24-megapixel photo: every step changes the logo's width and height
// percentages and recomposes the editor's preview (800 pixels on the longer side). A drag redraws every
// frame when one step takes well under 16 ms.

#include <benchmark/benchmark.h>

#include "../bench_pictures.h"
#include "core/layers/image_layer.h"
#include "core/render/renderer.h"

namespace lumetra::render {
namespace {

using bench::Noise;

// range(0): 0 plain logo, 1 with a shadow, 2 with the colour key; range(1): 1 auto-size.
void BM_LogoScaleDrag(benchmark::State& state) {
    Renderer r([](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto photo;
        photo.bitmap = Noise(6000, 4000, 1);
        return photo;
    });
    if (!r.LoadPhoto("photo.jpg")) state.SkipWithError("the photo was not loaded");
    layers::LayerList stack;
    auto logo = std::make_unique<layers::ImageLayer>(Noise(360, 140, 3), Noise(360, 140, 4));
    auto& rec = logo->image_layer;
    rec = {.Lock = true, .width_scale = 100, .height_scale = 100, .opacity = 230, .X = 0.7, .Y = 0.8};
    rec.isshadow = state.range(0) == 1;
    rec.shadowDis = 5;
    rec.shadowSoft = 3;
    rec.isColor = state.range(0) == 2;
    rec.ColorSub = 10;
    rec.ColorValue = kWhiteColor;
    rec.autosize = state.range(1) == 1;
    auto& layer = static_cast<layers::ImageLayer&>(stack.Add(std::move(logo)));
    int step = 0;
    for (auto _ : state) {
        // The slider runs from 50 to 300 % and back, as a drag does.
        const int value = 50 + (step < 250 ? step : 500 - step);
        step = (step + 1) % 500;
        layer.image_layer.width_scale = layer.image_layer.height_scale = value;
        layer.image_layer.Image_ratio_x = value / 1000.0;
        layer.image_layer.Image_ratio_y = 140.0 / 360.0;
        r.Compose(stack);
        benchmark::DoNotOptimize(r.ComposedImage.Bits);
    }
    state.SetLabel(std::to_string(r.ComposedImage.Width) + " x " + std::to_string(r.ComposedImage.Height) +
                   " preview of 6000 x 4000");
}
BENCHMARK(BM_LogoScaleDrag)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace lumetra::render
