#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "core/layers/resize_layer.h"
#include "core/editor/resize_panel.h"
#include "layer_fixtures.h"

namespace lumetra::layers {
namespace {

using namespace test;
using namespace lumetra::editor;  // the crop and resize panels' arithmetic

ResizePanelState Percent(int width, int height) {
    ResizePanelState p;
    p.pixel_mode = false;
    p.width_percent = width;
    p.height_percent = height;
    return p;
}

// The layer resizing by `panel` as its own panel state (null: by its record alone).
Bitmap Resize(const ResizeLayer& layer, Bitmap image, const ResizePanelState* panel, double pws = 1.0) {
    ResizeLayer with = layer;
    if (panel) with.panel_state = *panel;
    return with.Draw(std::move(image), {pws, pws}, RenderContext{}).image;
}

TEST(ResizeLayer, PercentageAndPixelTargets) {
    ResizeLayer layer;
    const ResizePanelState percent = Percent(50, 50);
    // Relative to the working image: half the output, and half the preview in the editor.
    Bitmap out = Resize(layer, Gradient(400, 300), &percent);
    EXPECT_EQ(out.Width, 200);
    EXPECT_EQ(out.Height, 150);
    out = Resize(layer, Gradient(200, 150), &percent, 0.5);
    EXPECT_EQ(out.Width, 100);

    ResizePanelState pixels{.pic_width = 64, .pic_height = 48};
    for (auto [w, h] : {std::pair{400, 300}, std::pair{33, 90}}) {
        out = Resize(layer, Gradient(w, h), &pixels);
        EXPECT_EQ(out.Width, 64);
        EXPECT_EQ(out.Height, 48);
    }
    // A field without an integer, or 0, keeps that side.
    ResizePanelState partial{.pic_width = std::nullopt, .pic_height = 0};
    EXPECT_TRUE(SameBytes(Resize(layer, Gradient(40, 30), &partial), Gradient(40, 30)));
    ResizePanelState only_width{.pic_width = 20, .pic_height = std::nullopt};
    out = Resize(layer, Gradient(40, 30), &only_width);
    EXPECT_EQ(out.Width, 20);
    EXPECT_EQ(out.Height, 30);
}

// With "Constrain Proportion" each photo keeps its own proportions inside the layer's width × height; a photo
// of the editor's proportions still comes out at exactly that size.
TEST(ResizeLayer, ConstrainedProportionsFitEachPhotoInsideTheBox) {
    ResizeLayer layer;
    layer.Resize_layer = {.width = 400, .height = 300, .lock = true};
    struct Case {
        int W, H;
        ResizeSize want;
    };
    const Case cases[] = {
        {1600, 1200, {400, 300}},  // the editor's photo
        {800, 1200, {200, 300}},   // a portrait: not squashed to 400 × 300
        {3000, 1000, {400, 133}},  // a panorama: the width is the limit
        {4001, 3000, {400, 300}},  // proportions equal to the pixel
        {100, 75, {400, 300}},     // smaller photos grow to the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        const Bitmap out = Resize(layer, Gradient(c.W, c.H), nullptr);
        EXPECT_EQ((ResizeSize{out.Width, out.Height}), c.want);
    }
    // The editor's 4000 × 2999 photo and a width of 800 whose height the lock made 600.
    const ResizePanelState editor{.pic_width = 800, .pic_height = 600};
    EXPECT_EQ(ResizeTarget(editor, 4000, 2999, true), (ResizeSize{800, 600}));
    // Unlocked, or in percentages, the target is taken as it is.
    EXPECT_EQ(ResizeTarget(editor, 800, 1200, false), (ResizeSize{800, 600}));
    EXPECT_EQ(ResizeTarget(Percent(50, 25), 800, 1200, true), (ResizeSize{400, 300}));
}

TEST(ResizeLayer, FiltersAndTheirOnePixelLimit) {
    ResizePanelState to_one{.pic_width = 1, .pic_height = 10};
    for (int32_t smooth : {1, 2}) {
        ResizeLayer layer;
        layer.Resize_layer.smooth = smooth;
        EXPECT_TRUE(SameBytes(Resize(layer, Gradient(40, 30), &to_one), Gradient(40, 30))) << smooth;
    }
    ResizeLayer smooth;
    EXPECT_EQ(Resize(smooth, Gradient(40, 30), &to_one).Width, 1);

    // The three filters give different pictures from the same source.
    ResizePanelState half{.pic_width = 17, .pic_height = 13};
    Bitmap results[3];
    for (int32_t i = 0; i < 3; ++i) {
        ResizeLayer layer;
        layer.Resize_layer.smooth = i;
        results[i] = Resize(layer, Gradient(40, 30), &half);
        EXPECT_EQ(results[i].Width, 17);
    }
    EXPECT_FALSE(SameBytes(results[0], results[1]));
    EXPECT_FALSE(SameBytes(results[1], results[2]));
}

TEST(ResizeLayer, ItsOwnPanelStateThenTheRecord) {
    ResizeLayer layer;
    layer.Resize_layer.width = 30;
    layer.Resize_layer.height = 20;
    EXPECT_EQ(Resize(layer, Gradient(60, 40), nullptr).Width, 30);  // the record
    layer.panel_state = Percent(25, 25);
    EXPECT_EQ(Resize(layer, Gradient(60, 40), nullptr).Width, 15);  // the saved panel
    // A percentage-mode record without a saved panel keeps 100 %.
    ResizeLayer percent;
    percent.Resize_layer.width = -1;
    percent.Resize_layer.height = -1;
    EXPECT_TRUE(SameBytes(Resize(percent, Gradient(60, 40), nullptr), Gradient(60, 40)));
}

TEST(ResizePanel, CommonResolutionsCapsAndLock) {
    ResizePanelState p;
    const auto list = CommonResolutions();
    ASSERT_EQ(list.size(), 28u);
    EXPECT_EQ(list[0].name, "Custom");
    EXPECT_EQ(list.back().name, "Cineon Full, 3656 x 2664");
    // The panel shows the item its two fields match, so no two items may share a size, and each must be one
    // the fields accept.
    std::set<std::pair<int, int>> sizes;
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_TRUE(sizes.insert({list[i].width, list[i].height}).second) << list[i].name;
        EXPECT_LE(list[i].width, kMaxResizeWidth) << list[i].name;
        EXPECT_LE(list[i].height, kMaxResizeHeight) << list[i].name;
    }
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == "HDTV, 1280 x 720") ChooseCommonResolution(p, int(i));
    EXPECT_EQ(p.pic_width, 1280);
    EXPECT_EQ(p.pic_height, 720);
    ChooseCommonResolution(p, 0);  // "Custom" changes nothing
    EXPECT_EQ(p.pic_width, 1280);

