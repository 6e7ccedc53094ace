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

#include "core/batch/output_paths.h"
#include "core/batch/rename.h"
#include "core/imaging/bitmap.h"
#include "core/layers/layer_list.h"
#include "core/layers/name_layer.h"
#include "core/layers/photo_facts.h"
#include "core/render/renderer.h"
#include "core/text/font_library.h"

namespace lumetra::batch {

// The messages that end a run before any photo.
inline constexpr const char* kNoOutputFolderMessage = "Please choose an output folder.";
inline constexpr const char* kOutputFolderUnusableMessage = "The output folder cannot be used. Please choose another one.";

struct BatchPhoto {
    std::filesystem::path path;
    layers::PhotoFacts facts;  // name, size text, date text and EXIF values, for placeholders
};

// The answers of the save-as-copy window.
enum class ClashAnswer {
    OverwriteAll,  // overwrite this file and every later clash of the run
    SaveAsCopy,    // write this one under a "_CopyN" name; ask again next time
    SkipAll,       // leave this file and every later existing one as they are; the photo is not written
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
    // The target exists and the answer was to skip existing files: nothing was written for the photo.
    virtual void PhotoSkipped(size_t /*index*/, const std::filesystem::path& /*target*/) {}
};

// Uploads each written file when the run has upload on. `stop` is the run's stop flag: an upload still
// running when it is set is abandoned (and counts as failed). Returns whether the file was uploaded.
class UploadStep {
public:
    virtual ~UploadStep() = default;
    virtual bool Upload(const std::filesystem::path& file, const std::atomic<bool>& stop) = 0;
};

// One worker's own renderer and copy of the layer stack.
struct Worker {
    std::unique_ptr<text::FontLibrary> fonts;  // the renderer's context points at it
    std::unique_ptr<render::Renderer> renderer;
    layers::LayerList stack;
};
using WorkerFactory = std::function<std::unique_ptr<Worker>()>;

// Composes one frame of an animated source with the worker's stack.
using FrameComposer = std::function<Bitmap(const Bitmap& frame)>;

// The bytes of the output file for one photo: `target` gives the output type by its extension, `composed`
// is the finished picture; animated sources use `compose` for every frame.
using Encoder = std::function<std::vector<uint8_t>(const std::filesystem::path& target, const Bitmap& composed,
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
    // Only these photos are processed (one shard of a run spread over several processes or machines);
    // output names, "_CopyN" names and photo numbers are those of the whole list.
    std::optional<ShardRange> shard;
    // Every output name and clash is worked out and reported as in a real run, but nothing is composed or
    // written and nothing is uploaded.
    bool dry_run = false;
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

// A photo written under another name than its own output name, without any question asked.
struct RenamedOutput {
    enum class Why {
        SameNameInRun,  // an earlier photo of the run has the same output name ("a.jpg" and "a.png")
        NameTaken,      // the name was taken by someone else between the check and the write
    };
    size_t index;
    std::filesystem::path wanted;
    std::filesystem::path written;
    Why why;
};

struct BatchResult {
    BatchOutcome outcome = BatchOutcome::Completed;
    // The photos the loop finished, written or failed: all of them when it ran through; when it was
    // stopped or cancelled, those before the photo in hand, plus that photo when it was finished before the
    // stop was seen. For a shard, counted within its slice.
    size_t task_count = 0;
    // The output path worked out for the last photo the loop reached; empty when it never got that far.
    std::filesystem::path last_target;
    std::vector<std::filesystem::path> written;  // in a dry run: what would be written
    std::vector<BatchFailure> failures;
    std::vector<RenamedOutput> renamed;
    std::vector<std::filesystem::path> skipped;  // existing files left as they were (ClashAnswer::SkipAll)
    size_t upload_failures = 0;
};

// Runs the batch. The caller owns `StopRequested`: the run only reads it (a stop set before the run starts
// stops it before the first photo). It may be set from any thread; the loop checks it before each photo and
// after each photo's upload, and an upload in progress is abandoned.
BatchResult RunBatch(const BatchJob& job, const WorkerFactory& make_worker, const Encoder& encode,
                     BatchEvents& events, UploadStep* upload, const std::atomic<bool>& StopRequested);

// Each photo's output path before any clash with a file on disk is settled: its own or new name in the
// output folder, and a "_CopyN" name for a photo whose name an earlier one of the run already has.
std::vector<PlannedOutput> PlanJobOutputs(const BatchJob& job, const std::vector<std::string>& new_names);

// The old and new name of each file as a rename layer names them (visible or not): the rename panel's list
// and the batch run both come from here, so the list shows exactly the names the run writes.
std::vector<RenameRow> RenameRowsFromLayer(const layers::RenameLayer& layer, const std::vector<std::string>& file_names);

// The rename layer's new names for the photos, or an empty list when the stack has no visible rename layer.
std::vector<std::string> NewNamesFromStack(const layers::LayerList& stack, const std::vector<BatchPhoto>& photos);

// Whether renaming is on: the first rename layer of the stack exists and is visible.
bool RenameOn(const layers::LayerList& stack);

}  // namespace lumetra::batch
