/*
 * Exercises the layer model: each layer kind is built into a LayerList, then the list's
 * index-based editing (Add, Swap, Remove, Insert, Take, Replace), deep cloning, preview-scale
 * memory and pass-through drawing are checked. Two helpers build predictable gradient bitmaps and
 * compare bitmaps byte for byte. Layers are read back by index and static_cast to their concrete
 * types, so the order of the Add calls decides which cast is valid.
 */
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

// Each pixel is computed from its own coordinates, so any shifted, changed or resized pixel shows
// up. Channels wrap through the uint8_t conversion; for example x = 40 gives 280, which stores 24.
Bitmap Gradient(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.at(x, y) = Bgr{uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)};
    return b;
}

// The memcmp runs only when width and height already match, because && short-circuits.
bool SameBytes(const Bitmap& a, const Bitmap& b) {
    return a.Width == b.Width && a.Height == b.Height && std::memcmp(a.Bits, b.Bits, size_t(a.Size)) == 0;
}

// ID equals the position here only because the six kinds are added in ID order. The test also
// checks that constructor arguments land in the records: FrameLayer's two ints become the old and
// new frame indices, CropLayer's third int becomes trim_x1_old and its last double becomes
// rect_y1.
TEST(LayerModel, KindsCarryTheirIdsAndStartVisible) {
    Bitmap pic(2, 2);
    LayerList list;
    list.Add(std::make_unique<TextLayer>(std::vector<std::string>{"a"}, TMyTEXT_LAYER{}));
    list.Add(std::make_unique<ImageLayer>(pic, pic));
    list.Add(std::make_unique<FrameLayer>(pic, pic, 3, 7));
    list.Add(std::make_unique<CropLayer>(1, 2, 3, 4, 5.0, 6.0, 7.0, 8.0));
    list.Add(std::make_unique<ResizeLayer>());
    list.Add(std::make_unique<RenameLayer>());
    ASSERT_EQ(list.Count(), 6u);
    for (size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i].ID, int32_t(i));
        EXPECT_TRUE(list[i].Visible);
    }
    // The cast is unchecked, so list[2] must be the FrameLayer that was added third.
    auto& frame = static_cast<FrameLayer&>(list[2]);
    EXPECT_EQ(frame.Frame_layer.frame_index_old, 3);
    EXPECT_EQ(frame.Frame_layer.frame_index_new, 7);
    auto& crop = static_cast<CropLayer&>(list[3]);
    EXPECT_EQ(crop.Crop_layer.trim_x1_old, 3);
    EXPECT_EQ(crop.Crop_layer.rect_y1, 8.0);
    EXPECT_EQ(list.CountOf(kCropLayer), 1u);
}

// An out-of-range index makes Swap and Remove return false: Swap(1, 3) and Remove(5) fail on a
// list holding three layers.
TEST(LayerModel, ListRemovesAndSwaps) {
    LayerList list;
    list.Add(std::make_unique<RenameLayer>());
    list.Add(std::make_unique<ResizeLayer>());
    list.Add(std::make_unique<CropLayer>(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(list.Swap(0, 1));
    EXPECT_EQ(list[0].ID, kResizeLayer);
    EXPECT_FALSE(list.Swap(1, 3));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(5));
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].ID, kNameLayer);
    EXPECT_EQ(list[1].ID, kCropLayer);

    // Insert, Take and Replace keep the order of the others (the editor's undo puts layers back by index).
    EXPECT_EQ(list.Insert(1, std::make_unique<ResizeLayer>()).ID, kResizeLayer);
    // The list is [Name, Resize, Crop] before this call, and index 99 appends to give [Name,
    // Resize, Crop, Name]. Take(1) then leaves [Name, Crop, Name], so index 3 is out of range.
    // Replace(0) puts Resize back and hands back the Name layer, leaving three layers.
    list.Insert(99, std::make_unique<RenameLayer>());  // past the end appends
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list[1].ID, kResizeLayer);
    EXPECT_EQ(list[3].ID, kNameLayer);
    // Take hands over ownership as a unique_ptr, which is then moved into Replace below.
    auto taken = list.Take(1);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->ID, kResizeLayer);
    EXPECT_EQ(list.Take(3), nullptr);
    auto old = list.Replace(0, std::move(taken));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->ID, kNameLayer);
    EXPECT_EQ(list[0].ID, kResizeLayer);
    EXPECT_EQ(list.Replace(7, std::make_unique<RenameLayer>()), nullptr);
    EXPECT_EQ(list.Count(), 3u);
}

// The constructor takes its own copies, so editing map afterwards leaves logo_map as it was, and
// logo_map_bak starts equal to logo_map.
TEST(LayerModel, ImageLayerKeepsItsOwnCopiesOfTheLogo) {
    Bitmap map = Gradient(3, 2), mask = Gradient(3, 2);
    ImageLayer layer(map, mask);
    map.at(0, 0) = Bgr{1, 2, 3};
    EXPECT_FALSE(SameBytes(layer.logo_map, map));
    EXPECT_TRUE(SameBytes(layer.logo_map, layer.logo_map_bak));
    EXPECT_TRUE(SameBytes(layer.logo_mask, mask));
}

