/*
 * Turns a photo file into the source picture and composes layer stacks onto it. LoadPhoto decodes
 * the photo, possibly reduced, and resamples a large one to ReducedPreviewSize outside a batch
 * run. It sets the preview scales from the full size and picks the photo-space conversion for the
 * photo's ICC profile. Compose draws either the stack itself or converted copies of it, and does
 * nothing until a photo is loaded.
 */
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

// Lowercased extension with its dot; empty for a path without one, which LoadPhoto treats as
// nothing to load.
std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

// 15-bit pixels count as 16 bits in two bytes; any depth not listed gives {0, 0}.
SourceDepth DepthFromBitsPerPixel(int bpp) {
    switch (bpp) {
        case 1: return {1, 0};
        case 4: return {4, 0};
        case 8: return {8, 1};
        case 15:
        case 16: return {16, 2};
        case 24: return {24, 3};
        case 32: return {32, 4};
        default: return {0, 0};
    }
}

// r is height over width: 4000 × 3000 gives r = 0.75 and 800 × 600, while 3000 × 4000 gives 600 ×
// 800; a square takes the second branch, 800 × 800.
PreviewSize ReducedPreviewSize(int W, int H) {
    const double r = static_cast<double>(H) / W;
    if (H < W) return {Renderer::kPreviewLongSide, static_cast<int>(Round(r * Renderer::kPreviewLongSide))};
    return {static_cast<int>(Round(Renderer::kPreviewLongSide / r)), Renderer::kPreviewLongSide};
}

struct Renderer::PhotoSpace {
    std::vector<uint8_t> icc;
    const layers::PictureReader* inner;
    codecs::SrgbToPhotoSpace to_photo;
    PhotoSpacePictureReader reader;
};

Renderer::Renderer(PhotoLoader loader) : loader_(std::move(loader)) {}

// Entries match on both the profile and the inner reader, since the cached reader wraps that
// reader. Heap entries keep their addresses as the vector grows, so the raw pointers in
// photo_space_ and context.pictures stay valid.
const Renderer::PhotoSpace* Renderer::PhotoSpaceFor(const std::vector<uint8_t>& icc) {
    if (!WatermarkInPhotoSpace || !codecs::NeedsSrgbConversion(icc)) return nullptr;
    const layers::PictureReader* inner = context.pictures ? context.pictures : &layers::FilePictureReader();
    for (const auto& space : photo_spaces_)
        if (space->icc == icc && space->inner == inner) return space.get();
    codecs::SrgbToPhotoSpace to_photo(icc);
    photo_spaces_.push_back(std::shared_ptr<PhotoSpace>(new PhotoSpace{icc, inner, to_photo, {*inner, to_photo}}));
    return photo_spaces_.back().get();
}

bool Renderer::LoadPhoto(const std::filesystem::path& path) {
    const std::string ext = LowerExtension(path);
    if (ext.empty()) return true;
    LoadedPhoto photo;
    const PhotoSpace* space = nullptr;
    try {
        photo = loader_(path, PhotoRequest{!BatchRunning && ReduceLargePreviews});
        // Inside the try, so a failure building the conversion is reported like a read error and
        // nothing below changes.
        space = PhotoSpaceFor(photo.info.metadata.icc);
    } catch (const std::exception& e) {
        LastLoadError = e.what();
        return false;
    }
    // The photo's full size; a reduced decode hands over a smaller bitmap.
    const int W = photo.reduced ? photo.info.width : photo.bitmap.Width;
    const int H = photo.reduced ? photo.info.height : photo.bitmap.Height;
    if (W <= 0 || H <= 0) {
        LastLoadError = "the picture is empty";
        return false;
    }
    LastLoadError.clear();
    // Set only after a successful load, so a failed load keeps the previous photo's space along
    // with its picture.
    photo_space_ = space;

    double scale_x = 1.0, scale_y = 1.0;
    // Kept at full size in a batch run, with the option off, or at up to kPreviewPixelLimit
    // pixels: 800 × 600 (480000) is kept, 801 × 600 is reduced. A reduced decode is never kept.
    const bool keep = !photo.reduced &&
                      (BatchRunning || static_cast<int64_t>(W) * H < kPreviewPixelLimit + 1 || !ReduceLargePreviews);
    // Pictures whose transparency the editor shows are laid on black; other formats ignore their alpha.
    if (ShowsTransparency(path)) codecs::FlattenOnto(photo, Bgr{0, 0, 0});
    if (keep) {
        image_show = std::move(photo.bitmap);
    } else {
        const PreviewSize size = ReducedPreviewSize(W, H);
        // Scales come from the full size even for a reduced decode: 4000 × 3000 gives 800 × 600
        // and scales of 0.2.
        scale_x = static_cast<double>(size.width) / W;
        scale_y = static_cast<double>(size.height) / H;
        Bitmap reduced(size.width, size.height);
        photo.bitmap.SmoothResize(reduced);
        image_show = std::move(reduced);
    }
    PreviewScaleX = scale_x;
    PreviewScaleY = scale_y;
    CanvasWidth = image_show.Width;
    CanvasHeight = image_show.Height;
    source_depth = DepthFromBitsPerPixel(photo.info.bits_per_pixel());
    return true;
}

