// Designs that look the same on photos of every shape: proportional resize modes with never-enlarge, and
// text, logos and frames placed and sized by shares of each photo's shorter side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/imaging/rounding.h"
#include "core/layers/anchored_placement.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"
#include "core/editor/resize_panel.h"
#include "core/layers/text_layer.h"
#include "core/text/font_library.h"
#include "layer_fixtures.h"

namespace lumetra::layers {
namespace {

using namespace test;
using namespace lumetra::editor;  // the crop and resize panels' arithmetic

struct Shape {
    const char* name;
    int w, h;
};
// Landscape, portrait, square, panorama and one smaller than every target below.
constexpr Shape kPhotos[] = {
    {"landscape", 4000, 3000}, {"portrait", 3000, 4000}, {"square", 2000, 2000},
    {"panorama", 1600, 686},   {"small", 640, 480},
};

ResizePanelState Mode(ResizeMode mode, int side, bool never_enlarge = true) {
    ResizePanelState p;
    p.mode = mode;
    p.side = side;
    p.never_enlarge = never_enlarge;
    return p;
}
ResizePanelState Fit(int w, int h, bool never_enlarge = true) {
    ResizePanelState p = Mode(ResizeMode::kFitInside, 0, never_enlarge);
    p.fit_width = w;
    p.fit_height = h;
    return p;
}

TEST(ProportionalResize, EveryModeOnEveryShape) {
    const struct {
        const char* mode;
        ResizePanelState panel;
        ResizeSize want[5];  // in the order of kPhotos
    } cases[] = {
        {"long side 1600", Mode(ResizeMode::kLongSide, 1600),
         {{1600, 1200}, {1200, 1600}, {1600, 1600}, {1600, 686}, {640, 480}}},
        {"short side 1000", Mode(ResizeMode::kShortSide, 1000),
         {{1333, 1000}, {1000, 1333}, {1000, 1000}, {1600, 686}, {640, 480}}},
        {"fit 1600 x 1200", Fit(1600, 1200),
         {{1600, 1200}, {900, 1200}, {1200, 1200}, {1600, 686}, {640, 480}}},
        {"width 800", Mode(ResizeMode::kWidth, 800),
         {{800, 600}, {800, 1067}, {800, 800}, {800, 343}, {640, 480}}},
        {"height 600", Mode(ResizeMode::kHeight, 600),
         {{800, 600}, {450, 600}, {600, 600}, {1399, 600}, {640, 480}}},
        // Enlarging allowed: the small photo grows like the others.
        {"long side 1600, enlarging", Mode(ResizeMode::kLongSide, 1600, false),
         {{1600, 1200}, {1200, 1600}, {1600, 1600}, {1600, 686}, {1600, 1200}}},
        {"fit 1000 x 1000, enlarging", Fit(1000, 1000, false),
         {{1000, 750}, {750, 1000}, {1000, 1000}, {1000, 429}, {1000, 750}}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < std::size(kPhotos); ++i) {
            const Shape& s = kPhotos[i];
            EXPECT_EQ(ResizeTarget(c.panel, s.w, s.h), c.want[i]) << c.mode << " on " << s.name;
        }
    }
}

TEST(ProportionalResize, NeverEnlargeWithThePanelsOwnFieldsAndNothingToReach) {
    ResizePanelState squash{.pic_width = 1600, .pic_height = 1600};
    squash.never_enlarge = true;
    // Without the lock each side only shrinks; with it (or in percent) a photo that would grow stays.
    EXPECT_EQ(ResizeTarget(squash, 4000, 1000), (ResizeSize{1600, 1000}));
    EXPECT_EQ(ResizeTarget(squash, 1000, 800, true), (ResizeSize{1000, 800}));
    ResizePanelState percent{.pixel_mode = false, .width_percent = 150, .height_percent = 150};
    percent.never_enlarge = true;
    EXPECT_EQ(ResizeTarget(percent, 400, 300), (ResizeSize{400, 300}));
    // Without the check the old behaviour holds: the squash and the enlargement happen.
    EXPECT_EQ(ResizeTarget({.pic_width = 1600, .pic_height = 1600}, 640, 480), (ResizeSize{1600, 1600}));
    // A mode with no target keeps the photo.
    EXPECT_EQ(ResizeTarget(Mode(ResizeMode::kLongSide, 0), 640, 480), (ResizeSize{640, 480}));
    EXPECT_EQ(ResizeTarget(Fit(0, 500), 640, 480), (ResizeSize{640, 480}));
}

TEST(ProportionalResize, ThePreviewFollowsTheFullSizeTarget) {
    // A 4000 × 3000 photo previewed at 0.2 (800 × 600): long side 1600 is 320 × 240 on the preview, and a
    // photo smaller than the target is not enlarged on the preview either.
    const ResizePanelState long_side = Mode(ResizeMode::kLongSide, 1600);
    EXPECT_EQ(ResizeTargetAtScale(long_side, 800, 600, false, {0.2, 0.2}), (ResizeSize{320, 240}));
    EXPECT_EQ(ResizeTargetAtScale(long_side, 640, 480, false, {0.8, 0.8}), (ResizeSize{640, 480}));
    // The panel's own percentages act on the preview as they are.
    ResizePanelState half{.pixel_mode = false, .width_percent = 50, .height_percent = 50};
    EXPECT_EQ(ResizeTargetAtScale(half, 800, 600, false, {0.2, 0.2}), (ResizeSize{400, 300}));

    ResizeLayer layer;
    layer.panel_state = long_side;
    const Bitmap out = layer.Draw(Gradient(800, 600), {0.2, 0.2}, {}).image;
    EXPECT_EQ(out.Width, 320);
    EXPECT_EQ(out.Height, 240);
}

TEST(ProportionalResize, RecordsForReadersThatKnowOnlyABox) {
    auto rec = ResizeRecordFromPanel(Mode(ResizeMode::kLongSide, 1600), false);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->width, 1600);
    EXPECT_EQ(rec->height, 1600);
    EXPECT_TRUE(rec->lock) << "a locked 1600 x 1600 box is the long side 1600";
    EXPECT_FALSE(ResizeRecordFromPanel(Mode(ResizeMode::kShortSide, 0), true)) << "nothing to resize to";
    EXPECT_FALSE(ResizeRecordFromPanel(Fit(1600, 0), true));
}

TEST(AnchoredPlacement, NineAnchorsKeepTheirMarginsAndBoxesShrinkToFit) {
    // A 100 × 40 box, margin 10, on 1000 × 500.
    const struct {
        Anchor anchor;
        int x, y;
    } cases[] = {
        {Anchor::kTopLeft, 10, 10},     {Anchor::kTop, 450, 10},     {Anchor::kTopRight, 890, 10},
        {Anchor::kLeft, 10, 230},       {Anchor::kCentre, 450, 230}, {Anchor::kRight, 890, 230},
        {Anchor::kBottomLeft, 10, 450}, {Anchor::kBottom, 450, 450}, {Anchor::kBottomRight, 890, 450},
    };
    for (const auto& c : cases) {
        const PlacedBox box = PlaceAnchored(c.anchor, 10, 1000, 500, 100, 40);
        EXPECT_EQ(box, (PlacedBox{c.x, c.y, 100, 40, false})) << AnchorName(c.anchor);
        EXPECT_EQ(AnchorFromName(AnchorName(c.anchor)), c.anchor);
    }
    // Wider than the room between the margins: shrunk with its proportions to 180 × 18.
    EXPECT_EQ(PlaceAnchored(Anchor::kBottomRight, 10, 200, 300, 1000, 100), (PlacedBox{10, 272, 180, 18, true}));
    EXPECT_FALSE(AnchorFromName("middle"));
    EXPECT_EQ(AnchorFromName("center"), Anchor::kCentre);
}

text::FontLibrary& Fonts() {
    static text::FontLibrary lib;
    return lib;
}

// Photos of four shapes for the watermark tests: landscape 4:3, portrait, a panorama and a small one.
constexpr Shape kCanvases[] = {{"landscape", 800, 600}, {"portrait", 600, 800}, {"panorama", 1600, 686}, {"small", 320, 240}};

Box InkOf(const Bitmap& image) {
    const auto ink = InkBounds(image);
    return ink ? Box{ink->x, ink->y, ink->width, ink->height} : Box{};
}

TEST(AnchoredText, MarginsAndLineHeightFollowTheShorterSide) {
    TMyTEXT_LAYER t{};
    t.opacity = 255;
    t.FontColor = 0xFFFFFF;
    t.FontHeight = 56;  // the record's own sizes are not used
    t.line_number = 30;
    RenderContext ctx;
    ctx.fonts = &Fonts();
    for (const Anchor anchor : {Anchor::kBottomRight, Anchor::kTopLeft, Anchor::kTop}) {
        for (const Shape& s : kCanvases) {
            TextLayer layer({"HHHH"}, t);
            layer.Fontname = "Arial";
            layer.anchored = AnchoredPlacement{anchor, 3.0, 8.0};
            const Bitmap out = layer.Draw(Solid(s.w, s.h, {0, 0, 0}), {1, 1}, ctx).image;
            const Box ink = InkOf(out);
            const int shorter = std::min(s.w, s.h);
            const int margin = RoundSat(0.03 * shorter);
            const std::string where = std::string(AnchorName(anchor)) + " on " + s.name;
            ASSERT_GT(ink.w, 0) << where;
            if (anchor == Anchor::kBottomRight) {
                EXPECT_NEAR(s.w - (ink.x + ink.w), margin, 1) << where;
                EXPECT_NEAR(s.h - (ink.y + ink.h), margin, 1) << where;
            } else if (anchor == Anchor::kTopLeft) {
                EXPECT_NEAR(ink.x, margin, 1) << where;
                EXPECT_NEAR(ink.y, margin, 1) << where;
            } else {
                EXPECT_NEAR(ink.y, margin, 1) << where;
                EXPECT_NEAR(ink.x + ink.w / 2.0, s.w / 2.0, 1) << where;
            }
            // The line height is 8 % of the shorter side: capitals drawn in a font of that cell height have the
            // ink's height on every shape.
            const int line = RoundSat(0.08 * shorter);
            Bitmap probe(line * 8, line * 2);
            Fonts().MakeFont({"Arial", 0, line})->DrawText(probe, 2, 2, "HHHH", kWhiteC, nullptr);
            EXPECT_NEAR(ink.h, InkOf(probe).h, 1) << where;
        }
    }
}

TEST(AnchoredLogo, LongerSideAndMarginsAreSharesOfTheShorterSide) {
    TableReader reader;
    ImageLayer layer(Solid(200, 100, kRed), Solid(200, 100, kWhiteC));
    layer.image_layer.opacity = 255;
    layer.image_layer.width_scale = layer.image_layer.height_scale = 100;
    layer.anchored = AnchoredPlacement{Anchor::kBottomRight, 3.0, 20.0};
    for (const Shape& s : kCanvases) {
        const Bitmap out = layer.Draw(Solid(s.w, s.h, kGrey), {1, 1}, {}).image;
        const Box box = BoundsOf(out, kRedOnGrey);
        const int shorter = std::min(s.w, s.h);
        EXPECT_NEAR(box.w, 0.20 * shorter, 1) << s.name;
        EXPECT_NEAR(box.h, 0.10 * shorter, 1) << s.name;
        EXPECT_NEAR(s.w - (box.x + box.w), 0.03 * shorter, 1) << s.name;
        EXPECT_NEAR(s.h - (box.y + box.h), 0.03 * shorter, 1) << s.name;
    }
    // Preview and output agree: on a preview at 0.25 the logo is a quarter of its output size.
    const Bitmap preview = layer.Draw(Solid(200, 150, kGrey), {0.25, 0.25}, {}).image;
    EXPECT_NEAR(BoundsOf(preview, kRedOnGrey).w, 30, 1);
}

TEST(RelativeFrame, BorderAndLineWidthsAreSharesOfTheShorterSide) {
    FrameLayer layer(Bitmap(), Bitmap(), 0, 0);
    layer.Frame_layer.Outline = true;
    layer.Frame_layer.Outline_width = 8;
    layer.Frame_layer.Outline_Color1 = layer.Frame_layer.Outline_Color2 = layer.Frame_layer.Outline_Color3 = 0x0000FF;
    layer.relative_size_percent = 2.0;
    for (const Shape& s : kCanvases) {
        const Bitmap out = layer.Draw(Solid(s.w, s.h, kGrey), {1, 1}, {}).image;
        int band = 0;
        while (band < s.w && Same(out.at(band, s.h / 2), kRed)) ++band;
        EXPECT_EQ(band, RoundSat(0.02 * std::min(s.w, s.h))) << s.name;
    }
    // On a preview the record's pixel lengths are of the full-size photo.
    const TMyFrame_LAYER rec = RelativeFrameRecord(layer.Frame_layer, 2.0, 400, 300, {0.1, 0.1});
    EXPECT_EQ(rec.Outline_width, 60);
    EXPECT_EQ(rec.Texture_line_Size, 60);
    EXPECT_EQ(rec.Texture_Line_Width, 60);
}

}  // namespace
}  // namespace lumetra::layers
