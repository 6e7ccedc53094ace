#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/layer_list.h"
#include "core/layers/name_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"

namespace lumetra::layers {
namespace {

TFastBMP Gradient(int w, int h) {
    TFastBMP b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.at(x, y) = TFColor{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)};
    return b;
}

bool SameBytes(const TFastBMP& a, const TFastBMP& b) {
    return a.Width == b.Width && a.Height == b.Height && std::memcmp(a.Bits, b.Bits, size_t(a.Size)) == 0;
}

TEST(LayerModel, KindsCarryTheirIdsAndStartVisible) {
    TFastBMP img(4, 4), pic(2, 2);
    LayerList list;
    list.Add(std::make_unique<TTextLayer>(&img, std::vector<std::string>{"a"}, TMyTEXT_LAYER{}));
    list.Add(std::make_unique<TImageLayer>(&img, pic, pic));
    list.Add(std::make_unique<TFrameLayer>(&img, pic, pic, pic, pic, 3, 7));
    list.Add(std::make_unique<TCropLayer>(&img, 1, 2, 3, 4, 5.0, 6.0, 7.0, 8.0));
    list.Add(std::make_unique<TResizeLayer>(&img));
    list.Add(std::make_unique<TNameLayer>(&img));
    ASSERT_EQ(list.Count(), 6u);
    for (size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i].ID, int32_t(i));
        EXPECT_TRUE(list[i].CanShow);
    }
    auto& frame = static_cast<TFrameLayer&>(list[2]);
    EXPECT_EQ(frame.Frame_layer.frame_index_old, 3);
    EXPECT_EQ(frame.Frame_layer.frame_index_new, 7);
    auto& crop = static_cast<TCropLayer&>(list[3]);
    EXPECT_EQ(crop.Crop_layer.trim_x1_old, 3);
    EXPECT_EQ(crop.Crop_layer.rect_y1, 8.0);
    EXPECT_FALSE(crop.main_work);
    EXPECT_EQ(list.CountOf(kCropLayer), 1u);
}

TEST(LayerModel, ListRemovesAndSwaps) {
    TFastBMP img(1, 1);
    LayerList list;
    list.Add(std::make_unique<TNameLayer>(&img));
    list.Add(std::make_unique<TResizeLayer>(&img));
    list.Add(std::make_unique<TCropLayer>(&img, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(list.Swap(0, 1));
    EXPECT_EQ(list[0].ID, kResizeLayer);
    EXPECT_FALSE(list.Swap(1, 3));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(5));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].ID, kNameLayer);
    EXPECT_EQ(list[1].ID, kCropLayer);
}

TEST(LayerModel, ImageLayerKeepsItsOwnCopiesOfTheLogo) {
    TFastBMP img(1, 1);
    TFastBMP map = Gradient(3, 2), mask = Gradient(3, 2);
    TImageLayer layer(&img, map, mask);
    map.at(0, 0) = TFColor{1, 2, 3};
    EXPECT_FALSE(SameBytes(layer.logo_map, map));
    EXPECT_TRUE(SameBytes(layer.logo_map, layer.logo_map_bak));
    EXPECT_TRUE(SameBytes(layer.logo_mask, mask));
}

// Text and image layers remember the last preview scale that was not 1, so that a later render at output
// size can convert preview-pixel lengths; every kind stores the values of each Update.
TEST(LayerModel, UpdateStoresScalesAndKeepsLastPreviewScale) {
    TFastBMP img(2, 2), pic(1, 1);
    TTextLayer text(&img, {}, TMyTEXT_LAYER{});
    TImageLayer logo(&img, pic, pic);
    TResizeLayer resize(&img);
    for (TLayer* l : std::initializer_list<TLayer*>{&text, &logo, &resize}) {
        l->Update(img, 0.5, 0.4, true);
        l->Update(img, 1.0, 1.0, false);
        EXPECT_EQ(l->pic_width_scale, 1.0);
        EXPECT_EQ(l->pic_height_scale, 1.0);
        EXPECT_FALSE(l->application_mousedown);
    }
    EXPECT_EQ(text.scale, 0.5);
    EXPECT_EQ(logo.scale, 0.5);
    text.Update(img, 0.0, 0.0, false);
    EXPECT_EQ(text.scale, 0.5);
}

TEST(LayerModel, NameAndIdleCropLayersReturnTheImageUntouched) {
    RenderContext ctx;
    for (int kind : {kNameLayer, kCropLayer}) {
        TFastBMP img = Gradient(9, 5);
        const TFastBMP before = TFastBMP::CreateCopy(img);
        std::unique_ptr<TLayer> layer;
        if (kind == kNameLayer)
            layer = std::make_unique<TNameLayer>(&img);
        else
            layer = std::make_unique<TCropLayer>(&img, 1, 1, 4, 4, 10, 10, 50, 50);
        layer->Update(img, 1.0, 1.0, false);
        TFastBMP out = layer->Draw(ctx);
        EXPECT_TRUE(SameBytes(out, before)) << "kind " << kind;
    }
}

}  // namespace
}  // namespace lumetra::layers
