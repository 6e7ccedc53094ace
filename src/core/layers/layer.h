#pragma once
// Layer: one layer of a watermark design. A layer is a function of its inputs: Draw receives the working
// image, the preview scales and the render context, and returns the image for the next layer together with
// the sizes the editor's panels read. Drawing never changes the layer, so one stack can be copied (Clone) and
// composed on several threads.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/imaging/bitmap.h"
#include "core/imaging/geometry.h"
#include "core/layers/render_context.h"

namespace lumetra::layers {

// Layer kinds, the values of Layer::ID and of the project file.
enum LayerKind : int32_t {
    kTextLayer = 0,
    kImageLayer = 1,
    kFrameLayer = 2,
    kCropLayer = 3,
    kResizeLayer = 4,
    kNameLayer = 5,
};

// Preview width ÷ full width and preview height ÷ full height of the picture being composed; 1 and 1 at
// output size.
struct PreviewScales {
    double x = 1.0;
    double y = 1.0;
    bool AtOutputSize() const { return x == 1.0 && y == 1.0; }
};

struct BoxSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const BoxSize&, const BoxSize&) = default;
};

// What a layer measured while drawing; kinds that measure nothing leave it empty.
struct LayerMeasurements {
    // The size the panel's position buttons and auto-resize box read: the text picture after auto-size, or
    // the logo as drawn (its tiled copy's size when tiled).
    std::optional<BoxSize> panel_box;
    // Text: the text picture as drawn before auto-size (add_textwidth, add_textheight) and the widest line
    // (true_width). Image: the logo's size (add_ImageWidth, add_ImageHeight).
    std::optional<BoxSize> drawn_size;
    std::optional<int32_t> true_width;
    // Frame: the corners of the texture's diamond (texture_point) when it has one.
    std::optional<std::array<IntPoint, 5>> texture_diamond;
    // Image: the logo picture as placed on the working image (preview pixels in the editor), before the
    // preview-scale factor that panel_box carries; the image panel's "Size on this photo" starts from it.
    std::optional<BoxSize> picture_size;
    // Text and image with automatic anchors: the anchor this picture called for (the preview shows it).
    std::optional<int> chosen_anchor;
};

struct DrawResult {
    Bitmap image;  // the working image for the next layer
    LayerMeasurements measured;
};

class Layer {
public:
    virtual ~Layer() = default;
    Layer& operator=(const Layer&) = delete;

    // Applies the layer to `image` (taken over: in-place kinds return the same pixels, kinds that replace the
    // picture return a new one) at the given preview scales.
    virtual DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const = 0;

    // A deep copy, pictures included (a logo held only in memory survives it).
    virtual std::unique_ptr<Layer> Clone() const = 0;

    // Text and image layers keep the last preview scale that was neither 1 nor 0: their preview-pixel lengths
    // are divided by it at output size. The renderer calls this before drawing at a preview scale.
    virtual void RememberPreviewScale(double /*scale_x*/) {}
    // Writes what a draw measured into the layer's record (the sizes saved with the design).
    virtual void KeepMeasurements(const LayerMeasurements& /*measured*/) {}

    int32_t ID = 0;
    // Shown in the editor's layer list as visible; a hidden layer is not drawn.
    bool Visible = true;
    // The user made or edited this layer over the editor's preview, so its preview-pixel lengths belong to
    // that preview and it takes the preview's scale. A layer read from a design keeps the scale saved with it
    // until the user edits it: the photo the editor happens to show does not change what the batch writes.
    bool follows_preview_scale = false;

protected:
    explicit Layer(int32_t id) : ID(id) {}
    Layer(const Layer&) = default;
};

}  // namespace lumetra::layers
