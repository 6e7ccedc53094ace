// Choices left to each photo: the quietest allowed anchor, and the light or dark colour that stands out more
// from what lies under the watermark.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/imaging/area_measure.h"
#include "core/layers/auto_choice.h"
#include "core/layers/image_layer.h"
#include "core/layers/text_layer.h"
#include "core/text/font_library.h"
#include "layer_fixtures.h"

namespace {

using namespace lumetra;
using namespace lumetra::layers;
using namespace lumetra::layers::test;

// Texture of every size (a fixed pseudo-random grey per 8 × 8 block), with a flat grey rectangle.
Bitmap Busy(int w, int h, int flat_x = 0, int flat_y = 0, int flat_w = 0, int flat_h = 0) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t(x / 8) * 2654435761u ^ uint32_t(y / 8) * 40503u;
            v ^= v >> 13;
            const auto g = uint8_t(v * 97 >> 3);
            const bool flat = x >= flat_x && x < flat_x + flat_w && y >= flat_y && y < flat_y + flat_h;
            b.at(x, y) = flat ? kGrey : Bgr{g, g, g};
        }
    }
    return b;
}

// Left half white, right half black.
Bitmap Halves(int w, int h) {
    Bitmap b = Solid(w, h, {0, 0, 0});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) b.at(x, y) = kWhiteC;
    return b;
}

AnchoredPlacement Auto(AnchorSet allowed) {
    AnchoredPlacement p{Anchor::kBottomRight, 3.0, 10.0};
    p.auto_anchors = allowed;
    return p;
}

text::FontLibrary& Fonts() {
    static text::FontLibrary lib;
    return lib;
}

TEST(AreaMeasure, FlatAreasHaveNoDetailAndTheirOwnLuminance) {
    const Bitmap white = Solid(300, 200, kWhiteC), black = Solid(300, 200, {0, 0, 0});
    EXPECT_EQ(MeasureArea(white, 10, 10, 100, 50).detail, 0.0);
    EXPECT_DOUBLE_EQ(MeasureArea(white, 10, 10, 100, 50).luminance, 1.0);
    EXPECT_DOUBLE_EQ(MeasureArea(black, 0, 0, 300, 200).luminance, 0.0);
    // Mid grey 128 is 0.216 in linear light, not 0.5: the threshold rests on that.
    EXPECT_NEAR(MeasureArea(Solid(300, 200, kGrey), 0, 0, 300, 200).luminance, 0.2158, 1e-4);
    // Clipped to the picture; nothing left measures as nothing.
    EXPECT_DOUBLE_EQ(MeasureArea(Halves(300, 200), 250, -50, 200, 400).luminance, 0.0);
    EXPECT_EQ(MeasureArea(white, 400, 10, 50, 50).luminance, 0.0);
    EXPECT_EQ(MeasureArea(white, 10, 10, 0, 50).luminance, 0.0);
    EXPECT_EQ(MeasureArea(Bitmap(), 0, 0, 10, 10).detail, 0.0);
}

TEST(AreaMeasure, EdgesAndTextureCountAsDetail) {
    const Bitmap halves = Halves(300, 200), busy = Busy(300, 200);
    EXPECT_GT(MeasureArea(halves, 100, 50, 100, 100).detail, 0.0);  // across the edge
    EXPECT_EQ(MeasureArea(halves, 0, 50, 140, 100).detail, 0.0);    // beside it
    EXPECT_GT(MeasureArea(busy, 0, 0, 100, 100).detail, MeasureArea(halves, 100, 50, 100, 100).detail);
    // The reduced copy keeps the cost flat: a 24-megapixel picture is read in cells of 1/256 of its shorter
    // side.
    EXPECT_EQ(MeasureCellSide(6000, 4000), 15);
    EXPECT_EQ(MeasureCellSide(100, 40), 1);
}

