// What the automatic anchor and colour add to drawing an anchored layer on a 6000 × 4000 photo (24
// megapixels): the text and the logo drawn at a fixed anchor, then choosing among the four corners with the
// automatic colour, then among all nine anchors; and the choice alone.

#include <benchmark/benchmark.h>

#include "../bench_pictures.h"
#include "core/layers/auto_choice.h"
#include "core/layers/image_layer.h"
#include "core/layers/text_layer.h"
#include "core/text/font_library.h"

namespace lumetra::layers {
namespace {

using bench::Noise;
using bench::Photo;

// 0: bottom-right; 1: the four corners and the automatic colour; 2: all nine anchors and the colour.
AnchoredPlacement PlacementFor(int mode, double size) {
    AnchoredPlacement p{Anchor::kBottomRight, 3.0, size};
    if (mode >= 1) p.auto_anchors = mode == 1 ? kCornerAnchors : kAllAnchors;
    if (mode >= 1) p.auto_color = AutoColor{};
    return p;
}

void BM_AnchoredText(benchmark::State& state) {
    static text::FontLibrary fonts;
    RenderContext ctx;
    ctx.BatchRunning = true;
    ctx.fonts = &fonts;
    TMyTEXT_LAYER t{};
    t.opacity = 230;
    t.FontColor = 0xFFFFFF;
    t.isShadow = true;
    t.ShadowDic = 4;
    t.ShadowSoft = 2;
    TextLayer layer({"\xC2\xA9 Anna Berg 2026"}, t);
    layer.Fontname = "Arial";
    layer.anchored = PlacementFor(int(state.range(0)), 4.0);
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap image = Bitmap::CreateCopy(Photo());
        state.ResumeTiming();
        benchmark::DoNotOptimize(layer.Draw(std::move(image), {1, 1}, ctx));
    }
}
BENCHMARK(BM_AnchoredText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_AnchoredLogo(benchmark::State& state) {
    RenderContext ctx;
    ctx.BatchRunning = true;
    ImageLayer layer(Noise(600, 300, 3), Noise(600, 300, 4));
    layer.image_layer.opacity = 230;
    layer.anchored = PlacementFor(int(state.range(0)), 20.0);
    for (auto _ : state) {
        state.PauseTiming();
        Bitmap image = Bitmap::CreateCopy(Photo());
        state.ResumeTiming();
        benchmark::DoNotOptimize(layer.Draw(std::move(image), {1, 1}, ctx));
    }
}
BENCHMARK(BM_AnchoredLogo)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The choice alone for a 1600 × 200 box (a line of text 4 % of the shorter side high, generously wide).
void BM_ChooseAnchorAndColor(benchmark::State& state) {
    const AnchoredPlacement p = PlacementFor(int(state.range(0)), 4.0);
    for (auto _ : state) {
        const AnchorChoice choice = ChooseAnchor(Photo(), p, 1600, 200);
        const PlacedBox& b = choice.box;
        benchmark::DoNotOptimize(ChooseColor(Photo(), *p.auto_color, b.x, b.y, b.width, b.height));
    }
}
BENCHMARK(BM_ChooseAnchorAndColor)->DenseRange(1, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumetra::layers
