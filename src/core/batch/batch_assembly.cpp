#include "core/batch/batch_assembly.h"

#include <memory>
#include <optional>

#include "core/codecs/output_writer.h"
#include "core/codecs/read_gif.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"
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
    w->load.loader =
        b.options.loader ? b.options.loader : render::CodecPhotoLoader(render::kDefaultMaxPixels, b.options.convert_to_srgb);
    w->load.watermark_in_photo_space = b.options.watermark_in_photo_space;
    w->load.keep_alpha = b.options.keep_alpha;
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

namespace {

// Formats whose files hold transparency of any amount.
bool StoresAlpha(codecs::OutputFormat f) {
    return f == codecs::OutputFormat::Webp || f == codecs::OutputFormat::Avif || f == codecs::OutputFormat::Jxl;
}

}  // namespace

WorkerOptions WorkerOptionsFor(const codecs::OutputOptions& options) {
    WorkerOptions w;
    w.convert_to_srgb = options.color == codecs::ColorChoice::Srgb;
    w.watermark_in_photo_space = options.color == codecs::ColorChoice::Keep;
    w.keep_alpha = StoresAlpha(options.format);
    return w;
}

BatchJob MakeBatchJob(std::vector<BatchPhoto> photos, std::string folder, const codecs::OutputOptions& options) {
    BatchJob job;
    for (const BatchPhoto& photo : photos) job.outputs.push_back(codecs::ChooseOutputType(options.format, photo.path));
    job.photos = std::move(photos);
    job.output_folder = std::move(folder);
    return job;
}

Encoder MakeEncoder(const codecs::OutputOptions& options) {
    return [options](const EncodeInput& in) {
        const bool animated = in.info.format == codecs::ImageFormat::Gif && in.info.frame_count > 1;
        codecs::GifAnimation animation;
        if (animated) animation = codecs::ReadGifAnimation(in.photo.path);
        // The renderer keeps no alpha: the worker gives it back for a photo with transparency, for the
        // formats that store it.
        const bool with_alpha = !in.alpha.empty() && !animated && StoresAlpha(options.format);
        const codecs::WriteSource source{in.photo.path, &in.info, animated ? &animation : nullptr,
                                         with_alpha ? &in.alpha : nullptr};
        return codecs::EncodeOutput(in.type, in.target, in.composed, source, options, in.compose);
    };
}

}  // namespace lumetra::batch
