#include <gtest/gtest.h>

#include <map>

#include "core/base/error.h"
#include "core/layers/image_layer.h"
#include "layer_fixtures.h"

namespace lumetra::layers {
namespace {

using namespace test;

// An opaque logo of one colour on an image of another, centred at (X, Y).
struct Scene {
    Bitmap image;
    ImageLayer layer;
    RenderContext ctx;
    Scene(int W, int H, Bitmap logo, double X = 0.5, double Y = 0.5)
        : image(Solid(W, H, kGrey)), layer(logo, Solid(logo.Width, logo.Height, kWhiteC)) {
        layer.image_layer.width_scale = 100;
        layer.image_layer.height_scale = 100;
        layer.image_layer.opacity = 255;
        layer.image_layer.X = X;
        layer.image_layer.Y = Y;
    }
    // Draws as the renderer does: the layer remembers the preview scale and keeps what it measured.
    DrawResult DrawMeasured(double pws = 1.0, bool batch = false) {
        layer.RememberPreviewScale(pws);
        ctx.BatchRunning = batch;
        DrawResult drawn = layer.Draw(Bitmap::CreateCopy(image), {pws, pws}, ctx);
        layer.KeepMeasurements(drawn.measured);
        return drawn;
    }
    Bitmap Draw(double pws = 1.0, bool batch = false) { return DrawMeasured(pws, batch).image; }
};

TEST(ColorKey, FiveGreyStepsAroundTheTolerance) {
    // Key grey 100, tolerance 10: {offset in every channel or only in red, expected grey}.
    struct Case {
        int offset;
        bool all_channels;
        uint8_t grey;
    };
    const Case cases[] = {{0, true, 0},    {10, true, 0},   {-10, true, 0},  {11, true, 20},  {12, true, 40},
                          {13, true, 40},  {15, true, 60},  {17, true, 80},  {19, true, 100}, {20, true, 255},
                          {-20, true, 255}, {11, false, 20}, {20, false, 255}, {155, true, 255}};
    Bitmap mask(std::size(cases), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint8_t v = uint8_t(100 + cases[i].offset);
        mask.at(int(i), 0) = cases[i].all_channels ? Bgr{v, v, v} : Bgr{100, 100, v};
    }
    KeyColorToMask(mask, RGBColor(100, 100, 100), 10);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Same(mask.at(int(i), 0), Bgr{cases[i].grey, cases[i].grey, cases[i].grey}));
    }
}

TEST(ImageLayer, SizeIsInPreviewPixelsAndGrowsByTheRememberedScaleAtOutput) {
    Scene s(400, 200, Solid(20, 10, kRed));
    // Preview at scale 0.5: the logo shows at its own size.
    Bitmap preview = s.Draw(0.5);
    Box b = BoundsOf(preview, kRedOnGrey);
    EXPECT_EQ(b.w, 20);
    EXPECT_EQ(b.h, 10);
    EXPECT_EQ(b.x, 190);
    EXPECT_EQ(s.layer.image_layer.add_ImageWidth, 10);  // written in output pixels
    // The batch run composes at 1.0 and the layer still remembers 0.5: twice its own size.
    s.image = Solid(400, 200, kGrey);
    Bitmap output = s.Draw(1.0, true);
    b = BoundsOf(output, kRedOnGrey);
    EXPECT_EQ(b.w, 40);
    EXPECT_EQ(b.h, 20);
    EXPECT_EQ(b.x, 180);
    EXPECT_EQ(b.y, 90);
    EXPECT_DOUBLE_EQ(s.layer.scale, 0.5);
}

TEST(ImageLayer, AutoSizeIsAShareOfThePhotoWidth) {
    Scene s(400, 200, Solid(20, 10, kRed));
    s.layer.image_layer.autosize = true;
    s.layer.image_layer.Image_ratio_x = 0.25;
    s.layer.image_layer.Image_ratio_y = 0.5;
    const Box b = BoundsOf(s.Draw(), kRedOnGrey);
    EXPECT_EQ(b.w, 100);
    EXPECT_EQ(b.h, 50);
}

TEST(ImageLayer, HalfOutsideLogoShrinksToEndAtTheBorder) {
    // Centre at x = 380 on a 400-pixel image: a 200-pixel logo is fitted to the 120 pixels left of its corner.
    Scene s(400, 300, Solid(200, 100, kRed), 0.95, 0.5);
    Box b = BoundsOf(s.Draw(), kRedOnGrey);
    EXPECT_EQ(b.x + b.w, 400);
    EXPECT_EQ(b.w, 120);
    EXPECT_EQ(b.h, 60);
    // Entirely beyond the edge: never below 20 pixels wide.
    Scene far(400, 300, Solid(200, 100, kRed), 1.5, 0.5);
    b = BoundsOf(far.Draw(), kRedOnGrey);
    EXPECT_EQ(b.w, 20);
    EXPECT_EQ(b.h, 10);
    EXPECT_EQ(b.x + b.w, 400);
}

