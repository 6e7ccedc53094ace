// Composing the editor's preview (800 pixels on the longer side) with a five-layer design: shadowed text, a
// logo, a frame with a texture, a crop and a resize. Dragging a watermark recomposes at every frame.

#include <benchmark/benchmark.h>

#include "../bench_pictures.h"
#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"
#include "core/render/renderer.h"
#include "core/text/font_library.h"

namespace lumetra::render {
namespace {

using bench::Noise;

// Every path reports as existing, and Read returns a 256 × 256 noise picture (seed 9) with no
// alpha set; it answers the frame's texture.jpg.
class TexturePicture : public layers::PictureReader {
public:
    bool Exists(const std::filesystem::path&) const override { return true; }
    codecs::DecodedImage Read(const std::filesystem::path&) const override {
        codecs::DecodedImage img;
        img.bitmap = Noise(256, 256, 9);
        return img;
    }
};

// Layers are added in the order text, logo, frame, crop and resize; BM_ComposePreview picks them
// by index, so layer i answers to bit 1 << i, and reordering these blocks changes what each
// argument measures.
layers::LayerList FiveLayers() {
    using namespace layers;
    LayerList stack;
    TMyTEXT_LAYER t;
    t.opacity = 230;
    t.X = 0.5;
    t.Y = 0.85;
    t.FontHeight = 160;
    t.line_number = 170;
    t.FontColor = RGBColor(255, 255, 255);
    t.isShadow = true;
    t.ShadowColor = RGBColor(0, 0, 0);
    t.ShadowDic = 3;
    t.ShadowSoft = 2;
    auto text = std::make_unique<TextLayer>(std::vector<std::string>{"\xC2\xA9 2026 Lumetra Studio"}, t);
    text->Fontname = "DejaVu Sans";
    // 800 / 6000, about 0.133, is the ratio of the preview's longer side to the photo's.
    text->scale = 800.0 / 6000;
    stack.Add(std::move(text));

    Bitmap opacity = Noise(600, 300, 4);
    auto logo = std::make_unique<ImageLayer>(Noise(600, 300, 3), opacity);
    logo->image_layer = {.width_scale = 100, .height_scale = 100, .opacity = 200, .X = 0.8, .Y = 0.2,
                         .isshadow = true, .shadowDis = 5, .shadowSoft = 3};
    logo->scale = 800.0 / 6000;
    stack.Add(std::move(logo));

    auto frame = std::make_unique<FrameLayer>(Bitmap(), Bitmap(), 0, 0);
    frame->Texture_Path = "texture.jpg";
    frame->Frame_layer.Texture = true;
    frame->Frame_layer.Texture_line_Size = 300;
    frame->Frame_layer.Texture_Opacity = 220;
    stack.Add(std::move(frame));

    auto crop = std::make_unique<CropLayer>(0, 0, 0, 0, 10, 10, 90, 90);
    crop->Crop_layer.Mode_Bfb = true;
    stack.Add(std::move(crop));

    auto resize = std::make_unique<ResizeLayer>();
    ResizePanelState half;
    half.pixel_mode = false;
    // With pixel_mode off, the percentages are the values given: 50 for both width and height.
    half.width_percent = half.height_percent = 50;
    resize->panel_state = half;
    stack.Add(std::move(resize));
    return stack;
}

// range(0) selects the layers by bit (1 text, 2 logo, 4 frame, 8 crop, 16 resize); 31 is the whole design.
void BM_ComposePreview(benchmark::State& state) {
    // The fonts and the texture reader are declared before r, so they are destroyed after it; the
    // renderer's context holds only their addresses.
    text::FontLibrary fonts;
    TexturePicture texture;
    // The lambda ignores the path and returns a 6000 × 4000 noise picture for every load.
    Renderer r([](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto photo;
        photo.bitmap = Noise(6000, 4000, 1);
        return photo;
    });
    r.context.fonts = &fonts;
    r.context.pictures = &texture;
    // SkipWithError is called before the state loop, so that loop then runs no iterations.
    if (!r.LoadPhoto("photo.jpg")) state.SkipWithError("the photo was not loaded");
    // Each selected layer is a clone from the full list: 31 (binary 11111) takes all five, 4 takes
    // only index 2 (the frame), and 0 leaves the stack empty, which times Compose with no layers.
    layers::LayerList all = FiveLayers(), stack;
    for (size_t i = 0; i < all.Count(); ++i)
        if (state.range(0) & (1 << i)) stack.Add(all[i].Clone());
    // The photo is loaded once before the loop, so only composing the same stack is timed.
    for (auto _ : state) {
        r.Compose(stack);
        benchmark::DoNotOptimize(r.ComposedImage.Bits);
    }
    state.SetLabel(std::to_string(r.image_show.Width) + " x " + std::to_string(r.image_show.Height) + " preview");
}
// 31 gives the whole design, 0 gives the empty stack, and each of the other arguments gives a
// single layer.
BENCHMARK(BM_ComposePreview)->Arg(31)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The benchmark comparison's job B (bench/compare/make_bench_designs.cpp): one text tiled over the whole
// photo, turned 30 degrees, at 40 % opacity, composed at preview size.
void BM_ComposePreviewTiledText(benchmark::State& state) {
    text::FontLibrary fonts;
    Renderer r([](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto photo;
        photo.bitmap = Noise(6000, 4000, 1);
        return photo;
    });
    r.context.fonts = &fonts;
    if (!r.LoadPhoto("photo.jpg")) state.SkipWithError("the photo was not loaded");
    layers::TMyTEXT_LAYER t;
    // 102 of 255 is the 40 % opacity of the design.
    t.opacity = 102;
    t.rotate = 30;
    t.isTile = true;
    t.tile_space = 200;
    t.X = 0.5;
    t.Y = 0.5;
    layers::SetAlignment(t, layers::TextAlignment::kCenter);
    t.FontHeight = 120;
    t.line_number = 130;
    t.FontColor = RGBColor(255, 255, 255);
    auto text = std::make_unique<layers::TextLayer>(std::vector<std::string>{"LUMETRA PREVIEW"}, t);
    text->Fontname = "Liberation Sans";
    // The same ratio from the photo's 6000 pixels to the preview's 800 as in FiveLayers.
    text->scale = 800.0 / 6000;
    layers::LayerList stack;
    stack.Add(std::move(text));
    for (auto _ : state) {
        r.Compose(stack);
        benchmark::DoNotOptimize(r.ComposedImage.Bits);
    }
    state.SetLabel(std::to_string(r.image_show.Width) + " x " + std::to_string(r.image_show.Height) + " preview");
}
BENCHMARK(BM_ComposePreviewTiledText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumetra::render