// Text and image layers remember the last preview scale that was neither 1 nor 0, so that a later render at
// output size can convert preview-pixel lengths.
TEST(LayerModel, TextAndImageLayersKeepTheLastPreviewScale) {
    Bitmap pic(1, 1);
    TextLayer text({}, TMyTEXT_LAYER{});
    ImageLayer logo(pic, pic);
    ResizeLayer resize;
    // Each layer gets 0.5 first, then 1 and 0, which leave the stored scale at 0.5. ResizeLayer is
    // included to show the call exists on any Layer, but only the text and image scales are
    // checked.
    for (Layer* l : std::initializer_list<Layer*>{&text, &logo, &resize}) {
        l->RememberPreviewScale(0.5);
        l->RememberPreviewScale(1.0);
        l->RememberPreviewScale(0.0);
    }
    EXPECT_EQ(text.scale, 0.5);
    EXPECT_EQ(logo.scale, 0.5);
}

// A copy of the stack is a stack of its own: the pictures held only in memory (a built-in logo, an inverted
// one) come along, and changing the original afterwards leaves the copy as it was.
TEST(LayerModel, CloneCopiesEveryLayerWithItsPictures) {
    Bitmap logo = Gradient(6, 4), opacity = Gradient(6, 4);
    LayerList list;
    TMyTEXT_LAYER t;
    t.X = 0.25;
    list.Add(std::make_unique<TextLayer>(std::vector<std::string>{"a", "b"}, t));
    // Add returns a reference to the stored layer, so image refers to the object inside list, and
    // the inversion below changes that stored layer.
    auto& image = static_cast<ImageLayer&>(list.Add(std::make_unique<ImageLayer>(logo, opacity)));
    // "Invert" replaces only the unscaled logo that drawing reads.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            Bgr& c = image.logo_map_bak.at(x, y);
            c = Bgr{uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r)};
        }
    image.scale = 0.4;
    list.Add(std::make_unique<FrameLayer>(Gradient(3, 3), Gradient(3, 3), 2, 2));
    list.Add(std::make_unique<CropLayer>(1, 2, 3, 4, 5, 6, 7, 8));
    list.Add(std::make_unique<ResizeLayer>());
    // Hiding the last layer lets copy[5] show that Visible is cloned too.
    list.Add(std::make_unique<RenameLayer>()).Visible = false;

    LayerList copy = list.Clone();
    ASSERT_EQ(copy.Count(), list.Count());
    for (size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(copy[i].ID, list[i].ID);
        // Different addresses show that Clone made new layer objects instead of sharing the
        // originals.
        EXPECT_NE(&copy[i], &list[i]);
    }
    EXPECT_FALSE(copy[5].Visible);
    const auto& image_copy = static_cast<const ImageLayer&>(copy[1]);
    EXPECT_TRUE(SameBytes(image_copy.logo_map_bak, image.logo_map_bak));
    EXPECT_TRUE(SameBytes(image_copy.logo_mask_bak, image.logo_mask_bak));
    EXPECT_EQ(image_copy.scale, 0.4);
    EXPECT_TRUE(SameBytes(static_cast<const FrameLayer&>(copy[2]).frame_map, Gradient(3, 3)));

    // The original changes; the copy does not.
    const Bitmap inverted = Bitmap::CreateCopy(image.logo_map_bak);
    image.logo_map_bak = Gradient(2, 2);
    static_cast<TextLayer&>(list[0]).text_layer.X = 0.75;
    static_cast<CropLayer&>(list[3]).Crop_layer.trim_x_old = 99;
    EXPECT_TRUE(SameBytes(image_copy.logo_map_bak, inverted));
    EXPECT_EQ(static_cast<const TextLayer&>(copy[0]).text_layer.X, 0.25);
    EXPECT_EQ(static_cast<const TextLayer&>(copy[0]).text, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(static_cast<const CropLayer&>(copy[3]).Crop_layer.trim_x_old, 1);
}

// The layer is drawn with a default RenderContext and an empty scale, and Draw takes the image by
// value. Its returned image must match the snapshot byte for byte.
TEST(LayerModel, NameAndIdleCropLayersReturnTheImageUntouched) {
    RenderContext ctx;
    for (int kind : {kNameLayer, kCropLayer}) {
        Bitmap img = Gradient(9, 5);
        const Bitmap before = Bitmap::CreateCopy(img);
        std::unique_ptr<Layer> layer;
        if (kind == kNameLayer)
            layer = std::make_unique<RenameLayer>();
        else
            layer = std::make_unique<CropLayer>(1, 1, 4, 4, 10, 10, 50, 50);
        Bitmap out = layer->Draw(std::move(img), {}, ctx).image;
        EXPECT_TRUE(SameBytes(out, before)) << "kind " << kind;
    }
}

}  // namespace
}  // namespace lumetra::layers
