// A resize that asks to come first is applied before every other layer, so what they draw is drawn at the
// output size; otherwise the stack's order stands.

#include <gtest/gtest.h>

#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"
#include "core/render/renderer.h"

namespace lumetra::render {
namespace {

PhotoLoader Grey(int w, int h) {
    return [w, h](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto p;
        p.bitmap = Bitmap(w, h);
        p.bitmap.Fill({128, 128, 128});
        return p;
    };
}

// The width of the red logo's run across the middle of the composed picture.
int LogoWidth(const Bitmap& image) {
    int n = 0;
    for (int x = 0; x < image.Width; ++x) n += image.at(x, image.Height / 2).r > 200;
    return n;
}

TEST(ResizeOrder, AResizeAskedFirstIsDrawnBeforeTheLayersBelowIt) {
    for (const bool first : {false, true}) {
        layers::LayerList stack;
        Bitmap red(40, 40);
        red.Fill({0, 0, 255});
        Bitmap opaque(40, 40);
        opaque.Fill({255, 255, 255});
        auto logo = std::make_unique<layers::ImageLayer>(red, opaque);
        logo->image_layer.opacity = 255;
        logo->image_layer.width_scale = logo->image_layer.height_scale = 100;
        logo->image_layer.X = logo->image_layer.Y = 0.5;
        stack.Add(std::move(logo));
        auto resize = std::make_unique<layers::ResizeLayer>();
        layers::ResizePanelState panel;
        panel.mode = layers::ResizeMode::kLongSide;
        panel.side = 200;
        panel.resize_first = first;
        resize->panel_state = panel;
        stack.Add(std::move(resize));

        Renderer r(Grey(800, 400));
        r.BatchRunning = true;
        ASSERT_TRUE(r.LoadPhoto("p.jpg"));
        r.Compose(stack);
        EXPECT_EQ(r.ComposedImage.Width, 200);
        EXPECT_EQ(r.ComposedImage.Height, 100);
        // First: the 40-pixel logo is drawn on the 200-pixel output; in stack order it shrinks with the photo.
        EXPECT_NEAR(LogoWidth(r.ComposedImage), first ? 40 : 10, 1) << (first ? "resize first" : "stack order");
    }
}

}  // namespace
}  // namespace lumetra::render