TEST(ImageLayer, AlphaOrColorKeyDecidesWhereTheLogoShows) {
    // Red logo whose left half is transparent; its right half is keyed out by colour where it is red.
    Bitmap image = Solid(40, 20, kGrey);
    ImageLayer layer(Bitmap(1, 1), Bitmap(1, 1));
    layer.SetLogo(Picture(10, 10, kRed, [](int x, int) { return uint8_t(x < 5 ? 0 : 255); }));
    layer.image_layer = {.width_scale = 100, .height_scale = 100, .opacity = 255, .X = 0.5, .Y = 0.5};
    RenderContext ctx;
    Bitmap out = layer.Draw(std::move(image), {}, ctx).image;
    EXPECT_TRUE(Same(out.at(16, 10), kGrey));  // alpha 0
    EXPECT_TRUE(Same(out.at(22, 10), kRedOnGrey));
    // The colour key ignores the alpha: the flattened left half is white and stays, the red half vanishes.
    layer.image_layer.isColor = true;
    layer.image_layer.ColorValue = RGBColor(255, 0, 0);
    layer.image_layer.ColorSub = 10;
    out = layer.Draw(Solid(40, 20, kGrey), {}, ctx).image;
    EXPECT_TRUE(Same(out.at(16, 10), Over(kGrey, kWhiteC)));
    EXPECT_TRUE(Same(out.at(22, 10), kGrey));
    // The copies as loaded are untouched by the key.
    EXPECT_TRUE(Same(layer.logo_mask_bak.at(2, 2), Bgr{0, 0, 0}));
}

TEST(ImageLayer, TiledLogoCoversTheWholeImageEvenTurned) {
    for (int rotate : {0, 30}) {
        Scene s(120, 80, Solid(7, 5, kRed));
        s.layer.image_layer.isTile = true;
        s.layer.image_layer.rotate = rotate;
        const Bitmap out = s.Draw();
        EXPECT_EQ(CountOf(out, kRedOnGrey), 120 * 80) << rotate;
    }
    // With spacing the strips between copies stay transparent.
    Scene spaced(120, 80, Solid(7, 5, kRed));
    spaced.layer.image_layer.isTile = true;
    spaced.layer.image_layer.tile_space = 3;
    const Bitmap out = spaced.Draw();
    EXPECT_GT(CountOf(out, kGrey), 0);
    EXPECT_GT(CountOf(out, kRedOnGrey), 0);
}

TEST(ImageLayer, FullTurnDrawsLikeNoTurn) {
    Scene a(90, 60, Gradient(30, 20), 0.4, 0.6), b(90, 60, Gradient(30, 20), 0.4, 0.6);
    b.layer.image_layer.rotate = 360;
    EXPECT_TRUE(SameBytes(a.Draw(), b.Draw()));
    // A real turn moves pixels.
    Scene c(90, 60, Gradient(30, 20), 0.4, 0.6);
    c.layer.image_layer.rotate = 90;
    EXPECT_FALSE(SameBytes(a.Draw(), c.Draw()));
}

TEST(ImageLayer, ShadowLiesUnderTheLogoOffsetAndFadesWithOpacity) {
    Scene s(100, 100, Solid(20, 20, kRed));
    s.layer.image_layer.isshadow = true;
    s.layer.image_layer.shadowColor = RGBColor(0, 0, 255);
    s.layer.image_layer.shadowDis = 10;
    Bitmap out = s.Draw();
    EXPECT_GT(out.at(50, 50).r, 250);  // the logo on top of its shadow
    const Bgr shade = out.at(65, 65);     // beyond the logo, inside the offset shadow
    EXPECT_GT(shade.b, kGrey.b);
    EXPECT_LT(shade.r, kGrey.r);
    EXPECT_TRUE(Same(out.at(35, 35), kGrey));  // the side the shadow moved away from
    // An opacity below 50 leaves no visible shadow.
    Scene faint(100, 100, Solid(20, 20, kRed));
    faint.layer.image_layer.isshadow = true;
    faint.layer.image_layer.shadowColor = RGBColor(0, 0, 255);
    faint.layer.image_layer.shadowDis = 10;
    faint.layer.image_layer.opacity = 40;
    out = faint.Draw();
    EXPECT_TRUE(Same(out.at(65, 65), kGrey));
}

