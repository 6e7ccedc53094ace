#pragma once
// The renderer: loads a photo into the source picture (reduced for the editor's preview when large) and
// composes the layer stack onto it. The editor and the batch run use the same code; what differs is
// BatchRunning and the preview scales, which are 1.0 during a batch run.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"
#include "core/layers/layer_list.h"
#include "core/layers/picture_cache.h"
#include "core/layers/render_context.h"

namespace lumetra::render {

// A photo as read for composing: 24-bit pixels, the alpha plane when the file has one, and its depth.
using LoadedPhoto = codecs::DecodedImage;

// What the renderer asks of a loader. reduce_for_preview: the editor will reduce a picture of more than
// kPreviewPixelLimit pixels to the preview, so the loader may hand over a reduced decode of such a picture
// (LoadedPhoto::reduced set, info giving the full size).
struct PhotoRequest {
    bool reduce_for_preview = false;
};

// Reads a photo file, turned upright; throws on an unreadable or damaged file. The default reads through
// the codecs (photo_loader.cpp). convert_to_srgb: a photo with an RGB profile other than sRGB has its
// pixels converted to sRGB (perceptual), so watermarks are drawn in the space their colours are given in.
using PhotoLoader = std::function<LoadedPhoto(const std::filesystem::path&, const PhotoRequest&)>;
constexpr int64_t kDefaultMaxPixels = 268'000'000;
PhotoLoader CodecPhotoLoader(int64_t max_pixels = kDefaultMaxPixels, bool convert_to_srgb = false);

// The editor's property panels whose pending (not yet added) settings are previewed on top of the stack.
// Only the editor has them; the command line passes none.
class PanelPreviews {
public:
    virtual ~PanelPreviews() = default;
    // A layer holding the pending settings of the panel of that kind, or null when the panel's preview flag
    // is off (or, for text, its text box is empty). Asked in the order text, image, frame, resize.
    virtual std::unique_ptr<layers::Layer> PendingLayer(layers::LayerKind kind) = 0;
    // The crop panel draws nothing; it gets the composed picture to place its crop frame on.
    virtual void ShowCropFrame(const Bitmap& composed) = 0;
    virtual bool CropPreviewOn() const = 0;
};

// Bits and bytes per pixel of the source picture, as the gallery blend needs them.
struct SourceDepth {
    int bits_per_pixel = 24;
    int bytes_per_pixel = 3;
};
SourceDepth DepthFromBitsPerPixel(int bits_per_pixel);

class Renderer {
public:
    // Pictures of more than this many pixels are reduced for the preview.
    static constexpr int64_t kPreviewPixelLimit = 480000;
    static constexpr int kPreviewLongSide = 800;

    explicit Renderer(PhotoLoader loader = CodecPhotoLoader());

    // Loads the photo at `path` into the source picture and sets the preview scales. False when the file
    // could not be read; the source picture then keeps what it held. A path without an extension loads
    // nothing and returns true.
    bool LoadPhoto(const std::filesystem::path& path);

    // Composes the stack onto a copy of the source picture into ComposedImage: visible layers draw in stack
    // order, the crop layer last; then the panel previews (editor only). Besides the pixels, each layer's
    // record keeps what the draw measured and text and image layers remember the preview scale (both are
    // saved with the design); Measurements holds what the panels read.
    void Compose(layers::LayerList& stack, PanelPreviews* previews = nullptr);

    // The renderer state.
    Bitmap image_show;     // the source picture
    Bitmap ComposedImage;  // the composed result of the last Compose
    // What each layer of the stack measured in the last Compose (by stack index; empty for hidden layers),
    // and what the pending layers of the panel previews measured, by kind.
    std::vector<layers::LayerMeasurements> Measurements;
    std::map<layers::LayerKind, layers::LayerMeasurements> PendingMeasurements;
    double PreviewScaleX = 1.0;
    double PreviewScaleY = 1.0;
    bool BatchRunning = false;
    // Set by callers that compose each source picture once (the batch run): Compose then takes image_show
    // over instead of copying it, and image_show is empty afterwards. The editor keeps its source.
    bool ComposeInPlace = false;
    bool PointerDown = false;
    bool ListPainting = false;
    // The settings option that reduces large pictures for the preview (checked at every start).
    bool ReduceLargePreviews = true;
    SourceDepth source_depth;
    // Passed to every layer's Draw; the caller sets the photo facts, fonts and the editor's resize panel.
    layers::RenderContext context;
    // The size the canvas image takes: the source picture's after LoadPhoto, ComposedImage's after Compose.
    int CanvasWidth = 0;
    int CanvasHeight = 0;
    // Why the last LoadPhoto failed.
    std::string LastLoadError;
    // For output that keeps each photo's own colour profile: on a photo whose RGB profile is not sRGB, the
    // layers' colours and pictures (chosen in sRGB) are converted into the photo's space before they are
    // drawn (photo_space.h). Photos without a profile or with an sRGB one are drawn exactly as without it.
    bool WatermarkInPhotoSpace = false;

private:
    struct PhotoSpace;
    // The conversion into the loaded photo's space, or null when its colours are sRGB or the option is off.
    const PhotoSpace* PhotoSpaceFor(const std::vector<uint8_t>& icc);
    void ComposeLayers(layers::LayerList& stack, PanelPreviews* previews, const PhotoSpace* space);

    PhotoLoader loader_;
    const PhotoSpace* photo_space_ = nullptr;
    // One conversion per profile met, kept for the renderer's life: the picture cache tells converted
    // textures apart by their reader, so a reader must not be freed while the cache may hold its pictures.
    std::vector<std::shared_ptr<PhotoSpace>> photo_spaces_;
    // Textures and patterns of frame layers, decoded once per file and scale.
    layers::PictureCache pictures_;
};

// The preview size of a W × H picture that is reduced: 800 on the longer side, the other by the ratio.
struct PreviewSize {
    int width;
    int height;
};
PreviewSize ReducedPreviewSize(int W, int H);

}  // namespace lumetra::render