TEST(AutoAnchor, TakesTheFlatCornerOfABusyPhoto) {
    constexpr int W = 400, H = 300, box_w = 80, box_h = 40;
    struct Case {
        Anchor flat;
        int x, y;
    };
    for (const Case c : {Case{Anchor::kTopLeft, 0, 0}, Case{Anchor::kTopRight, W - 120, 0},
                         Case{Anchor::kBottomLeft, 0, H - 80}, Case{Anchor::kBottomRight, W - 120, H - 80}}) {
        const Bitmap photo = Busy(W, H, c.x, c.y, 120, 80);
        const AnchorChoice got = ChooseAnchor(photo, Auto(kCornerAnchors), box_w, box_h);
        EXPECT_EQ(got.anchor, c.flat) << AnchorName(c.flat);
        EXPECT_EQ(got.box, PlaceAnchored(c.flat, 9, W, H, box_w, box_h)) << AnchorName(c.flat);
        // Not allowed, the flat corner is not taken.
        const AnchorSet others = kCornerAnchors & ~AnchorBit(c.flat);
        EXPECT_NE(ChooseAnchor(photo, Auto(others), box_w, box_h).anchor, c.flat) << AnchorName(c.flat);
    }
    // The middle anchors take part when allowed: a flat band across the centre.
    const Bitmap centre = Busy(W, H, 100, 110, 200, 80);
    EXPECT_EQ(ChooseAnchor(centre, Auto(kAllAnchors), box_w, box_h).anchor, Anchor::kCentre);
    // Without automatic anchors the placement's own anchor stands, however busy it is there.
    AnchoredPlacement fixed{Anchor::kTop, 3.0, 10.0};
    EXPECT_EQ(ChooseAnchor(Busy(W, H, 0, 0, 120, 80), fixed, box_w, box_h).anchor, Anchor::kTop);
}

TEST(AutoAnchor, TiesGoByTheFixedOrder) {
    const Bitmap flat = Solid(400, 300, kGrey);
    struct Case {
        AnchorSet allowed;
        Anchor expected;
    };
    const Case cases[] = {
        {kCornerAnchors, Anchor::kBottomRight},
        {kAllAnchors, Anchor::kBottomRight},
        {AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kBottomLeft), Anchor::kBottomLeft},
        {AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kTopRight), Anchor::kTopRight},
        {AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kCentre), Anchor::kTopLeft},
        {AnchorBit(Anchor::kBottom) | AnchorBit(Anchor::kCentre) | AnchorBit(Anchor::kTop), Anchor::kTop},
        {AnchorBit(Anchor::kRight) | AnchorBit(Anchor::kLeft), Anchor::kLeft},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseAnchor(flat, Auto(c.allowed), 80, 40).anchor, c.expected) << c.allowed;
}

TEST(AutoColor, TheChosenVariantReachesThreeToOneWheneverEitherDoes) {
    const AutoColor pairs[] = {{0xFFFFFF, 0x202020}, {0x80FFFF, 0x800000}, {0xC0C0C0, 0x606060}, {0x202020, 0xFFFFFF}};
    for (const AutoColor& pair : pairs) {
        const double light = RelativeLuminance(ToFColor(pair.light)), dark = RelativeLuminance(ToFColor(pair.dark));
        for (int level = 0; level < 256; level += 3) {
            for (const Bgr bg : {Bgr{uint8_t(level), uint8_t(level), uint8_t(level)},
                                     Bgr{0, uint8_t(level), 255}, Bgr{uint8_t(255 - level), 0, uint8_t(level)}}) {
                const Bitmap photo = Solid(64, 64, bg);
                const double under = RelativeLuminance(bg);
                const Color chosen = ChooseColor(photo, pair, 8, 8, 40, 20);
                const double got = ContrastRatio(RelativeLuminance(ToFColor(chosen)), under);
                const double best = std::max(ContrastRatio(light, under), ContrastRatio(dark, under));
                EXPECT_NEAR(got, best, 1e-9) << std::hex << pair.light << "/" << pair.dark << " on " << level;
                if (best >= 3.0) {
                    EXPECT_GE(got, 3.0);
                }
            }
        }
    }
    // The documented threshold for white and black.
    EXPECT_NEAR(ColorThreshold({0xFFFFFF, 0x000000}), 0.1791, 1e-4);
}

