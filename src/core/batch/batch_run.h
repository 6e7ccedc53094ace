#pragma once
// The batch run: every photo of the list is loaded, composed with the layer stack at full size, written to the
// output folder (renamed when the rename layer is on, clashes settled by asking) and optionally uploaded.
//
// Several workers may compose photos at once, each with its own renderer and its own copy of the stack; the
// output paths, the clash questions, the files written, the task count and the order of every report are
// decided on the calling thread in photo order, so the result is the same for any number of workers.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/imaging/fast_bmp.h"
#include "core/layers/layer_list.h"
#include "core/layers/photo_facts.h"
#include "core/render/renderer.h"
#include "core/text/font_library.h"

namespace lumetra::batch {

// The messages that end a run before any photo.
inline constexpr const char* kNoOutputFolderMessage = "          Please select output folder!";
inline constexpr const char* kOutputFolderUnusableMessage = "          Error! current path is disabled!";

struct BatchPhoto {
    std::filesystem::path path;
    layers::PhotoFacts facts;  // name, size text, date text and EXIF values, for placeholders
};

// The answers of the save-as-copy window.
enum class ClashAnswer {
    OverwriteAll,  // overwrite this file and every later clash of the run
    SaveAsCopy,    // write this one under a "_CopyN" name; ask again next time
    Cancel,        // stop the run; this photo is not written
};

// What the run asks and tells its caller. All calls come from the thread that called RunBatch.
class BatchEvents {
public:
    virtual ~BatchEvents() = default;
    // The target (or the source itself) exists: what to do.
    virtual ClashAnswer AskClash(const std::filesystem::path& target) = 0;
    // Photo `index` (0-based) is about to be processed; `progress` counts from 1.
    virtual void PhotoStarted(size_t /*index*/, size_t /*progress*/, size_t /*count*/) {}
    virtual void PhotoWritten(size_t /*index*/, const std::filesystem::path& /*target*/) {}
    // A photo that could not be read, composed or written: skipped, the run goes on.
    virtual void PhotoFailed(size_t /*index*/, const std::string& /*reason*/) {}
};

// Uploads each written file when the run has upload on.
class UploadStep {
public:
    virtual ~UploadStep() = default;
    virtual void Upload(const std::filesystem::path& file) = 0;
};

// One worker's own renderer and copy of the layer stack.
struct Worker {
    std::unique_ptr<text::FontLibrary> fonts;  // the renderer's context points at it
    std::unique_ptr<render::Renderer> renderer;
    layers::LayerList stack;
};
using WorkerFactory = std::function<std::unique_ptr<Worker>()>;

// Composes one frame of an animated source with the worker's stack.
using FrameComposer = std::function<TFastBMP(const TFastBMP& frame)>;

// The bytes of the output file for one photo: `target` gives the output type by its extension, `composed`
// is the finished picture; animated sources use `compose` for every frame.
using Encoder = std::function<std::vector<uint8_t>(const std::filesystem::path& target, const TFastBMP& composed,
                                                   const BatchPhoto& photo, const FrameComposer& compose)>;

// The steps of one photo, for a progress display that shows what a long photo is doing.
enum class PhotoStage { Reading, Composing, Encoding, Writing, Uploading };

struct BatchJob {
    std::vector<BatchPhoto> photos;
    std::string output_folder;  // as typed; created with its parents when missing
    // The output extension without its dot for one source: fixed per format, or the source's own.
    std::function<std::string(const std::filesystem::path& source)> output_extension;
    // The rename list's new names (one per photo), as the editor's rename panel shows them. When empty and the
    // stack's rename layer is on, they are computed from that layer.
    std::vector<std::string> new_names;
    int jobs = 1;
    // Told when photo `index` enters a stage; called from the workers' threads too, so it must be thread-safe.
    std::function<void(size_t index, PhotoStage stage)> stage_observer;
};

enum class BatchOutcome {
    Completed,             // ran through every photo
    Stopped,               // the stop flag was set
    Cancelled,             // cancelled in the save-as-copy question
    NoOutputFolder,        // kNoOutputFolderMessage
    OutputFolderUnusable,  // kOutputFolderUnusableMessage
};

struct BatchFailure {
    size_t index;
    std::string reason;
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Completed;
    // Where the loop stopped: the photo count when it ran through, else the index of the photo in hand.
    // Photos that failed count as tasks.
    size_t task_count = 0;
    // The output path worked out for the last photo the loop reached; empty when it never got that far.
    std::filesystem::path LastOutputPath;
    std::vector<std::filesystem::path> written;
    std::vector<BatchFailure> failures;
};

// Runs the batch. `StopRequested` may be set from any thread; the loop checks it before each photo and after
// each photo's upload.
BatchResult RunBatch(const BatchJob& job, const WorkerFactory& make_worker, const Encoder& encode,
                     BatchEvents& events, UploadStep* upload, std::atomic<bool>& StopRequested);

// The output path of one photo: `name` (its own file name or its new name, made safe) in `folder`, with
// everything after its last "." replaced by `extension` when that is not empty ("." + extension appended
// when the name has no ".").
std::filesystem::path OutputTarget(const std::filesystem::path& folder, const std::string& name,
                                   const std::string& extension);

// "name_CopyN.ext" beside `target`, N the smallest number from 1 for which no file exists.
std::filesystem::path CopyTarget(const std::filesystem::path& target, const std::string& extension);

// The rename layer's new names for the photos, or an empty list when the stack has no visible rename layer.
std::vector<std::string> NewNamesFromStack(const layers::LayerList& stack, const std::vector<BatchPhoto>& photos);

// Whether renaming is on: the first rename layer of the stack exists and is visible.
bool RenameOn(const layers::LayerList& stack);

}  // namespace lumetra::batch
