#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "core/base/error.h"
#include "core/imaging/rounding.h"
#include "core/layers/text_layer.h"
#include "core/layers/placement.h"
#include "core/layers/text_placement.h"
#include "core/text/font_library.h"

namespace lumetra::layers {
namespace {

text::FontLibrary& Fonts() {
    static text::FontLibrary lib;
    return lib;
}

TMyTEXT_LAYER Settings() {
    TMyTEXT_LAYER t;
    t.opacity = 255;
    t.X = 0.5;
    t.Y = 0.5;
    SetAlignment(t, TextAlignment::kLeft);
    t.FontWidth = 0;
    t.FontHeight = 30;
    t.line_number = 30;
    t.FontColor = RGBColor(255, 255, 255);
    return t;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

Box Changed(const Bitmap& a, const Bitmap& b) {
    Box r;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            if (std::memcmp(&a.at(x, y), &b.at(x, y), 3) != 0) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
            }
    return r;
}

bool SameBytes(const Bitmap& a, const Bitmap& b) {
    return a.Width == b.Width && a.Height == b.Height && std::memcmp(a.Bits, b.Bits, size_t(a.Size)) == 0;
}

Bitmap Gradient(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.at(x, y) = Bgr{uint8_t(x), uint8_t(y), uint8_t(x + y)};
    return b;
}

// Draws a layer holding lines onto a copy of image the way the renderer does: the layer remembers the preview
// scale, draws, and keeps what it measured in its record.
struct Drawn {
    Bitmap image;
    TMyTEXT_LAYER record;
};
Drawn DrawOn(const Bitmap& image, std::vector<std::string> lines, const TMyTEXT_LAYER& t,
             RenderContext ctx = {}, double pws = 1.0, double phs = 1.0, double remembered_scale = 1.0) {
    TextLayer layer(std::move(lines), t);
    layer.Fontname = "Arial";
    layer.RememberPreviewScale(remembered_scale);
    layer.RememberPreviewScale(pws);
    ctx.fonts = &Fonts();
    DrawResult result = layer.Draw(Bitmap::CreateCopy(image), {pws, phs}, ctx);
    layer.KeepMeasurements(result.measured);
    return Drawn{std::move(result.image), layer.text_layer};
}

int Tm(int height) { return Fonts().MakeFont({"Arial", 0, height})->CellHeight(); }
int Width(const std::string& s, int height = 30) { return Fonts().MakeFont({"Arial", 0, height})->TextWidth(s); }

TEST(TextPlacement, SingleCopyIsFittedInsideTheImage) {
    const struct {
        const char* what;
        int W, H;
        double X, Y;
        int w, h;
        struct {
            int p, q, width, height;
            bool resized;
        } want;
    } cases[] = {
        {"fits", 400, 300, 0.5, 0.5, 200, 50, {100, 125, 200, 50, false}},
        {"X 0.95 on 400 px ends at the right border", 400, 300, 0.95, 0.5, 200, 50, {280, 135, 120, 30, true}},
        {"both borders, right overflow larger", 400, 400, 0.9, 0.95, 200, 100, {260, 330, 140, 70, true}},
        {"both borders, bottom overflow larger", 400, 400, 0.9, 0.9, 100, 200, {325, 260, 70, 140, true}},
        {"20-pixel floor", 400, 300, 1.24, 0.5, 200, 50, {380, 148, 20, 5, true}},
        {"past the right edge entirely", 400, 300, 2.0, 0.5, 200, 50, {380, 148, 20, 5, true}},
        {"left border", 400, 300, 0.05, 0.5, 200, 50, {0, 135, 120, 30, true}},
        {"left border with the top on the image's top", 400, 300, 0.05, 25.0 / 300, 200, 50, {0, 10, 120, 30, true}},
        {"top border", 400, 300, 0.5, 0.05, 200, 50, {120, 0, 160, 40, true}},
    };
    for (const auto& c : cases) {
        const Fit r = FitInsideImage(c.W, c.H, c.X, c.Y, c.w, c.h);
        EXPECT_EQ(r.p, c.want.p) << c.what;
        EXPECT_EQ(r.q, c.want.q) << c.what;
        EXPECT_EQ(r.width, c.want.width) << c.what;
        EXPECT_EQ(r.height, c.want.height) << c.what;
        EXPECT_EQ(r.resized, c.want.resized) << c.what;
        EXPECT_LE(r.p + r.width, c.W) << c.what;
        EXPECT_GE(r.width, 20) << c.what;
    }
}

TEST(TextPlacement, ShadowRulesOfEditorAndBatch) {
    const struct {
        int dic, soft;
        double s;
        bool batch;
        ShadowParams want;
    } cases[] = {
        {3, 20, 1.0, false, {3, 10}},   // the editor caps the blur at 10
        {-4, -2, 0.5, false, {-4, 0}},  // the editor uses the offset as set, whatever the scale
        {3, 2, 0.5, true, {6, 4}},      // a batch run after a half-size preview doubles both
        {5, 5, 0.8, true, {6, 6}},      // Round(6.25) = 6
    };
    for (const auto& c : cases) {
        const ShadowParams r = ShadowFor(c.dic, c.soft, c.s, c.batch);
        EXPECT_EQ(r.offset, c.want.offset);
        EXPECT_EQ(r.blur, c.want.blur);
    }
}

// End to end: a white box behind the text makes the picture's drawn area visible on a black image. With one
// line and a pitch of one cell, the picture has 5 pixels of padding on its left and top only.
TEST(TextLayer, FittedCopyEndsAtTheRightBorder) {
    TMyTEXT_LAYER t = Settings();
    t.BackOpen = true;
    t.BackColor = RGBColor(255, 255, 255);
    t.autosize = true;
    t.text_ratio_x = 0.5;   // 200 pixels wide on a 400-pixel image
    t.text_ratio_y = 0.25;  // 50 high
    t.X = 0.95;
    const Bitmap black(400, 300);
    const Drawn d = DrawOn(black, {"Watermark"}, t);
    const Box b = Changed(black, d.image);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.x1, 399);      // 120 wide at 280
    EXPECT_NEAR(b.x0, 283, 1);  // the 5-pixel padding scaled by 120 / 200
    EXPECT_EQ(b.y1, 164);      // 30 high at 135
}

TEST(TextLayer, PictureSizeFollowsLinesPitchAndPadding) {
    const int tm = Tm(30);
    const Bitmap img(300, 300);
    const struct {
        int line_number;
        int lines;
        int want_height;
    } cases[] = {
        {30, 2, 2 * 30 + 5},
        {20, 2, 2 * 20 + (tm - 20) + 5},  // the last line would be cut without the growth
        {40, 3, 3 * 40 + 5},
    };
    for (const auto& c : cases) {
        TMyTEXT_LAYER t = Settings();
        t.line_number = c.line_number;
        const Drawn d = DrawOn(img, std::vector<std::string>(size_t(c.lines), "Hello"), t);
        EXPECT_EQ(d.record.add_textheight, c.want_height) << c.line_number;
        EXPECT_EQ(d.record.true_width, Width("Hello"));
        EXPECT_EQ(d.record.add_textwidth, Width("Hello") + 5);
    }
}

TEST(TextLayer, VerticalColumnsFollowTheLongestLine) {
    const Bitmap img(300, 300);
    TMyTEXT_LAYER t = Settings();
    t.is90 = true;
    t.FontWidth = 12;
    const int tm = Tm(30);
    ASSERT_LE(tm, 30);
    // "CDE" is the longer line: three rows.
    Drawn d = DrawOn(img, {"AB", "CDE"}, t);
    EXPECT_EQ(d.record.add_textwidth, 2 * 2 * 12 + 5);
    EXPECT_EQ(d.record.add_textheight, 30 * 3 + 5);
    // The column height follows the largest character count, not the widest line in pixels: "WW" is wider
    // than "iiiiii", whose six characters would otherwise be cut to two.
    ASSERT_GT(Fonts().MakeFont({"Arial", 12, 30})->TextWidth("WW"),
              Fonts().MakeFont({"Arial", 12, 30})->TextWidth("iiiiii"));
    d = DrawOn(img, {"WW", "iiiiii"}, t);
    EXPECT_EQ(d.record.add_textheight, 30 * 6 + 5);
    // A character outside the basic plane counts two code units.
    d = DrawOn(img, {"A\xF0\x9F\x98\x80"}, t);
    EXPECT_EQ(d.record.add_textheight, 30 * 3 + 5);
    // Each line is a column: ink of the second starts one column pitch (2 × 12) to the right.
    t.X = 0.0;
    t.Y = 0.0;
    Bitmap black(300, 300);
    d = DrawOn(black, {"I", "I"}, t);
    int columns_with_ink = 0;
    bool prev = false;
    for (int x = 0; x < 100; ++x) {
        bool ink = false;
        for (int y = 0; y < 100; ++y) ink = ink || d.image.at(x, y).r > 0;
        columns_with_ink += ink && !prev;
        prev = ink;
    }
    EXPECT_EQ(columns_with_ink, 2);
}

TEST(TextLayer, RotationOf360IsNoRotation) {
    const Bitmap img = Gradient(320, 240);
    TMyTEXT_LAYER t = Settings();
    t.isShadow = true;
    t.ShadowDic = 3;
    t.ShadowSoft = 2;
    t.opacity = 200;
    t.X = 0.4;
    for (bool tile : {false, true}) {
        t.isTile = tile;
        t.tile_space = 7;
        t.rotate = 0;
        const Drawn a = DrawOn(img, {"Rotate", "me"}, t);
        t.rotate = 360;
        const Drawn b = DrawOn(img, {"Rotate", "me"}, t);
        EXPECT_TRUE(SameBytes(a.image, b.image)) << tile;
        EXPECT_FALSE(Changed(img, a.image).empty());
        t.rotate = 90;
        EXPECT_FALSE(SameBytes(a.image, DrawOn(img, {"Rotate", "me"}, t).image)) << tile;
    }
}

TEST(TextLayer, TiledRotatedTextReachesEveryCorner) {
    const Bitmap black(300, 200);
    TMyTEXT_LAYER t = Settings();
    t.isTile = true;
    t.tile_space = 4;
    t.BackOpen = true;
    t.BackColor = RGBColor(200, 200, 200);
    for (int rotate : {30, 45, 300}) {
        t.rotate = rotate;
        for (bool quick : {false, true}) {
            RenderContext ctx;
            ctx.PointerDown = quick;
            const Drawn d = DrawOn(black, {"Tile"}, t, ctx);
            // Tiling only the image's own area would leave a whole triangle of each 40 × 40 corner block
            // untouched after the turn; the transparent padding and spacing strips take about a third.
            for (auto [cx, cy] : {std::pair{0, 0}, {260, 0}, {0, 160}, {260, 160}}) {
                int touched = 0;
                for (int y = cy; y < cy + 40; ++y)
                    for (int x = cx; x < cx + 40; ++x) touched += d.image.at(x, y).r > 0;
                EXPECT_GT(touched, 600) << rotate << " corner " << cx << "," << cy << " quick " << quick;
            }
        }
    }
}

TEST(TextLayer, PreviewScaleAndRememberedScale) {
    const Bitmap img(400, 300);
    TMyTEXT_LAYER t = Settings();
    t.FontWidth = 14;
    t.ShadowDic = 4;
    t.ShadowSoft = 1;
    const int w_full = Fonts().MakeFont({"Arial", 14, 30})->TextWidth("Scale");
    // Output size after a 0.5 preview: padding Round(5/0.5) + Round(4/0.5) + Round(2/0.5)·1 = 22.
    Drawn d = DrawOn(img, {"Scale"}, t, {}, 1.0, 1.0, 0.5);
    EXPECT_EQ(d.record.true_width, w_full);
    EXPECT_EQ(d.record.add_textwidth, w_full + 22);
    EXPECT_EQ(d.record.add_textheight, 30 + 22);
    // At preview size 0.5 the full-size picture is scaled, keeping the 5-pixel origin.
    d = DrawOn(img, {"Scale"}, t, {}, 0.5, 0.5);
    EXPECT_EQ(d.record.true_width, int(Round(0.5 * w_full)));
    EXPECT_EQ(d.record.add_textwidth, int(Round((w_full + 22 - 5) * 0.5)) + 5);
    EXPECT_EQ(d.record.add_textheight, int(Round((30 + 22 - 5) * 0.5)) + 5);
}

TEST(TextLayer, EmptyTextDrawsOnlyTransparentPadding) {
    const Bitmap img = Gradient(100, 80);
    TMyTEXT_LAYER t = Settings();
    t.BackOpen = true;
    const Drawn d = DrawOn(img, {}, t);
    EXPECT_TRUE(SameBytes(img, d.image));
    EXPECT_EQ(d.record.add_textwidth, 5);
}

// The editor places a preset position by the box before drawing; the draw reports the same box, and the text
// picture's own size for the record.
TEST(TextLayer, BoxIsMeasuredBeforeDrawingAndReportedAfter) {
    TMyTEXT_LAYER t = Settings();
    TextLayer layer({"Hi", "there"}, t);
    layer.Fontname = "Arial";
    RenderContext ctx;
    ctx.fonts = &Fonts();
    const BoxSize before = layer.MeasureBox(400, 100, {0.5, 0.5}, ctx);
    const DrawResult drawn = layer.Draw(Bitmap(400, 100), {0.5, 0.5}, ctx);
    ASSERT_TRUE(drawn.measured.panel_box && drawn.measured.drawn_size && drawn.measured.true_width);
    EXPECT_EQ(*drawn.measured.panel_box, before);
    EXPECT_EQ(*drawn.measured.drawn_size, before);
    EXPECT_GT(before.width, *drawn.measured.true_width);

    // With auto-size the box is a share of the image's width; the picture as drawn is reported apart.
    layer.text_layer.autosize = true;
    layer.text_layer.text_ratio_x = 0.5;
    layer.text_layer.text_ratio_y = 0.25;
    const BoxSize sized = layer.MeasureBox(400, 100, {0.5, 0.5}, ctx);
    EXPECT_EQ(sized, (BoxSize{200, 50}));
    const DrawResult auto_drawn = layer.Draw(Bitmap(400, 100), {0.5, 0.5}, ctx);
    EXPECT_EQ(*auto_drawn.measured.panel_box, sized);
    EXPECT_EQ(*auto_drawn.measured.drawn_size, before);
}

TEST(TextLayer, PlaceholdersExpandPerPhotoAndLineBreaksAddLines) {
    const Bitmap img(400, 300);
    TMyTEXT_LAYER t = Settings();
    PhotoFacts photo;
    photo.exif.exif_artist = "Ann\r\nBob";
    RenderContext ctx;
    ctx.photo = &photo;
    const Drawn d = DrawOn(img, {"</%A*\\>"}, t, ctx);
    EXPECT_EQ(d.record.add_textheight, 2 * 30 + 5);
    EXPECT_EQ(d.record.true_width, std::max(Width("Ann"), Width("Bob")));
}

TEST(TextLayer, ShadowAndQuickPathChangeTheResult) {
    const Bitmap img = Gradient(200, 100);
    TMyTEXT_LAYER t = Settings();
    const Drawn plain = DrawOn(img, {"Shadow"}, t);
    RenderContext quick;
    quick.PointerDown = true;
    EXPECT_FALSE(SameBytes(plain.image, DrawOn(img, {"Shadow"}, t, quick).image));
    t.isShadow = true;
    t.ShadowDic = 3;
    t.ShadowSoft = 2;
    t.ShadowColor = RGBColor(255, 0, 0);
    const Drawn shadowed = DrawOn(img, {"Shadow"}, t);
    int reddish = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const Bgr c = shadowed.image.at(x, y);
            reddish += c.r > img.at(x, y).r + 40 && c.g <= img.at(x, y).g + 5;
        }
    EXPECT_GT(reddish, 30);
}