void Renderer::Compose(layers::LayerList& stack, PanelPreviews* previews) {
    // Nothing is drawn while a list is painted or before a photo is loaded; ComposedImage keeps
    // its last result.
    if (ListPainting || image_show.empty()) return;
    if (!photo_space_) return ComposeLayers(stack, previews, nullptr);
    // The stack is drawn as converted copies; the caller's layers keep their sRGB colours and pictures.
    layers::LayerList converted = stack.Clone();
    for (auto& layer : converted) ConvertIntoPhotoSpace(*layer, photo_space_->to_photo);
    // Puts the caller's reader back when this scope ends, also when a layer's draw throws.
    struct Restore {
        layers::RenderContext& context;
        const layers::PictureReader* pictures;
        ~Restore() { context.pictures = pictures; }
    } restore{context, context.pictures};
    context.pictures = &photo_space_->reader;
    ComposeLayers(converted, previews, photo_space_);
}

void Renderer::ComposeLayers(layers::LayerList& stack, PanelPreviews* previews, const PhotoSpace* space) {
    // In place, image_show is moved out and stays empty, so a later Compose returns at once.
    ComposedImage = ComposeInPlace ? std::move(image_show) : Bitmap::CreateCopy(image_show);
    context.BatchRunning = BatchRunning;
    context.PointerDown = PointerDown;
    context.picture_cache = &pictures_;
    const layers::PreviewScales scales{PreviewScaleX, PreviewScaleY};

    // Each layer takes the picture by move and hands the drawn one back. Its measurements go both
    // into its record and to the caller.
    auto apply = [&](layers::Layer& layer) {
        layers::DrawResult drawn = layer.Draw(std::move(ComposedImage), scales, context);
        ComposedImage = std::move(drawn.image);
        layer.KeepMeasurements(drawn.measured);
        return drawn.measured;
    };
    // Hidden layers remember the scale too: it is the design's, not the draw's.
    for (auto& layer : stack) layer->RememberPreviewScale(PreviewScaleX);
    Measurements.assign(stack.Count(), {});
    PendingMeasurements.clear();
    // A resize that asks to come first does, so text and logos are drawn at the output size; the crop always
    // comes last, wherever it stands in the stack.
    size_t first = stack.Count();
    // Only the first visible resize that asks for it moves forward. When none does, first stays at
    // Count(), which no index equals.
    for (size_t i = 0; i < stack.Count(); ++i) {
        const auto* resize = dynamic_cast<const layers::ResizeLayer*>(&stack[i]);
        if (resize && resize->Visible && resize->EffectivePanel().resize_first) {
            first = i;
            Measurements[i] = apply(stack[i]);
            break;
        }
    }
    size_t crop = stack.Count();
    // The crop layer is only noted here, visible or not, and drawn after all the others.
    for (size_t i = 0; i < stack.Count(); ++i) {
        layers::Layer& layer = stack[i];
        if (layer.ID == layers::kCropLayer)
            crop = i;
        else if (layer.Visible && i != first)
            Measurements[i] = apply(layer);
    }
    if (crop < stack.Count() && stack[crop].Visible) Measurements[crop] = apply(stack[crop]);
    CanvasWidth = ComposedImage.Width;
    CanvasHeight = ComposedImage.Height;

    if (!previews || BatchRunning) return;
    // A panel's pending layer is previewed only when the stack holds no layer of its kind. It is a
    // fresh sRGB layer, so it is converted here.
    for (auto kind : {layers::kTextLayer, layers::kImageLayer, layers::kFrameLayer, layers::kResizeLayer}) {
        if (stack.CountOf(kind) != 0) continue;
        if (auto pending = previews->PendingLayer(kind)) {
            if (space) ConvertIntoPhotoSpace(*pending, space->to_photo);
            pending->RememberPreviewScale(PreviewScaleX);
            PendingMeasurements[kind] = apply(*pending);
        }
    }
    // The crop frame goes on the finished picture, and only when the stack has no crop layer.
    if (previews->CropPreviewOn() && stack.CountOf(layers::kCropLayer) == 0) previews->ShowCropFrame(ComposedImage);
}

}  // namespace lumetra::render
