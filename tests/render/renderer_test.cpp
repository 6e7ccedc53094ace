// The renderer: preview reduction, flattening, the order of the stack pass, hidden layers, panel previews.

#include "core/render/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/layers/crop_layer.h"
#include "core/layers/image_layer.h"

namespace lumetra::render {
namespace {

using layers::LayerList;
using layers::Layer;

// A layer that logs its calls and marks the picture with its number.
class LoggingLayer : public Layer {
public:
    LoggingLayer(int id, int mark, std::vector<std::string>& log) : Layer(id), mark_(mark), log_(log) {}
    // Logs "scale N". The stack-pass test expects this call on every layer, hidden ones included,
    // before any layer draws.
    void RememberPreviewScale(double) override { log_.push_back("scale " + std::to_string(mark_)); }
    void KeepMeasurements(const layers::LayerMeasurements& m) override {
        // Logs the kept panel width, or -1 when no box came back. Because Draw reports the mark as
        // the width, "keep N" shows that the measurement came from that layer's own draw.
        log_.push_back("keep " + std::to_string(m.panel_box ? m.panel_box->width : -1));
    }
    // Draw is const yet can append to the log because log_ is a reference. It takes the picture by
    // value, writes the mark into the red channel of the top-left pixel (when the picture has
    // pixels) and reports a panel box of mark × mark, so tests can tell which layer drew last and
    // which measurement came from which draw.
    layers::DrawResult Draw(Bitmap image, const layers::PreviewScales&,
                            const layers::RenderContext&) const override {
        log_.push_back("draw " + std::to_string(mark_));
        if (!image.empty()) image.at(0, 0).r = static_cast<uint8_t>(mark_);
        layers::LayerMeasurements measured;
        measured.panel_box = layers::BoxSize{mark_, mark_};
        return {std::move(image), measured};
    }
    // A clone shares the same log vector and mark, so the log must outlive every copy of the
    // stack.
    std::unique_ptr<Layer> Clone() const override { return std::make_unique<LoggingLayer>(ID, mark_, log_); }

private:
    int mark_;
    std::vector<std::string>& log_;
};

// The loader ignores the path and the request. The third fill component is the red one, as the
// check that the source picture keeps a red of 100 relies on.
PhotoLoader SizedLoader(int w, int h) {
    return [w, h](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto p;
        p.bitmap = Bitmap(w, h);
        p.bitmap.Fill({200, 150, 100});
        return p;
    };
}

// Only a preview over 480000 pixels is reduced, and it is reduced so its long side is 800. For
// 1000×481 the width becomes 800 and the height becomes Round(481 × 0.8) = 385.
TEST(Renderer, ReducesOnlyLargePreviewsOutsideABatch) {
    struct Case {
        int w, h;
        bool batch, option;
        int want_w, want_h;
    };
    const Case cases[] = {
        {1000, 480, false, true, 1000, 480},  // exactly 480000 pixels: kept
        {1000, 481, false, true, 800, 385},   // Round(0.481 · 800) = Round(384.8)
        {3000, 4000, false, true, 600, 800},  // portrait: Round(800 / 1.333…)
        {900, 900, false, true, 800, 800},
        {3000, 4000, true, true, 3000, 4000},   // a batch run composes at full size
        {3000, 4000, false, false, 3000, 4000}, // option off
    };
    for (const auto& c : cases) {
        // Each case gets a fresh renderer, so nothing from an earlier load carries over.
        Renderer r(SizedLoader(c.w, c.h));
        r.BatchRunning = c.batch;
        r.ReduceLargePreviews = c.option;
        ASSERT_TRUE(r.LoadPhoto("photo.jpg"));
        EXPECT_EQ(r.image_show.Width, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(r.image_show.Height, c.want_h) << c.w << "x" << c.h;
        // Each scale is the shown size over the source size, worked per axis from the rounded
        // sizes. For 1000×481, X is 0.8 while Y is 385/481, so the two scales can differ slightly.
        EXPECT_DOUBLE_EQ(r.PreviewScaleX, double(c.want_w) / c.w);
        EXPECT_DOUBLE_EQ(r.PreviewScaleY, double(c.want_h) / c.h);
    }
}

TEST(Renderer, FlattensTransparencyOnBlackOnlyForPngTgaTiff) {
    // Two white pixels: the first is fully transparent (alpha 0) and the second is opaque.
    auto loader = [](const std::filesystem::path&, const PhotoRequest&) {
        LoadedPhoto p;
        p.bitmap = Bitmap(2, 1);
        p.bitmap.Fill({255, 255, 255});
        p.alpha = {0, 255};
        return p;
    };
    // ".TGA" and ".TIFF" are expected to flatten as well, so the extension test ignores case. Only
    // ".gif" and ".jpg" keep the white.
    for (const char* name : {"a.png", "a.TGA", "a.tif", "a.gif", "a.tiff", "a.TIFF", "a.jpg"}) {
        Renderer r(loader);
        ASSERT_TRUE(r.LoadPhoto(name));
        const std::string ext = std::filesystem::path(name).extension().string();
        const bool flattened = ext != ".gif" && ext != ".jpg";
        // Flattening puts the transparent pixel on black, so its green drops to 0. The opaque
        // pixel keeps 255 either way.
        EXPECT_EQ(r.image_show.at(0, 0).g, flattened ? 0 : 255) << name;
        EXPECT_EQ(r.image_show.at(1, 0).g, 255) << name;
    }
}

TEST(Renderer, FailedOrExtensionlessLoadsKeepTheSource) {
    Renderer r(SizedLoader(10, 10));
    ASSERT_TRUE(r.LoadPhoto("first.jpg"));
    int calls = 0;
    // This loader counts its calls and always throws the library's Error.
    Renderer failing([&](const std::filesystem::path&, const PhotoRequest&) -> LoadedPhoto {
        ++calls;
        throw Error("damaged");
    });
    // The 3×3 picture set beforehand shows whether a failed load replaced it.
    failing.image_show = Bitmap(3, 3);
    EXPECT_FALSE(failing.LoadPhoto("broken.jpg"));
    EXPECT_EQ(failing.image_show.Width, 3);
    // A path without an extension reports success, yet the loader is never called, as the count
    // staying at 1 proves.
    EXPECT_TRUE(failing.LoadPhoto("no_extension"));  // nothing is loaded
    EXPECT_EQ(calls, 1);
}

TEST(Renderer, CropComesLastHiddenLayersAreSkippedAndMeasurementsKept) {
    std::vector<std::string> log;
    LayerList stack;
    stack.Add(std::make_unique<LoggingLayer>(layers::kTextLayer, 1, log));
    stack.Add(std::make_unique<LoggingLayer>(layers::kCropLayer, 2, log));
    // Add returns the stored layer, so it can be hidden in place.
    stack.Add(std::make_unique<LoggingLayer>(layers::kImageLayer, 3, log)).Visible = false;
    stack.Add(std::make_unique<LoggingLayer>(layers::kTextLayer, 4, log));
    Renderer r(SizedLoader(4, 4));
    ASSERT_TRUE(r.LoadPhoto("p.jpg"));
    r.Compose(stack);
    // Every layer gets its preview scale first, in stack order, hidden one too. The visible
    // non-crop layers then draw in stack order, the crop draws last, and each draw is followed at
    // once by keeping its measurement.
    const std::vector<std::string> want = {"scale 1", "scale 2", "scale 3", "scale 4", "draw 1", "keep 1",
                                           "draw 4",  "keep 4",  "draw 2",  "keep 2"};
    EXPECT_EQ(log, want);
    // Measurements is indexed like the stack, so the hidden layer still has an entry, just an
    // empty one.
    ASSERT_EQ(r.Measurements.size(), 4u);
    EXPECT_EQ(r.Measurements[1].panel_box, (layers::BoxSize{2, 2}));
    EXPECT_FALSE(r.Measurements[2].panel_box);  // hidden: not drawn
    // The crop drew last, so its mark 2 is what remains at the top-left.
    EXPECT_EQ(r.ComposedImage.at(0, 0).r, 2);
    // Compose draws on a separate ComposedImage; image_show keeps the fill's red of 100.
    EXPECT_EQ(r.image_show.at(0, 0).r, 100) << "the source picture is never drawn on";
}

class FakePanels : public PanelPreviews {
public:
    explicit FakePanels(std::vector<std::string>& log) : log_(log) {}
    // A pending layer is offered only for the text kind. For any other kind this returns nullptr,
    // so that kind gets no preview.
    std::unique_ptr<Layer> PendingLayer(layers::LayerKind kind) override {
        if (kind != layers::kTextLayer) return nullptr;
        return std::make_unique<LoggingLayer>(kind, 9, log_);
    }
    void ShowCropFrame(const Bitmap&) override { log_.push_back("crop frame"); }
    bool CropPreviewOn() const override { return true; }

private:
    std::vector<std::string>& log_;
};

TEST(Renderer, PanelPreviewsOnlyWithoutALayerOfTheirKindAndNeverInABatch) {
    std::vector<std::string> log;
    FakePanels panels(log);
    Renderer r(SizedLoader(4, 4));
    ASSERT_TRUE(r.LoadPhoto("p.jpg"));
    LayerList empty;
    // With an empty stack, the pending text layer (mark 9) is composed like a stack layer, and
    // then the crop frame is shown because CropPreviewOn is true.
    r.Compose(empty, &panels);
    EXPECT_EQ(log, (std::vector<std::string>{"scale 9", "draw 9", "keep 9", "crop frame"}));
    // PendingMeasurements is keyed by layer kind, not by stack position.
    EXPECT_EQ(r.PendingMeasurements[layers::kTextLayer].panel_box, (layers::BoxSize{9, 9}));
    EXPECT_EQ(r.ComposedImage.at(0, 0).r, 9);

    log.clear();
    LayerList with_text;
    with_text.Add(std::make_unique<LoggingLayer>(layers::kTextLayer, 1, log));
    // The stack already holds a text layer, so the pending one is not drawn, but the crop frame is
    // still shown.
    r.Compose(with_text, &panels);
    EXPECT_EQ(log, (std::vector<std::string>{"scale 1", "draw 1", "keep 1", "crop frame"}));

    log.clear();
    r.BatchRunning = true;
    // In a batch run, neither the pending layer nor the crop frame is used.
    r.Compose(empty, &panels);
    EXPECT_TRUE(log.empty());
}

TEST(Renderer, NothingToComposeWithoutASourcePicture) {
    std::vector<std::string> log;
    LayerList stack;
    stack.Add(std::make_unique<LoggingLayer>(layers::kTextLayer, 1, log));
    Renderer r(SizedLoader(4, 4));
    // No photo was loaded, so Compose returns without calling any layer and leaves ComposedImage
    // empty.
    r.Compose(stack);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(r.ComposedImage.empty());
}

// A copy of the live stack composes to the same bytes (what batch workers and the full-size preview do), even
// for a logo held only in memory, and at output size the crop cuts without any flag set on the layer.
TEST(Renderer, ACopyOfTheStackComposesTheSame) {
    Bitmap logo(30, 20), opacity(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            logo.at(x, y) = Bgr{uint8_t(8 * x), uint8_t(12 * y), 200};
            opacity.at(x, y) = Bgr{uint8_t(9 * x), uint8_t(9 * x), uint8_t(9 * x)};
        }
    LayerList stack;
    auto image = std::make_unique<layers::ImageLayer>(logo, opacity);
    image->image_layer = {.width_scale = 150, .height_scale = 150, .opacity = 220, .rotate = 30, .X = 0.6, .Y = 0.4,
                          .isshadow = true, .shadowDis = 4, .shadowSoft = 2};
    stack.Add(std::move(image));
    auto crop = std::make_unique<layers::CropLayer>(10, 10, 90, 60, 0, 0, 0, 0);
    stack.Add(std::move(crop));
    // The copy is cloned again for each pass, so renderer b always composes fresh layers and never
    // the ones a used.
    const LayerList copy = stack.Clone();

    // false composes as a preview, where the crop leaves the width at 120. true composes as
    // output, where the width comes out as 80, the third crop argument minus the first.
    for (bool output : {false, true}) {
        Renderer a(SizedLoader(120, 80)), b(SizedLoader(120, 80));
        a.BatchRunning = b.BatchRunning = output;
        ASSERT_TRUE(a.LoadPhoto("p.jpg") && b.LoadPhoto("p.jpg"));
        a.Compose(stack);
        LayerList again = copy.Clone();
        b.Compose(again);
        ASSERT_EQ(a.ComposedImage.Width, output ? 80 : 120);
        ASSERT_EQ(a.ComposedImage.Height, b.ComposedImage.Height);
        // Each row is compared over 3 bytes a pixel, the size of one Bgr.
        for (int y = 0; y < a.ComposedImage.Height; ++y)
            ASSERT_EQ(std::memcmp(a.ComposedImage.row(y), b.ComposedImage.row(y), size_t(3 * a.ComposedImage.Width)),
                      0);
    }
}

}  // namespace
}  // namespace lumetra::render
