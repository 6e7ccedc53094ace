#include "core/batch/batch_assembly.h"

#include <memory>
#include <optional>

#include "core/codecs/output_writer.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"
#include "core/render/composed_alpha.h"
#include "core/text/font_library.h"

namespace lumetra::batch {

namespace fs = std::filesystem;

namespace {

std::string MissingLine(const MissingPicture& m) {
    return "layer " + std::to_string(m.layer_index + 1) + ": the " + m.what + " \"" + m.path.string() + "\" " +
           m.reason;
}

std::string MissingMessage(const std::vector<MissingPicture>& pictures) {
    std::string text = "the design needs pictures that cannot be loaded:";
    for (const auto& m : pictures) text += "\n  " + MissingLine(m);
    return text;
}

// Why `path` cannot be read, or empty when it can.
std::string ReadProblem(const fs::path& path, const layers::PictureReader& reader) {
    if (path.empty()) return "is not set";
    if (!reader.Exists(path)) return "was not found";
    try {
        reader.Read(path);
    } catch (const std::exception& e) {
        return std::string("cannot be read (") + e.what() + ")";
    }
    return {};
}

// Everything a worker is built from, shared read-only by the factory's calls (which may come from any thread
// but are made one at a time by the run): the stack as the batch composes it, copied whole for each worker.
struct Blueprint {
    layers::LayerList stack;
    WorkerOptions options;
};

std::unique_ptr<Worker> BuildWorker(const Blueprint& b) {
    auto w = std::make_unique<Worker>();
    w->fonts = std::make_unique<text::FontLibrary>();
    w->renderer = std::make_unique<render::Renderer>(
        b.options.loader ? b.options.loader : render::CodecPhotoLoader(render::kDefaultMaxPixels, b.options.convert_to_srgb));
    w->renderer->context.fonts = w->fonts.get();
    w->renderer->WatermarkInPhotoSpace = b.options.watermark_in_photo_space;
    w->stack = b.stack.Clone();
    return w;
}

WorkerFactory Checked(std::shared_ptr<const Blueprint> blueprint) {
    auto missing = FindMissingPictures(blueprint->stack);
    if (!missing.empty()) throw MissingPictureError(std::move(missing));
    return [blueprint]() { return BuildWorker(*blueprint); };
}

}  // namespace

MissingPictureError::MissingPictureError(std::vector<MissingPicture> pictures)
    : Error(MissingMessage(pictures)), pictures_(std::move(pictures)) {}

std::vector<MissingPicture> FindMissingPictures(const layers::LayerList& stack, const layers::PictureReader& reader) {
    std::vector<MissingPicture> missing;
    size_t index = 0;
    for (const auto& layer : stack) {
        const size_t i = index++;
        if (!layer->Visible) continue;
        if (layer->ID == layers::kImageLayer) {
            const auto& l = static_cast<const layers::ImageLayer&>(*layer);
            if (l.logo_map.empty()) {
                std::string why = ReadProblem(l.Path, reader);
                missing.push_back({i, "logo", l.Path, why.empty() ? "was not loaded" : why});
            }
        } else if (layer->ID == layers::kFrameLayer) {
            const auto& f = static_cast<const layers::FrameLayer&>(*layer);
            // The texture is read while drawing, at the size of each photo: it must be readable now.
            if (f.Frame_layer.Texture) {
                std::string why = ReadProblem(f.Texture_Path, reader);
                if (!why.empty()) missing.push_back({i, "texture", f.Texture_Path, why});
            }
            if (f.Frame_layer.Frame && f.frame_map.empty()) {
                std::string why = ReadProblem(f.Frame_Path, reader);
                missing.push_back({i, "pattern frame", f.Frame_Path, why.empty() ? "has no transparency" : why});
            }
        }
    }
    return missing;
}

WorkerFactory MakeWorkerFactory(const design::ProjectData& project, const design::ProjectImportContext& import, WorkerOptions options) {
    auto b = std::make_shared<Blueprint>();
    b->stack = design::BuildLayers(project, import, nullptr);
    b->options = std::move(options);
    return Checked(std::move(b));
}

WorkerFactory MakeWorkerFactory(const layers::LayerList& stack, WorkerOptions options) {
    auto b = std::make_shared<Blueprint>();
    // A deep copy, pictures included: what the editor shows is what is written, and later edits in the
    // editor never reach a running batch.
    b->stack = stack.Clone();
    b->options = std::move(options);
    return Checked(std::move(b));
}

WorkerOptions WorkerOptionsFor(const codecs::OutputOptions& options) {
    WorkerOptions w;
    w.convert_to_srgb = options.color == codecs::ColorChoice::Srgb;
    w.watermark_in_photo_space = options.color == codecs::ColorChoice::Keep;
    return w;
}

// Formats whose files hold transparency of any amount.
bool StoresAlpha(codecs::OutputFormat f) {
    return f == codecs::OutputFormat::Webp || f == codecs::OutputFormat::Avif || f == codecs::OutputFormat::Jxl;
}

Encoder MakeEncoder(const codecs::OutputOptions& options) {
    return [options](const fs::path& target, const Bitmap& composed, const BatchPhoto& photo,
                     const FrameComposer& compose) {
        const codecs::ImageInfo info = codecs::Probe(photo.path);
        codecs::GifAnimation animation;
        const bool animated = info.format == codecs::ImageFormat::Gif && info.frame_count > 1;
        if (animated) animation = codecs::ReadGifAnimation(photo.path);
        // The renderer keeps no alpha: a photo with transparency is read again, as the worker read it, to
        // give the composed picture its alpha back. Only these photos, and only for formats that store it.
        std::vector<uint8_t> alpha;
        if (info.has_alpha && !animated && StoresAlpha(options.format)) {
            const render::PhotoLoader load =
                render::CodecPhotoLoader(render::kDefaultMaxPixels, options.color == codecs::ColorChoice::Srgb);
            alpha = render::ComposedAlpha(photo.path, load(photo.path, {}), composed);
        }
        const codecs::WriteSource source{photo.path, &info, animated ? &animation : nullptr,
                                         alpha.empty() ? nullptr : &alpha};
        return codecs::EncodeOutput(target, composed, source, options, compose);
    };
}

}  // namespace lumetra::batch