TEST(ImageLayer, TurnedShadowIsSampledByNearestNeighbourAndThePictureBilinearly) {
    // A red/green checkerboard logo with a hard-edged, unblurred blue shadow, turned by 30°. Bilinear sampling
    // of the picture mixes the checks into new colours; nearest-neighbour sampling of the shadow keeps its
    // mask at exactly 0 or 255, so every shadow pixel has the same colour.
    Bitmap checks(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) checks.at(x, y) = (x + y) % 2 ? kRed : kGreen;
    Scene s(140, 140, std::move(checks), 0.4, 0.4);
    s.layer.image_layer.rotate = 30;
    s.layer.image_layer.isshadow = true;
    s.layer.image_layer.shadowColor = RGBColor(0, 0, 255);
    s.layer.image_layer.shadowDis = 40;
    const Bitmap out = s.Draw();
    std::map<int, int> shadow_colors, picture_colors;
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x) {
            const Bgr c = out.at(x, y);
            if (Same(c, kGrey)) continue;
            const int key = c.b << 16 | c.g << 8 | c.r;
            ++(c.b > kGrey.b ? shadow_colors : picture_colors)[key];
        }
    ASSERT_EQ(shadow_colors.size(), 1u);
    EXPECT_EQ(shadow_colors.begin()->first, 229 << 16 | 25 << 8 | 25);  // grey under blue at a = 255 − 50
    EXPECT_GT(picture_colors.size(), 10u);
}

// A tiled, turned logo casts its shadow (d, d) away at every angle, as a single logo does. Every bare shadow
// pixel then has logo d pixels up and to the left of it in the drawing without a shadow.
TEST(ImageLayer, TiledTurnedShadowSitsTheDistanceAwayAtEveryAngle) {
    constexpr int d = 8;
    const Bgr shadow_color{229, 25, 25};  // blue over grey at a = 255 − 50
    for (int angle : {90, 180, 270, 30}) {
        SCOPED_TRACE(angle);
        auto scene = [&](bool shadow) {
            Scene s(160, 120, Solid(12, 12, kRed));
            auto& r = s.layer.image_layer;
            r.rotate = angle;
            r.isTile = true;
            r.tile_space = 40;
            r.isshadow = shadow;
            r.shadowColor = RGBColor(0, 0, 255);
            r.shadowDis = d;
            s.ctx.PointerDown = true;  // picture and shadow both sampled by nearest neighbour
            return s.Draw();
        };
        const Bitmap bare = scene(false), shadowed = scene(true);
        int shadow_pixels = 0;
        for (int y = d; y < 120; ++y)
            for (int x = d; x < 160; ++x) {
                if (!Same(shadowed.at(x, y), shadow_color)) continue;
                ++shadow_pixels;
                ASSERT_FALSE(Same(bare.at(x - d, y - d), kGrey)) << x << "," << y;
            }
        EXPECT_GT(shadow_pixels, 200);
    }
}

// The panel's position presets need the box before drawing; the draw reports the box as drawn and the
// logo's size for the record.
TEST(ImageLayer, BoxIsMeasuredBeforeDrawingAndReportedAfter) {
    Scene s(200, 100, Solid(20, 10, kRed));
    EXPECT_EQ(s.layer.MeasureBox(200, 100, {0.5, 0.5}), (BoxSize{10, 5}));  // logo × percentages × scale
    const DrawResult drawn = s.DrawMeasured(0.5);
    ASSERT_TRUE(drawn.measured.panel_box);
    EXPECT_EQ(*drawn.measured.panel_box, (BoxSize{10, 5}));
    EXPECT_EQ(*drawn.measured.drawn_size, (BoxSize{10, 5}));
    s.layer.KeepMeasurements(drawn.measured);
    EXPECT_EQ(s.layer.image_layer.add_ImageWidth, 10);
    // With auto-size the box is a share of the image's width.
    s.layer.image_layer.autosize = true;
    s.layer.image_layer.Image_ratio_x = 0.25;
    s.layer.image_layer.Image_ratio_y = 0.5;
    EXPECT_EQ(s.layer.MeasureBox(200, 100, {0.5, 0.5}), (BoxSize{50, 25}));
}

TEST(ImageLayer, LoadingReadsThroughTheReaderAndKeepsPicturesOnFailure) {
    ImageLayer layer(Solid(3, 3, kBlue), Solid(3, 3, kWhiteC));
    TableReader reader;
    reader.pictures["logo.png"] = Picture(2, 1, kRed, [](int x, int) { return uint8_t(x == 0 ? 0 : 128); });
    reader.broken["bad.png"] = true;

    layer.Path = "missing.png";
    EXPECT_FALSE(layer.LoadLogo(reader));
    layer.Path = "bad.png";
    EXPECT_THROW(layer.LoadLogo(reader), Error);
    EXPECT_EQ(layer.logo_map.Width, 3);
    EXPECT_TRUE(Same(layer.logo_map_bak.at(0, 0), kBlue));

    layer.Path = "logo.png";
    ASSERT_TRUE(layer.LoadLogo(reader));
    ASSERT_EQ(layer.logo_map.Width, 2);
    EXPECT_TRUE(Same(layer.logo_map.at(0, 0), kWhiteC));  // fully transparent: white
    EXPECT_TRUE(Same(layer.logo_map.at(1, 0), (Bgr{127, 127, 255})));  // half over white
    EXPECT_TRUE(Same(layer.logo_mask.at(1, 0), (Bgr{128, 128, 128})));
    EXPECT_TRUE(SameBytes(layer.logo_mask, layer.logo_mask_bak));
}

}  // namespace
}  // namespace lumetra::layers
