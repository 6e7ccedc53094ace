#include <gtest/gtest.h>

#include <fstream>

#include "core/base/error.h"
#include "core/layers/frame_layer.h"
#include "core/layers/picture_cache.h"
#include "layer_fixtures.h"

namespace lumetra::layers {
namespace {

using namespace test;

struct FrameScene {
    Bitmap image;
    FrameLayer layer;
    TableReader reader;
    RenderContext ctx;
    explicit FrameScene(Bitmap img)
        : image(std::move(img)), layer(Bitmap(), Bitmap(), 0, 0) {
        ctx.pictures = &reader;
    }
    // Draws as the renderer does: what the draw measured goes into the record.
    Bitmap Draw(double pws = 1.0) {
        DrawResult drawn = layer.Draw(Bitmap::CreateCopy(image), {pws, pws}, ctx);
        layer.KeepMeasurements(drawn.measured);
        return std::move(drawn.image);
    }
    void Texture(int type, int size) {
        reader.pictures["tex.png"] = OpaquePicture(8, 8, kGreen);
        layer.Texture_Path = "tex.png";
        layer.Frame_layer.Texture = true;
        layer.Frame_layer.Texture_line_Type = type;
        layer.Frame_layer.Texture_line_Size = size;
        layer.Frame_layer.Texture_Opacity = 255;
    }
};

const Bgr kGreenOnGrey = Over(kGrey, kGreen);

TEST(FrameTexture, RectangleBorderWithSoftenedInsideEdge) {
    FrameScene s(Solid(400, 300, kGrey));
    s.Texture(0, 30);
    const Bitmap out = s.Draw();
    for (int y = 2; y < 298; ++y) {
        // The blur runs in place, so a one-level deficit creeps from the edge into the border.
        EXPECT_TRUE(Near(out.at(10, y), kGreenOnGrey, 1)) << y;
        EXPECT_TRUE(Same(out.at(200, y < 40 || y >= 260 ? 150 : y), kGrey)) << y;
    }
    for (int y = 40; y < 260; ++y)
        for (int x = 40; x < 360; ++x) ASSERT_TRUE(Same(out.at(x, y), kGrey)) << x << "," << y;
    // One blur pass: the edge between them is neither texture nor photo.
    const Bgr edge = out.at(30, 150);
    EXPECT_FALSE(Same(edge, kGrey));
    EXPECT_FALSE(Same(edge, kGreenOnGrey));
}

TEST(FrameTexture, InnerLineRunsJustOutsideTheShapeAndKeepsTheEdgeHard) {
    FrameScene s(Solid(400, 300, kGrey));
    s.Texture(0, 30);
    s.layer.Frame_layer.Texture_line = true;
    s.layer.Frame_layer.Texture_Line_Width = 2;
    s.layer.Frame_layer.Texture_line_color = RGBColor(255, 0, 0);
    const Bitmap out = s.Draw();
    EXPECT_TRUE(Same(out.at(27, 150), kGreenOnGrey));
    EXPECT_TRUE(Same(out.at(28, 150), kRedOnGrey));
    EXPECT_TRUE(Same(out.at(29, 150), kRedOnGrey));
    EXPECT_TRUE(Same(out.at(30, 150), kGrey));  // not softened
    EXPECT_TRUE(Same(out.at(370, 150), kRedOnGrey));
    EXPECT_TRUE(Same(out.at(369, 150), kGrey));
    EXPECT_TRUE(Same(out.at(200, 29), kRedOnGrey));
    EXPECT_TRUE(Same(out.at(200, 270), kRedOnGrey));
}

TEST(FrameTexture, EllipseAndDiamondShapesAndPreviewScale) {
    FrameScene e(Solid(200, 100, kGrey));
    e.Texture(1, 10);
    Bitmap out = e.Draw();
    EXPECT_TRUE(Same(out.at(2, 2), kGreenOnGrey));     // corner: outside the ellipse
    EXPECT_TRUE(Same(out.at(100, 50), kGrey));         // centre
    EXPECT_TRUE(Same(out.at(100, 4), kGreenOnGrey));   // above the ellipse's top at 10

    FrameScene d(Solid(200, 100, kGrey));
    d.Texture(2, 10);
    out = d.Draw();
    const std::array<IntPoint, 5> expected{{{100, 10}, {190, 50}, {100, 90}, {10, 50}, {100, 10}}};
    EXPECT_EQ(d.layer.Frame_layer.texture_point, expected);
    EXPECT_TRUE(Same(out.at(100, 50), kGrey));
    EXPECT_TRUE(Same(out.at(30, 15), kGreenOnGrey));  // a corner region outside the diamond

    // At preview scale 0.5 the inset and the texture picture both halve.
    FrameScene p(Solid(200, 100, kGrey));
    p.Texture(0, 40);
    out = p.Draw(0.5);
    EXPECT_TRUE(Near(out.at(10, 50), kGreenOnGrey, 1));
    EXPECT_TRUE(Same(out.at(30, 50), kGrey));
}

TEST(FrameTexture, MissingFileLeavesTheTexturePartOut) {
    FrameScene s(Gradient(50, 40));
    s.Texture(0, 5);
    s.layer.Texture_Path = "gone.png";
    const Bitmap out = s.Draw();
    EXPECT_TRUE(SameBytes(out, Gradient(50, 40)));
}

TEST(FramePattern, OffsetLeavesAStripOfTheFillColor) {
    FrameScene s(Gradient(100, 50));
    s.layer.Frame_layer.Frame = true;
    s.layer.Frame_layer.X = 20;
    s.layer.Frame_layer.Frame_Color = RGBColor(0, 0, 255);
    const Bitmap out = s.Draw();
    ASSERT_EQ(out.Width, 100);
    const Bitmap src = Gradient(100, 50);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 20; ++x) ASSERT_TRUE(Same(out.at(x, y), kBlue));
        for (int x = 20; x < 100; ++x) ASSERT_TRUE(Same(out.at(x, y), src.at(x - 20, y)));
    }
    // Negative offsets move the photo left and up.
    FrameScene n(Gradient(100, 50));
    n.layer.Frame_layer.Frame = true;
    n.layer.Frame_layer.X = -10;
    n.layer.Frame_layer.Y = -5;
    const Bitmap moved = n.Draw();
    EXPECT_TRUE(Same(moved.at(0, 0), src.at(10, 5)));
    EXPECT_TRUE(Same(moved.at(95, 20), Bgr{0, 0, 0}));
    EXPECT_TRUE(Same(moved.at(20, 47), Bgr{0, 0, 0}));
}

