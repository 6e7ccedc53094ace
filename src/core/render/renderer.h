#pragma once
// The renderer: LoadPhoto reads a photo into a source picture (reduced for the editor's preview when large)
// and Compose draws the layer stack onto it. Both are plain operations: everything they use comes in through
// their options, and what must outlive one call (decoded textures, colour conversions) is a ComposeCaches the
// caller owns. The editor and the batch run use the same code; what differs is the output flag and the
// preview scales, which are 1.0 for output.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/codecs/color_profile.h"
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

// Pictures of more than this many pixels are reduced for the editor's preview, to this many on the longer side.
constexpr int64_t kPreviewPixelLimit = 480000;
constexpr int kPreviewLongSide = 800;

// How LoadPhoto reads a photo.
struct LoadOptions {
    // Loading for output (a batch run, the full-size view): the photo is never reduced.
    bool for_output = false;
    // The settings option that reduces large pictures for the preview (checked at every start).
    bool reduce_large_previews = true;
    // For output that keeps each photo's own colour profile: on a photo whose RGB profile is not sRGB, the
    // layers' colours and pictures (chosen in sRGB) are converted into the photo's space before they are
    // drawn (photo_space.h). Photos without a profile or with an sRGB one are drawn exactly as without it.
    bool watermark_in_photo_space = false;
    // Keep the photo's transparency in Source::alpha (for output formats that store it).
    bool keep_alpha = false;
    // How the file is read; the codecs (CodecPhotoLoader()) when empty.
    PhotoLoader loader;
};

// A photo as loaded for composing.
struct Source {
    // 24-bit, upright, reduced for the preview when large; transparency the editor shows is laid on black.
    Bitmap picture;
    // The picture's size over the photo's: 1.0 unless the picture was reduced for the preview.
    double preview_scale_x = 1.0;
    double preview_scale_y = 1.0;
    // What the decoder found: format, size, depth, resolution, JPEG quality, frame count,
    // whether the file has transparency, and the metadata with the colour profile. The encoder writes from
    // these instead of reading the file again.
    codecs::ImageInfo info;
    // The transparency of the photo as read (width × height bytes, 255 opaque), kept only when asked for
    // and when the photo has any; empty otherwise.
    std::vector<uint8_t> alpha;
    // The conversion of the watermark's sRGB colours into the photo's space; null when the photo's colours
    // are sRGB or LoadOptions::watermark_in_photo_space was off.
    std::shared_ptr<const codecs::SrgbToPhotoSpace> to_photo_space;

    bool empty() const { return picture.empty(); }
    // This source with another picture of the same photo in place of its own (a frame of an animation).
    Source WithPicture(Bitmap other) const;
};

// The outcome of LoadPhoto: the source, or why the photo could not be read. A path without an extension
// loads nothing: ok, with an empty source.
struct LoadResult {
    bool ok = false;
    Source source;
    std::string error;
};

// Reads the photo at `path` for composing.
LoadResult LoadPhoto(const std::filesystem::path& path, const LoadOptions& options = {});

// What lives across compositions, owned by the caller and handed to every Compose: the textures and patterns
// of frame layers, decoded once per file and scale, and the conversions into each photo space met.
class ComposeCaches {
public:
    ComposeCaches();
    ~ComposeCaches();
    ComposeCaches(const ComposeCaches&) = delete;
    ComposeCaches& operator=(const ComposeCaches&) = delete;

    layers::PictureCache& pictures() { return pictures_; }
    // The reader of `inner` that converts into the space of `to_photo`, made once per profile and reader:
    // the picture cache tells converted textures apart by their reader, so a reader must live as long as
    // the cache.
    const layers::PictureReader& PhotoSpaceReader(const std::vector<uint8_t>& icc,
                                                  std::shared_ptr<const codecs::SrgbToPhotoSpace> to_photo,
                                                  const layers::PictureReader& inner);

private:
    struct PhotoSpace;
    layers::PictureCache pictures_;
    std::vector<std::unique_ptr<PhotoSpace>> photo_spaces_;
};

struct ComposeOptions {
    // What every layer's Draw reads: photo facts, fonts, the picture reader, dates, and the flags for output
    // (context.BatchRunning: preview-pixel lengths divided by the remembered scale, the crop cuts, no panel
    // previews) and for a drag (context.PointerDown: quick paths). Its picture cache is set from `caches`.
    layers::RenderContext context;
    // The editor's panels whose pending settings are drawn on top; none on the command line.
    PanelPreviews* previews = nullptr;
    // Kept between calls; without one, textures and patterns are read at every composition.
    ComposeCaches* caches = nullptr;
};

// The result of one composition.
struct Composition {
    Bitmap image;
    // What each layer of the stack measured (by stack index; empty for hidden layers), and what the pending
    // layers of the panel previews measured, by kind.
    std::vector<layers::LayerMeasurements> measurements;
    std::map<layers::LayerKind, layers::LayerMeasurements> pending_measurements;
    // The size the canvas takes: the composed stack's, before any panel preview.
    int canvas_width = 0;
    int canvas_height = 0;
};

// Composes the stack onto a copy of the source picture (or, given the source to keep, onto the picture
// itself): visible layers draw in stack order, a resize that asks to come first first, the crop layer last;
// then the panel previews (editor only). Each drawn layer's record keeps what the draw measured and text and
// image layers remember the preview scale (both are saved with the design; a photo drawn in its own colour
// space is drawn with converted copies, whose records take them instead); the composition holds the same
// measurements for the panels. An empty source composes nothing. Throws what a layer's draw throws.
Composition Compose(layers::LayerList& stack, const Source& source, const ComposeOptions& options);
Composition Compose(layers::LayerList& stack, Source&& source, const ComposeOptions& options);

// The preview size of a W × H picture that is reduced: 800 on the longer side, the other by the ratio.
struct PreviewSize {
    int width;
    int height;
};
PreviewSize ReducedPreviewSize(int W, int H);

}  // namespace lumetra::render