    EditPicWidth(p, 900, true, 1.5);
    EXPECT_EQ(p.pic_height, 600);
    EditPicWidth(p, 9999, false, 1.5);
    EXPECT_EQ(p.pic_width, 8888);
    EditPicHeight(p, 7000, true, 2.0);
    EXPECT_EQ(p.pic_height, 6666);
    EXPECT_EQ(p.pic_width, 8888);  // 13332 stopped at the width's own cap

    EditWidthPercent(p, 50, true);
    EXPECT_EQ(p.height_percent, 50);
    EditWidthPercent(p, 1200, false);
    EXPECT_EQ(p.width_percent, 999);
    EXPECT_EQ(p.height_percent, 50);
}

TEST(ResizePanel, ReadOutsAndTheAddCheck) {
    EXPECT_EQ(AspectReadout(4000, 3000), "1.33 : 1");
    EXPECT_EQ(AspectReadout(4000, 0), "");
    EXPECT_EQ(ConstrainCaption(true, 1.5), "  Constrain Proportion  1:1.50");
    EXPECT_EQ(ConstrainCaption(false, 1.5), "  Constrain Proportion");
    EXPECT_DOUBLE_EQ(ResizeAspectOf(300, 200), 1.5);
    EXPECT_EQ(ResizeAspectOf(300, 0), 0);

    EXPECT_FALSE(ResizeRecordFromPanel(ResizePanelState{.pic_width = 640, .pic_height = 0}, true));
    EXPECT_FALSE(ResizeRecordFromPanel(Percent(100, 100), true));
    const auto px = ResizeRecordFromPanel(ResizePanelState{.pic_width = 640, .pic_height = 480, .filter = "Sawtooth"}, true);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->width, 640);
    EXPECT_EQ(px->smooth, 2);
    EXPECT_TRUE(px->lock);
    const auto pc = ResizeRecordFromPanel(Percent(100, 50), false);
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->width, -1);
    EXPECT_EQ(pc->height, -1);
    EXPECT_EQ(kResizeNoChangeMessage, "The size is unchanged. Enter a new size first.");
}

}  // namespace
}  // namespace lumetra::layers
