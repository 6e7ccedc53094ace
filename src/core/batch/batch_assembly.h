#pragma once
// Putting a batch run together: the workers that compose photos (each with its own renderer, fonts and copy
// of the design) and the encoder that turns a composed picture into the output file's bytes. The command
// line and the desktop program's batch window build their runs with these same functions.

#include <filesystem>
#include <string>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/design/project_file.h"
#include "core/codecs/output_options.h"
#include "core/base/error.h"
#include "core/layers/layer_list.h"
#include "core/layers/picture_reader.h"
#include "core/render/renderer.h"

namespace lumetra::batch {

// A picture a layer of the design needs and that cannot be loaded.
struct MissingPicture {
    size_t layer_index;  // position in the stack, 0 lowest
    std::string what;    // "logo", "texture" or "pattern frame"
    std::filesystem::path path;
    std::string reason;
};

// The design cannot be applied: a layer's picture is missing. what() names every file; the desktop program
// offers to locate them from `pictures`.
class MissingPictureError : public Error {
public:
    explicit MissingPictureError(std::vector<MissingPicture> pictures);
    const std::vector<MissingPicture>& pictures() const { return pictures_; }

private:
    std::vector<MissingPicture> pictures_;
};

// The pictures of the visible layers of `stack` that are not there: a logo layer without its logo, a frame
// whose texture is on but cannot be read, a frame whose pattern is on but was not loaded.
std::vector<MissingPicture> FindMissingPictures(const layers::LayerList& stack,
                                                const layers::PictureReader& reader = layers::FilePictureReader());

struct WorkerOptions {
    // How photos are read; the codecs when empty.
    render::PhotoLoader loader;
    // With the codecs' loader: photos in another RGB space are converted to sRGB as they are read (the
    // output writer then tags them sRGB; see codecs::ColourChoice).
    bool convert_to_srgb = false;
    // Photos keep their own colour profile: on one that is not sRGB, the watermark's colours are converted
    // into the photo's space before drawing (render::LoadOptions::watermark_in_photo_space).
    bool watermark_in_photo_space = false;
    // Photos keep their transparency beside the composed picture, for output formats that store it.
    bool keep_alpha = false;
};

// The worker options an output choice needs.
WorkerOptions WorkerOptionsFor(const codecs::OutputOptions& options);

// Workers composing the design read from a project file. The design is checked once, here: a layer whose
// picture cannot be loaded throws MissingPictureError before any photo is touched.
WorkerFactory MakeWorkerFactory(const design::ProjectData& project, const design::ProjectImportContext& import,
                                WorkerOptions options = {});

// Workers composing a snapshot of the editor's live stack, taken now: later edits do not reach a running
// batch. The layers alone decide what is written. Pictures held only in memory (a logo that no file holds)
// are carried over with the copy. Throws MissingPictureError as above.
WorkerFactory MakeWorkerFactory(const layers::LayerList& stack, WorkerOptions options = {});

// A run of `photos` into `folder`, each photo's output type (and so its extension) decided here, once, from
// the chosen format. The caller adds the rest (workers, shard, dry run, ...).
BatchJob MakeBatchJob(std::vector<BatchPhoto> photos, std::string folder, const codecs::OutputOptions& options);

// The output file's bytes in the photo's output type with the chosen options, written from what the worker
// found in the photo; an animated GIF source has every frame composed.
Encoder MakeEncoder(const codecs::OutputOptions& options);

}  // namespace lumetra::batch