TEST(AutoColor, TextIsDarkOnTheBrightSideAndLightOnTheDarkSide) {
    RenderContext ctx;
    ctx.fonts = &Fonts();
    TMyTEXT_LAYER t{};
    t.opacity = 255;
    t.FontColor = 0x0000FF;  // the fixed colour is not used
    const AutoColor colors{0xFFFFFF, 0x202020};
    struct Case {
        AnchorSet allowed;
        Anchor anchor;
        Color expected;
    };
    for (const Case c : {Case{kCornerAnchors, Anchor::kBottomRight, colors.light},
                         Case{AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kBottomLeft), Anchor::kBottomLeft, colors.dark},
                         Case{AnchorBit(Anchor::kTopRight), Anchor::kTopRight, colors.light},
                         Case{AnchorBit(Anchor::kLeft), Anchor::kLeft, colors.dark}}) {
        TextLayer layer({"HHHH"}, t);
        layer.Fontname = "Arial";
        layer.anchored = Auto(c.allowed);
        layer.anchored->auto_color = colors;
        const Bitmap photo = Halves(600, 400);
        const DrawResult drawn = layer.Draw(Bitmap::CreateCopy(photo), {1, 1}, ctx);
        ASSERT_TRUE(drawn.measured.chosen_anchor);
        EXPECT_EQ(*drawn.measured.chosen_anchor, int(c.anchor));
        // Every changed pixel lies between the background and the chosen colour: none of the other.
        const Bgr ink = ToFColor(c.expected);
        int changed = 0, full = 0;
        for (int y = 0; y < photo.Height; ++y) {
            for (int x = 0; x < photo.Width; ++x) {
                const Bgr was = photo.at(x, y), now = drawn.image.at(x, y);
                if (Same(was, now)) continue;
                ++changed;
                EXPECT_LE(std::abs(now.g - ink.g), std::abs(was.g - ink.g)) << x << "," << y;
                if (Near(now, ink, 1)) ++full;
            }
        }
        EXPECT_GT(changed, 100) << AnchorName(c.anchor);
        EXPECT_GT(full, 50) << AnchorName(c.anchor);
    }
}

TEST(AutoColor, TintsASingleColorLogo) {
    ImageLayer layer(Solid(40, 20, kRed), Solid(40, 20, kWhiteC));
    layer.image_layer.opacity = 255;
    layer.anchored = Auto(AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kTopRight));
    layer.anchored->auto_color = AutoColor{0xFFFFFF, 0x202020};
    const Bitmap photo = Halves(400, 300);
    const DrawResult drawn = layer.Draw(Bitmap::CreateCopy(photo), {1, 1}, {});
    EXPECT_EQ(drawn.measured.chosen_anchor, int(Anchor::kTopRight));  // a tie: top-right before top-left
    // The logo's longer side is 10 % of 300 pixels.
    const PlacedBox box = PlaceAnchored(Anchor::kTopRight, 9, 400, 300, 30, 15);
    EXPECT_TRUE(Same(drawn.image.at(box.x + 15, box.y + 7), Over({0, 0, 0}, kWhiteC)));
    EXPECT_EQ(BoundsOf(drawn.image, kRed).w, 0);

    layer.anchored->auto_anchors = AnchorBit(Anchor::kBottomLeft);
    const DrawResult left = layer.Draw(Bitmap::CreateCopy(photo), {1, 1}, {});
    const PlacedBox at = PlaceAnchored(Anchor::kBottomLeft, 9, 400, 300, 30, 15);
    EXPECT_TRUE(Same(left.image.at(at.x + 15, at.y + 7), Over(kWhiteC, ToFColor(0x202020))));
}

TEST(AutoAnchor, PreviewAndOutputChooseAlike) {
    // The same photo at output size and as a quarter-size preview: the measure reads shares of the photo, so
    // both pick the flat corner.
    const Bitmap photo = Busy(1600, 1200, 0, 0, 480, 320);
    Bitmap preview(400, 300);
    photo.SmoothResize(preview);
    ImageLayer layer(Solid(40, 20, kRed), Solid(40, 20, kWhiteC));
    layer.image_layer.opacity = 255;
    layer.anchored = Auto(kCornerAnchors);
    EXPECT_EQ(layer.Draw(Bitmap::CreateCopy(photo), {1, 1}, {}).measured.chosen_anchor, int(Anchor::kTopLeft));
    EXPECT_EQ(layer.Draw(std::move(preview), {0.25, 0.25}, {}).measured.chosen_anchor, int(Anchor::kTopLeft));
}

}  // namespace
