// Watermarks on a photo that keeps its own colour profile: sRGB colours are drawn as the same colours in
// the photo's space, and photos in sRGB or without a profile are drawn exactly as before.

#include "core/render/photo_space.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "../layers/layer_fixtures.h"
#include "../support/adobe_rgb_profile.h"
#include "core/codecs/color_profile.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/text_layer.h"
#include "core/render/renderer.h"
#include "core/text/font_library.h"

namespace lumetra::render {
namespace {

using testing::AdobeRgbProfile;
using testing::FromSrgb;
using testing::ToSrgb;

constexpr Bgr kPhotoGrey{90, 100, 110};

PhotoLoader GreyPhotoIn(std::vector<uint8_t> icc) {
    return [icc](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto p;
        p.bitmap = Bitmap(240, 160);
        p.bitmap.Fill(kPhotoGrey);
        p.info.metadata.icc = icc;
        return p;
    };
}

text::FontLibrary& Fonts() {
    static text::FontLibrary lib;
    return lib;
}

// Text on a box of its own colour, filling the middle of the photo.
std::unique_ptr<layers::TextLayer> SolidText(Color color) {
    layers::TMyTEXT_LAYER t;
    t.opacity = 255;
    t.X = 0.5;
    t.Y = 0.5;
    t.FontHeight = 60;
    t.line_number = 60;
    t.FontColor = color;
    t.BackOpen = true;
    t.BackColor = color;
    auto layer = std::make_unique<layers::TextLayer>(std::vector<std::string>{"MMMM"}, t);
    layer->Fontname = "Arial";
    return layer;
}

// A 60 × 40 logo in the middle of the photo: its left half `key` (keyed out), its right half `colour`.
std::unique_ptr<layers::ImageLayer> KeyedLogo(Bgr key, Bgr color) {
    Bitmap logo(60, 40), opaque(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) logo.at(x, y) = x < 30 ? key : color;
    opaque.Fill({255, 255, 255});
    auto layer = std::make_unique<layers::ImageLayer>(logo, opaque);
    auto& rec = layer->image_layer;
    rec.opacity = 255;
    rec.width_scale = rec.height_scale = 100;
    rec.X = 0.5;
    rec.Y = 0.5;
    rec.isColor = true;
    rec.ColorValue = RGBColor(key.r, key.g, key.b);
    rec.ColorSub = 4;
    return layer;
}

Bitmap Compose(layers::LayerList& stack, const std::vector<uint8_t>& icc, bool in_photo_space,
                 const layers::PictureReader* pictures = nullptr) {
    Renderer r(GreyPhotoIn(icc));
    r.BatchRunning = true;
    r.WatermarkInPhotoSpace = in_photo_space;
    r.context.fonts = &Fonts();
    r.context.pictures = pictures;
    EXPECT_TRUE(r.LoadPhoto("photo.tif"));
    r.Compose(stack);
    return std::move(r.ComposedImage);
}

int Distance(Bgr a, Bgr b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The largest difference of any channel of any pixel.
int Distance(const Bitmap& a, const Bitmap& b) {
    EXPECT_TRUE(a.Width == b.Width && a.Height == b.Height);
    int d = 0;
    for (int y = 0; y < std::min(a.Height, b.Height); ++y)
        for (int x = 0; x < std::min(a.Width, b.Width); ++x) d = std::max(d, Distance(a.at(x, y), b.at(x, y)));
    return d;
}

// A frame whose pictures are all of one colour: the texture read while drawing (a 30-pixel border), the
// pattern read while drawing, or the pattern the layer already holds. A pattern is opaque only in its left
// column, which covers the left quarter of the photo.
enum class FramePicture { kTexture, kPatternRead, kPatternHeld };

struct FrameScene {
    layers::test::TableReader pictures;
    layers::LayerList stack;

    FrameScene(FramePicture kind, Bgr color) {
        codecs::DecodedImage pattern =
            layers::test::Picture(4, 2, color, [](int x, int) { return uint8_t(x == 0 ? 255 : 0); });
        auto frame = kind == FramePicture::kPatternHeld
                         ? std::make_unique<layers::FrameLayer>(pattern.bitmap, layers::AlphaAsGrey(pattern), 1, 1)
                         : std::make_unique<layers::FrameLayer>(Bitmap(), Bitmap(), 0, 0);
        auto& rec = frame->Frame_layer;
        if (kind == FramePicture::kTexture) {
            pictures.pictures["texture.png"] = layers::test::OpaquePicture(8, 8, color);
            frame->Texture_Path = "texture.png";
            rec.Texture = true;
            rec.Texture_line_Size = 30;
            rec.Texture_Opacity = 255;
        } else {
            pictures.pictures["pattern.png"] = std::move(pattern);
            frame->Frame_Path = "pattern.png";
            rec.Frame = true;
            rec.Frame_Low = true;
            rec.Frame_Opacity = 100;
            rec.frame_index_new = kind == FramePicture::kPatternRead ? 2 : 1;
        }
        stack.Add(std::move(frame));
    }
};

std::string Show(Bgr c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

TEST(PhotoSpace, SrgbColorsLookTheSameOnAnAdobeRgbPhoto) {
    const std::vector<uint8_t> adobe = AdobeRgbProfile();
    const Bgr key{255, 0, 255};
    // Logos and text are blended with a rounding of their own (a level at most); where one Adobe RGB level
    // spans several sRGB ones (teal's dark red) that level shows as more when read back.
    const struct {
        const char* name;
        Bgr srgb;  // b, g, r
        int read_back;
    } colors[] = {
        {"white", {255, 255, 255}, 1},
        {"pure red", {0, 0, 255}, 2},
        {"brand red", {40, 60, 200}, 2},
        {"teal", {160, 140, 30}, 3},
    };
    for (const auto& c : colors) {
        layers::LayerList text;
        text.Add(SolidText(RGBColor(c.srgb.r, c.srgb.g, c.srgb.b)));
        layers::LayerList logo;
        logo.Add(KeyedLogo(key, c.srgb));
        const Bitmap with_text = Compose(text, adobe, true);
        const Bitmap with_logo = Compose(logo, adobe, true);
        // The logo's pixels are the colour chosen, in Adobe RGB numbers: read as Adobe RGB they are the sRGB
        // colour again.
        const Bgr logo_pixel = with_logo.at(135, 80);
        EXPECT_LE(Distance(ToSrgb(adobe, logo_pixel), c.srgb), c.read_back)
            << c.name << ": drawn " << Show(logo_pixel) << ", seen as " << Show(ToSrgb(adobe, logo_pixel));
        // The text's colours are converted the same way (its drawing rounds by a level of its own).
        EXPECT_LE(Distance(with_text.at(120, 80), FromSrgb(adobe, c.srgb)), 1)
            << c.name << ": drawn " << Show(with_text.at(120, 80)) << ", want " << Show(FromSrgb(adobe, c.srgb));
        // The keyed half lets the photo through untouched.
        EXPECT_EQ(Distance(with_logo.at(105, 80), kPhotoGrey), 0) << c.name;
        // And the caller's layers keep the colours they were given.
        EXPECT_EQ(static_cast<const layers::TextLayer&>(text[0]).text_layer.FontColor,
                  RGBColor(c.srgb.r, c.srgb.g, c.srgb.b));
        EXPECT_EQ(Distance(static_cast<const layers::ImageLayer&>(logo[0]).logo_map_bak.at(45, 20), c.srgb), 0);
    }
    // A white logo is drawn exactly as it is on an sRGB photo.
    layers::LayerList white;
    white.Add(KeyedLogo(key, {255, 255, 255}));
    EXPECT_EQ(Distance(Compose(white, adobe, true).at(135, 80), Compose(white, {}, true).at(135, 80)), 0);
}

TEST(PhotoSpace, PhotosInSrgbOrWithoutAProfileAreDrawnByteForByteAsBefore) {
    layers::LayerList stack;
    stack.Add(KeyedLogo({255, 0, 255}, {40, 60, 200}));
    stack.Add(SolidText(RGBColor(200, 60, 40)));
    const std::vector<uint8_t> profiles[] = {{}, codecs::SrgbProfile(), {1, 2, 3}};
    for (const auto& icc : profiles) {
        const Bitmap before = Compose(stack, icc, false);
        const Bitmap after = Compose(stack, icc, true);
        ASSERT_EQ(before.Size, after.Size);
        EXPECT_EQ(std::memcmp(before.Bits, after.Bits, static_cast<size_t>(before.Size)), 0) << icc.size();
    }
    // Off, an Adobe RGB photo gets the sRGB numbers as they are.
    EXPECT_LE(Distance(Compose(stack, AdobeRgbProfile(), false).at(120, 80), {40, 60, 200}), 1);
}

TEST(PhotoSpace, FrameTexturesAndPatternsAreConvertedIntoTheProfileOfThePhoto) {
    const std::vector<uint8_t> adobe = AdobeRgbProfile();
    const struct {
        const char* name;
        FramePicture kind;
    } cases[] = {
        {"texture", FramePicture::kTexture},
        {"pattern read while drawing", FramePicture::kPatternRead},
        {"pattern held by the layer", FramePicture::kPatternHeld},
    };
    // Colours far apart in the two spaces (sRGB's green is about (144, 255, 60) in Adobe RGB).
    for (const Bgr srgb : {Bgr{0, 255, 0}, Bgr{40, 60, 200}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + Show(srgb));
            // On an Adobe RGB photo the frame looks as one drawn with the reference conversion of its colour
            // looks on a photo that needs none.
            FrameScene scene(c.kind, srgb);
            FrameScene reference(c.kind, FromSrgb(adobe, srgb));
            const Bitmap drawn = Compose(scene.stack, adobe, true, &scene.pictures);
            const Bitmap want = Compose(reference.stack, {}, true, &reference.pictures);
            EXPECT_LE(Distance(drawn, want), 1);
            const Bgr frame_pixel = drawn.at(10, 80);
            EXPECT_GE(Distance(frame_pixel, kPhotoGrey), 40) << "no frame drawn: " << Show(frame_pixel);
            EXPECT_EQ(Distance(drawn.at(120, 80), kPhotoGrey), 0);  // the photo itself is left as it is

            // A photo without a profile, or in sRGB, gets the pictures exactly as they are.
            const Bitmap plain = Compose(scene.stack, {}, false, &scene.pictures);
            for (const auto& icc : {std::vector<uint8_t>{}, codecs::SrgbProfile()}) {
                const Bitmap kept = Compose(scene.stack, icc, true, &scene.pictures);
                ASSERT_EQ(kept.Size, plain.Size);
                EXPECT_EQ(std::memcmp(kept.Bits, plain.Bits, static_cast<size_t>(plain.Size)), 0) << icc.size();
            }
            // And the caller's layer keeps the pattern it holds in sRGB.
            const auto& frame = static_cast<const layers::FrameLayer&>(scene.stack[0]);
            if (!frame.frame_map.empty()) {
                EXPECT_EQ(Distance(frame.frame_map.at(0, 0), srgb), 0);
            }
        }
    }
}

}  // namespace
}  // namespace lumetra::render
