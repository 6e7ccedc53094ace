#include "core/render/renderer.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/codecs/alpha.h"
#include "core/render/composed_alpha.h"
#include "core/render/photo_space.h"
#include "core/base/error.h"
#include "core/imaging/rounding.h"
#include "core/layers/resize_layer.h"

namespace lumetra::render {

namespace {

std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

PreviewSize ReducedPreviewSize(int W, int H) {
    const double r = static_cast<double>(H) / W;
    if (H < W) return {kPreviewLongSide, static_cast<int>(Round(r * kPreviewLongSide))};
    return {static_cast<int>(Round(kPreviewLongSide / r)), kPreviewLongSide};
}

Source Source::WithPicture(Bitmap other) const {
    Source s;
    s.picture = std::move(other);
    s.preview_scale_x = preview_scale_x;
    s.preview_scale_y = preview_scale_y;
    s.info = info;
    s.to_photo_space = to_photo_space;
    return s;
}

LoadResult LoadPhoto(const std::filesystem::path& path, const LoadOptions& options) {
    LoadResult result;
    if (LowerExtension(path).empty()) {
        result.ok = true;
        return result;
    }
    LoadedPhoto photo;
    Source& source = result.source;
    try {
        const PhotoRequest request{!options.for_output && options.reduce_large_previews};
        photo = options.loader ? options.loader(path, request) : CodecPhotoLoader()(path, request);
        if (options.watermark_in_photo_space && codecs::NeedsSrgbConversion(photo.info.metadata.icc))
            source.to_photo_space = std::make_shared<const codecs::SrgbToPhotoSpace>(photo.info.metadata.icc);
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    // The photo's full size; a reduced decode hands over a smaller bitmap.
    const int W = photo.reduced ? photo.info.width : photo.bitmap.Width;
    const int H = photo.reduced ? photo.info.height : photo.bitmap.Height;
    if (W <= 0 || H <= 0) {
        result.error = "the picture is empty";
        return result;
    }
    const bool keep = !photo.reduced && (options.for_output || static_cast<int64_t>(W) * H < kPreviewPixelLimit + 1 ||
                                         !options.reduce_large_previews);
    // Pictures whose transparency the editor shows are laid on black; other formats ignore their alpha.
    if (ShowsTransparency(path)) codecs::FlattenOnto(photo, Bgr{0, 0, 0});
    if (keep) {
        source.picture = std::move(photo.bitmap);
    } else {
        const PreviewSize size = ReducedPreviewSize(W, H);
        source.preview_scale_x = static_cast<double>(size.width) / W;
        source.preview_scale_y = static_cast<double>(size.height) / H;
        Bitmap reduced(size.width, size.height);
        photo.bitmap.SmoothResize(reduced);
        source.picture = std::move(reduced);
    }
    source.info = std::move(photo.info);
    if (options.keep_alpha && keep) source.alpha = std::move(photo.alpha);
    result.ok = true;
    return result;
}

struct ComposeCaches::PhotoSpace {
    std::vector<uint8_t> icc;
    const layers::PictureReader* inner;
    PhotoSpacePictureReader reader;
};

ComposeCaches::ComposeCaches() = default;
ComposeCaches::~ComposeCaches() = default;

const layers::PictureReader& ComposeCaches::PhotoSpaceReader(const std::vector<uint8_t>& icc,
                                                             std::shared_ptr<const codecs::SrgbToPhotoSpace> to_photo,
                                                             const layers::PictureReader& inner) {
    for (const auto& space : photo_spaces_)
        if (space->icc == icc && space->inner == &inner) return space->reader;
    photo_spaces_.push_back(std::unique_ptr<PhotoSpace>(new PhotoSpace{icc, &inner, {inner, *to_photo}}));
    return photo_spaces_.back()->reader;
}

namespace {

// One composition: the layers drawn onto `image` in their order; each draw's measurements go into the layer's
// record and into the composition here, and nowhere else.
Composition ComposeLayers(layers::LayerList& stack, Bitmap image, double scale_x, double scale_y,
                          const layers::RenderContext& context, PanelPreviews* previews,
                          const codecs::SrgbToPhotoSpace* to_photo) {
    Composition out;
    out.image = std::move(image);
    const layers::PreviewScales scales{scale_x, scale_y};
    auto apply = [&](layers::Layer& layer) {
        layers::DrawResult drawn = layer.Draw(std::move(out.image), scales, context);
        out.image = std::move(drawn.image);
        layer.KeepMeasurements(drawn.measured);
        return drawn.measured;
    };
    // Hidden layers remember the scale too: it is the design's, not the draw's.
    for (auto& layer : stack) layer->RememberPreviewScale(scale_x);
    out.measurements.assign(stack.Count(), {});
    // A resize that asks to come first does, so text and logos are drawn at the output size; the crop always
    // comes last, wherever it stands in the stack.
    size_t first = stack.Count();
    for (size_t i = 0; i < stack.Count(); ++i) {
        const auto* resize = dynamic_cast<const layers::ResizeLayer*>(&stack[i]);
        if (resize && resize->Visible && resize->EffectivePanel().resize_first) {
            first = i;
            out.measurements[i] = apply(stack[i]);
            break;
        }
    }
    size_t crop = stack.Count();
    for (size_t i = 0; i < stack.Count(); ++i) {
        layers::Layer& layer = stack[i];
        if (layer.ID == layers::kCropLayer)
            crop = i;
        else if (layer.Visible && i != first)
            out.measurements[i] = apply(layer);
    }
    if (crop < stack.Count() && stack[crop].Visible) out.measurements[crop] = apply(stack[crop]);
    out.canvas_width = out.image.Width;
    out.canvas_height = out.image.Height;

    if (previews && !context.BatchRunning) {
        for (auto kind : {layers::kTextLayer, layers::kImageLayer, layers::kFrameLayer, layers::kResizeLayer}) {
            if (stack.CountOf(kind) != 0) continue;
            if (auto pending = previews->PendingLayer(kind)) {
                if (to_photo) ConvertIntoPhotoSpace(*pending, *to_photo);
                pending->RememberPreviewScale(scale_x);
                out.pending_measurements[kind] = apply(*pending);
            }
        }
        if (previews->CropPreviewOn() && stack.CountOf(layers::kCropLayer) == 0) previews->ShowCropFrame(out.image);
    }
    return out;
}

Composition ComposeOnto(layers::LayerList& stack, Bitmap image, const Source& source, const ComposeOptions& options) {
    ComposeCaches own;
    ComposeCaches& caches = options.caches ? *options.caches : own;
    layers::RenderContext context = options.context;
    context.picture_cache = &caches.pictures();
    if (!source.to_photo_space)
        return ComposeLayers(stack, std::move(image), source.preview_scale_x, source.preview_scale_y, context,
                             options.previews, nullptr);
    // The stack is drawn as converted copies; the caller's layers keep their sRGB colours and pictures.
    layers::LayerList converted = stack.Clone();
    for (auto& layer : converted) ConvertIntoPhotoSpace(*layer, *source.to_photo_space);
    const layers::PictureReader& inner = context.pictures ? *context.pictures : layers::FilePictureReader();
    context.pictures = &caches.PhotoSpaceReader(source.info.metadata.icc, source.to_photo_space, inner);
    return ComposeLayers(converted, std::move(image), source.preview_scale_x, source.preview_scale_y, context,
                         options.previews, source.to_photo_space.get());
}

}  // namespace

Composition Compose(layers::LayerList& stack, const Source& source, const ComposeOptions& options) {
    if (source.empty()) return {};
    return ComposeOnto(stack, Bitmap::CreateCopy(source.picture), source, options);
}

Composition Compose(layers::LayerList& stack, Source&& source, const ComposeOptions& options) {
    if (source.empty()) return {};
    Bitmap picture = std::move(source.picture);
    return ComposeOnto(stack, std::move(picture), source, options);
}

}  // namespace lumetra::render