TEST(FramePattern, OnlyPicturesWithAlphaAreTakenAndBlendedOverTheWholePhoto) {
    FrameScene s(Solid(40, 20, kGrey));
    s.layer.Frame_layer.Frame = true;
    s.layer.Frame_layer.Frame_Low = true;
    s.layer.Frame_layer.Frame_Opacity = 100;
    s.layer.Frame_layer.frame_index_new = 3;
    s.reader.pictures["flat.tga"] = OpaquePicture(4, 2, kRed);
    s.reader.pictures["frame.tga"] = Picture(4, 2, kRed, [](int x, int) { return uint8_t(x == 0 ? 255 : 0); });

    s.layer.Frame_Path = "flat.tga";
    EXPECT_FALSE(s.layer.LoadPattern(s.reader));
    EXPECT_TRUE(s.layer.frame_map.empty());  // refused: no transparency
    EXPECT_EQ(s.layer.Frame_layer.frame_index_old, 0);
    Bitmap out = s.Draw();
    EXPECT_TRUE(SameBytes(out, Solid(40, 20, kGrey)));

    // A pattern wanted but not loaded yet is read for the draw, the layer left as it was.
    s.layer.Frame_Path = "frame.tga";
    out = s.Draw();
    EXPECT_EQ(s.layer.Frame_layer.frame_index_old, 0);
    EXPECT_TRUE(Same(out.at(5, 10), kRedOnGrey));  // the opaque first column, stretched ×10
    EXPECT_TRUE(Same(out.at(9, 10), kRedOnGrey));
    EXPECT_TRUE(Same(out.at(10, 10), kGrey));
    // Once loaded, drawing reads nothing more and shows the same.
    ASSERT_TRUE(s.layer.LoadPattern(s.reader));
    EXPECT_EQ(s.layer.Frame_layer.frame_index_old, 3);
    const int reads = s.reader.reads;
    EXPECT_TRUE(SameBytes(s.Draw(), out));
    s.image = Solid(40, 20, kGrey);
    s.Draw();
    EXPECT_EQ(s.reader.reads, reads);

    // High quality resamples with Lanczos-3; the opaque column still dominates the left.
    s.layer.Frame_layer.Frame_Low = false;
    s.layer.Frame_layer.Frame_High = true;
    s.image = Solid(40, 20, kGrey);
    out = s.Draw();
    EXPECT_GT(out.at(3, 10).r, 200);
    EXPECT_TRUE(Same(out.at(37, 10), kGrey));  // past the filter's ringing
}

TEST(FrameOutline, GradientStripOfNColors) {
    const Color red = RGBColor(255, 0, 0), yellow = RGBColor(255, 255, 0), blue = RGBColor(0, 0, 255);
    const auto strip = OutlineStrip(8, red, yellow, blue);
    ASSERT_EQ(strip.size(), 8u);
    EXPECT_TRUE(Same(strip[0], (Bgr{0, 64, 255})));  // a quarter from red to yellow (63.75)
    EXPECT_TRUE(Same(strip[3], ToFColor(yellow)));
    EXPECT_TRUE(Same(strip[5], (Bgr{128, 128, 128})));  // half from yellow to blue: 127.5 → 128
    EXPECT_TRUE(Same(strip[7], ToFColor(blue)));
    const auto two = OutlineStrip(2, red, yellow, blue);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(Same(two[0], ToFColor(red)));
    EXPECT_TRUE(Same(two[1], ToFColor(yellow)));
}