// Records come from project files: absurd values draw something or fail with an Error, never worse.
TEST(TextLayer, DamagedRecordsFailCleanly) {
    const Bitmap img = Gradient(64, 48);
    const struct {
        const char* what;
        void (*spoil)(TMyTEXT_LAYER&);
        bool throws;
    } cases[] = {
        {"NaN position", [](TMyTEXT_LAYER& t) { t.X = std::nan(""); t.Y = 1e300; }, false},
        {"huge pitch", [](TMyTEXT_LAYER& t) { t.line_number = INT32_MAX; }, true},
        {"negative pitch", [](TMyTEXT_LAYER& t) { t.line_number = INT32_MIN; }, false},
        {"NaN auto-size", [](TMyTEXT_LAYER& t) { t.autosize = true; t.text_ratio_x = std::nan(""); }, false},
        {"huge auto-size", [](TMyTEXT_LAYER& t) { t.autosize = true; t.text_ratio_x = 1e12; t.text_ratio_y = 1; }, true},
        {"extreme shadow", [](TMyTEXT_LAYER& t) { t.isShadow = true; t.ShadowDic = INT32_MIN; t.ShadowSoft = -5; }, true},
        {"huge vertical width", [](TMyTEXT_LAYER& t) { t.is90 = true; t.FontWidth = INT32_MAX; }, true},
    };
    for (const auto& c : cases) {
        TMyTEXT_LAYER t = Settings();
        c.spoil(t);
        if (c.throws)
            EXPECT_THROW(DrawOn(img, {"x", "yy"}, t), Error) << c.what;
        else
            EXPECT_NO_THROW(DrawOn(img, {"x", "yy"}, t)) << c.what;
    }
}

TEST(TextLayer, NoFontsIsAnError) {
    TextLayer layer({"x"}, Settings());
    RenderContext ctx;
    EXPECT_THROW(layer.Draw(Bitmap(10, 10), {}, ctx), Error);
}

}  // namespace
}  // namespace lumetra::layers
