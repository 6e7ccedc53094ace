// A three-line shadowed text layer drawn onto a 24-megapixel photo at output size, as a batch run does:
// once as a single copy and once tiled over the whole photo at 30 degrees.

#include <benchmark/benchmark.h>

#include "core/layers/text_layer.h"
#include "core/text/font_library.h"

namespace {

using namespace lumetra;
using namespace lumetra::layers;

TMyTEXT_LAYER Settings(bool tiled) {
    TMyTEXT_LAYER t;
    t.opacity = 200;
    t.X = 0.5;
    t.Y = 0.5;
    SetAlignment(t, TextAlignment::kCenter);
    t.FontHeight = 120;
    t.line_number = 130;
    t.FontColor = 0xFFFFFF;
    t.isShadow = true;
    t.ShadowColor = 0x202020;
    t.ShadowDic = 4;
    t.ShadowSoft = 3;
    t.isTile = tiled;
    t.tile_space = 80;
    t.rotate = tiled ? 30 : 0;
    return t;
}

void DrawTextLayer(benchmark::State& state) {
    const bool tiled = state.range(0) != 0;
    text::FontLibrary fonts;
    Bitmap photo(6000, 4000);
    for (int y = 0; y < photo.Height; ++y)
        for (int x = 0; x < photo.Width; ++x)
            photo.at(x, y) = Bgr{uint8_t(x >> 4), uint8_t(y >> 4), uint8_t((x + y) >> 5)};
    TextLayer layer({"Lumetra Studio", "(c) 2024 Ann Example", "All rights reserved"}, Settings(tiled));
    layer.Fontname = "Arial";
    RenderContext ctx;
    ctx.BatchRunning = true;
    ctx.fonts = &fonts;
    for (auto _ : state) {
        photo = layer.Draw(std::move(photo), {}, ctx).image;
        benchmark::DoNotOptimize(photo.Bits);
    }
    state.SetLabel(tiled ? "tiled, 30 degrees" : "single copy");
}

BENCHMARK(DrawTextLayer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