TEST(FrameOutline, MarginGrowsTheImageAndLinesLieAtItsEdge) {
    FrameScene s(Gradient(400, 300));
    auto& f = s.layer.Frame_layer;
    f.Outline = true;
    f.Outline_width = 8;
    f.Outline_Frame_width = 10;
    f.OutlineColor = RGBColor(0, 255, 0);
    f.Outline_Color1 = RGBColor(255, 0, 0);
    f.Outline_Color2 = RGBColor(255, 255, 0);
    f.Outline_Color3 = RGBColor(0, 0, 255);
    const Bitmap out = s.Draw();
    ASSERT_EQ(out.Width, 420);
    ASSERT_EQ(out.Height, 320);
    const auto strip = OutlineStrip(8, f.Outline_Color1, f.Outline_Color2, f.Outline_Color3);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Same(out.at(i, 160), strip[size_t(i)])) << i;
        EXPECT_TRUE(Same(out.at(419 - i, 160), strip[size_t(i)])) << i;
        EXPECT_TRUE(Same(out.at(210, 319 - i), strip[size_t(i)])) << i;
    }
    EXPECT_TRUE(Same(out.at(8, 160), kGreen));
    EXPECT_TRUE(Same(out.at(9, 160), kGreen));
    EXPECT_TRUE(Same(out.at(10, 10), Gradient(400, 300).at(0, 0)));
    EXPECT_TRUE(Same(out.at(409, 309), Gradient(400, 300).at(399, 299)));
}

TEST(FrameOutline, NegativeDistanceInsetsAndPreviewScalesWidth) {
    FrameScene s(Solid(100, 80, kGrey));
    auto& f = s.layer.Frame_layer;
    f.Outline = true;
    f.Outline_width = 2;
    f.Outline_Frame_width = -5;
    f.Outline_Color1 = RGBColor(255, 0, 0);
    f.Outline_Color2 = RGBColor(0, 0, 255);
    Bitmap out = s.Draw();
    ASSERT_EQ(out.Width, 100);
    EXPECT_TRUE(Same(out.at(4, 40), kGrey));
    EXPECT_TRUE(Same(out.at(5, 40), kRed));
    EXPECT_TRUE(Same(out.at(6, 40), kBlue));
    EXPECT_TRUE(Same(out.at(7, 40), kGrey));
    EXPECT_TRUE(Same(out.at(94, 40), kRed));  // right edge: columns 100 − 5 − 1 and inward
    // At preview scale 0.5 a width of 4 and a distance of 10 become 2 and 5.
    f.Outline_width = 4;
    f.Outline_Frame_width = 10;
    s.image = Solid(100, 80, kGrey);
    out = s.Draw(0.5);
    EXPECT_EQ(out.Width, 110);
    EXPECT_TRUE(Same(out.at(1, 40), kBlue));
    EXPECT_TRUE(Same(out.at(2, 40), Bgr{0, 0, 0}));  // the margin colour (black)
}

// Redraws read the texture and the pattern once per file and scale; a file changed on disk is read again.
TEST(FramePictureCache, DecodesOncePerFileScaleAndModification) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumetra_frame_cache_test";
    std::filesystem::create_directories(dir);
    const std::string tex = (dir / "tex.png").string(), pattern = (dir / "frame.tga").string();
    for (const std::string& p : {tex, pattern}) std::ofstream(p) << "x";  // the table stands for the contents

    FrameScene s(Solid(200, 100, kGrey));
    s.Texture(0, 20);
    s.reader.pictures[tex] = OpaquePicture(8, 8, kGreen);
    s.reader.pictures[pattern] = Picture(4, 2, kRed, [](int x, int) { return uint8_t(x == 0 ? 255 : 0); });
    s.layer.Texture_Path = tex;
    s.layer.Frame_Path = pattern;
    s.layer.Frame_layer.Frame = true;
    s.layer.Frame_layer.Frame_Low = true;
    s.layer.Frame_layer.Frame_Opacity = 100;
    s.layer.Frame_layer.frame_index_new = 2;  // wanted but not loaded: read for the draw
    PictureCache cache;
    s.ctx.picture_cache = &cache;

    const Bitmap first = s.Draw(0.5);
    EXPECT_EQ(s.reader.reads, 2);
    EXPECT_TRUE(SameBytes(s.Draw(0.5), first));
    EXPECT_EQ(s.reader.reads, 2);
    s.Draw(1.0);  // another scale: the texture again, the pattern not
    EXPECT_EQ(s.reader.reads, 3);

    std::filesystem::last_write_time(tex, std::filesystem::last_write_time(tex) + std::chrono::seconds(5));
    s.Draw(0.5);
    EXPECT_EQ(s.reader.reads, 4);

    // Without a cache every draw reads, with the same result.
    FrameScene plain(Solid(200, 100, kGrey));
    plain.Texture(0, 20);
    plain.reader.pictures[tex] = OpaquePicture(8, 8, kGreen);
    plain.reader.pictures[pattern] = Picture(4, 2, kRed, [](int x, int) { return uint8_t(x == 0 ? 255 : 0); });
    plain.layer.Texture_Path = tex;
    plain.layer.Frame_Path = pattern;
    plain.layer.Frame_layer = s.layer.Frame_layer;
    EXPECT_TRUE(SameBytes(plain.Draw(0.5), first));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumetra::layers
