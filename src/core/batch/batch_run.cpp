#include "core/batch/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/base/error.h"
#include "core/batch/rename.h"
#include "core/layers/name_layer.h"

namespace lumetra::batch {

namespace fs = std::filesystem;

namespace {

// One photo composed and encoded, waiting for its turn to be written.
struct Prepared {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string reason;
};

const layers::RenameLayer* FirstNameLayer(const layers::LayerList& stack) {
    for (const auto& layer : stack)
        if (layer->ID == layers::kNameLayer) return static_cast<const layers::RenameLayer*>(layer.get());
    return nullptr;
}

class Run {
public:
    Run(const BatchJob& job, const Encoder& encode, std::vector<PlannedOutput> plan)
        : job_(job), encode_(encode), plan_(std::move(plan)) {}

    // Loads, composes and encodes photo i with one worker's renderer and stack.
    Prepared Prepare(Worker& w, size_t i) const {
        Prepared p;
        const BatchPhoto& photo = job_.photos[i];
        try {
            render::Renderer& r = *w.renderer;
            r.context.photo = &photo.facts;
            Stage(i, PhotoStage::Reading);
            if (!r.LoadPhoto(photo.path)) {
                p.reason = "cannot be read: " + (r.LastLoadError.empty() ? "unknown error" : r.LastLoadError);
                return p;
            }
            Stage(i, PhotoStage::Composing);
            r.Compose(w.stack);
            Bitmap composed = std::move(r.ComposedImage);
            const FrameComposer compose = [&](const Bitmap& frame) {
                r.image_show = Bitmap::CreateCopy(frame);
                r.Compose(w.stack);
                return std::move(r.ComposedImage);
            };
            Stage(i, PhotoStage::Encoding);
            p.bytes = encode_(Target(i), composed, photo, compose);
            p.ok = true;
        } catch (const std::exception& e) {
            p.reason = e.what();
        }
        return p;
    }

    void Stage(size_t i, PhotoStage stage) const {
        if (job_.stage_observer) job_.stage_observer(i, stage);
    }

    // The output path of photo i before any clash with a file on disk is settled.
    const fs::path& Target(size_t i) const { return plan_[i].target; }
    const PlannedOutput& Planned(size_t i) const { return plan_[i]; }

private:
    const BatchJob& job_;
    const Encoder& encode_;
    std::vector<PlannedOutput> plan_;
};

// Workers prepare photos ahead of the writing loop, at most `window` photos beyond the one in hand, so memory
// stays bounded; the loop takes the results strictly in photo order.
class WorkerPool {
public:
    WorkerPool(const Run& run, std::vector<std::unique_ptr<Worker>> workers, size_t begin, size_t end)
        : run_(run), results_(end), ready_(end, false), window_(workers.size()), next_(begin), frontier_(begin) {
        for (auto& w : workers)
            threads_.emplace_back([this, worker = std::move(w)]() mutable { Work(*worker); });
    }
    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            abort_ = true;
        }
        changed_.notify_all();
        for (auto& t : threads_) t.join();
    }

    Prepared Take(size_t i) {
        std::unique_lock lock(mutex_);
        frontier_ = i;
        changed_.notify_all();
        changed_.wait(lock, [&] { return ready_[i]; });
        return std::move(results_[i]);
    }

private:
    void Work(Worker& w) {
        for (;;) {
            size_t i;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return abort_ || next_ >= results_.size() || next_ <= frontier_ + window_; });
                if (abort_ || next_ >= results_.size()) return;
                i = next_++;
            }
            Prepared p = run_.Prepare(w, i);
            {
                std::lock_guard lock(mutex_);
                results_[i] = std::move(p);
                ready_[i] = true;
            }
            changed_.notify_all();
        }
    }

    const Run& run_;
    std::vector<Prepared> results_;
    std::vector<bool> ready_;
    size_t window_;
    size_t next_;
    size_t frontier_;
    bool abort_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

}  // namespace

bool RenameOn(const layers::LayerList& stack) {
    const layers::RenameLayer* layer = FirstNameLayer(stack);
    return layer && layer->Visible;
}

std::vector<RenameRow> RenameRowsFromLayer(const layers::RenameLayer& layer, const std::vector<std::string>& file_names) {
    RenameOptions o;
    o.name_pattern = layer.name;
    o.ext_pattern = layer.ext;
    o.numeric = layer.name_layer.by_123;
    // A letter start is kept as its one letter; its number counts from A = 0.
    o.start = o.numeric ? layer.name_layer.begin_point : static_cast<long long>(layer.name_layer.begin_abc) - 65;
    o.step = layer.name_layer.skip;
    o.case_option = layer.name_layer.option;
    return ComputeNewNames(file_names, o);
}

std::vector<std::string> NewNamesFromStack(const layers::LayerList& stack, const std::vector<BatchPhoto>& photos) {
    const layers::RenameLayer* layer = FirstNameLayer(stack);
    if (!layer || !layer->Visible) return {};
    std::vector<std::string> names;
    for (const auto& p : photos) names.push_back(p.path.filename().string());
    std::vector<std::string> result;
    for (auto& row : RenameRowsFromLayer(*layer, names)) result.push_back(std::move(row.new_name));
    return result;
}

std::vector<PlannedOutput> PlanJobOutputs(const BatchJob& job, const std::vector<std::string>& new_names) {
    std::vector<fs::path> wanted;
    std::vector<std::string> extensions;
    for (size_t i = 0; i < job.photos.size(); ++i) {
        const BatchPhoto& photo = job.photos[i];
        const std::string name = i < new_names.size() ? new_names[i] : photo.path.filename().string();
        extensions.push_back(job.output_extension(photo.path));
        wanted.push_back(OutputTarget(job.output_folder, name, extensions.back()));
    }
    return PlanOutputs(wanted, extensions);
}

BatchResult RunBatch(const BatchJob& job, const WorkerFactory& make_worker, const Encoder& encode,
                     BatchEvents& events, UploadStep* upload, const std::atomic<bool>& StopRequested) {
    BatchResult result;
    if (job.output_folder.empty()) {
        result.outcome = BatchOutcome::NoOutputFolder;
        return result;
    }
    if (!job.dry_run) {
        std::error_code ec;
        const fs::path folder(job.output_folder);
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (!fs::is_directory(folder, ec)) {
                result.outcome = BatchOutcome::OutputFolderUnusable;
                return result;
            }
        }
        RemoveStaleTemporaryFiles(folder);
    }

    const size_t count = job.photos.size();
    const size_t begin = job.shard ? std::min(job.shard->begin, count) : 0;
    const size_t end = job.shard ? std::clamp(job.shard->end, begin, count) : count;

    // Every worker is made here, so a design that cannot be set up fails before any photo. A dry run needs
    // one, for the rename layer.
    const size_t jobs = job.dry_run ? 1
                                    : std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(1, job.jobs)),
                                                                           std::max<size_t>(end - begin, 1)));
    std::vector<std::unique_ptr<Worker>> workers;
    for (size_t k = 0; k < jobs; ++k) {
        auto w = make_worker();
        w->renderer->BatchRunning = true;
        w->renderer->ComposeInPlace = true;
        w->renderer->PointerDown = false;
        workers.push_back(std::move(w));
    }
    // A rename that cannot give names stops the run here, before any photo is written.
    if (const layers::RenameLayer* rename = FirstNameLayer(workers[0]->stack); rename && rename->Visible) {
        if (const std::string problem = RenamePatternProblem(rename->name); !problem.empty()) throw Error(problem);
    }
    std::vector<std::string> names = job.new_names;
    if (names.empty() && !workers.empty()) names = NewNamesFromStack(workers[0]->stack, job.photos);
    if (!RenameOn(workers[0]->stack)) names.clear();
    const Run run(job, encode, PlanJobOutputs(job, names));

    // Names a "_CopyN" for a clash with a file on disk must not take: those planned for this run's photos
    // (another shard may be writing them now) and the copies this run has made.
    ReservedNames reserved;
    for (size_t i = 0; i < count; ++i) reserved.insert(run.Target(i).string());

    // One worker composes on this thread; more run in a pool ahead of the writing loop.
    std::unique_ptr<WorkerPool> pool;
    if (jobs > 1 && !job.dry_run) pool = std::make_unique<WorkerPool>(run, std::move(workers), begin, end);

    bool overwrite_all = false;
    bool skip_all = false;
    bool save_as_copy = false;  // the last answer asked for a copy
    result.outcome = BatchOutcome::Completed;
    result.task_count = end - begin;
    for (size_t i = begin; i < end; ++i) {
        const BatchPhoto& photo = job.photos[i];
        if (StopRequested) {
            result.outcome = BatchOutcome::Stopped;
            result.task_count = i - begin;
            break;
        }
        events.PhotoStarted(i, i + 1, count);
        Prepared p;
        if (job.dry_run)
            p.ok = true;
        else
            p = pool ? pool->Take(i) : run.Prepare(*workers[0], i);
        if (!p.ok) {
            result.failures.push_back({i, p.reason});
            events.PhotoFailed(i, p.reason);
            continue;
        }
        const PlannedOutput& planned = run.Planned(i);
        const std::string extension = job.output_extension(photo.path);
        fs::path target = planned.target;
        result.last_target = target;
        std::error_code ec;
        const bool clash = target.string() == photo.path.string() || fs::exists(fs::symlink_status(target, ec));
        if (clash && !overwrite_all && !skip_all) {
            switch (events.AskClash(target)) {
                case ClashAnswer::OverwriteAll: overwrite_all = true, save_as_copy = false; break;
                case ClashAnswer::SaveAsCopy: save_as_copy = true; break;
                case ClashAnswer::SkipAll: skip_all = true, save_as_copy = false; break;
                case ClashAnswer::Cancel:
                    result.outcome = BatchOutcome::Cancelled;
                    result.task_count = i - begin;
                    break;
            }
            if (result.outcome == BatchOutcome::Cancelled) break;
        }
        if (clash && skip_all) {
            // The existing file stays, and its name stays taken for the copies of later photos.
            reserved.insert(target.string());
            result.skipped.push_back(target);
            events.PhotoSkipped(i, target);
            continue;
        }
        const bool replace = clash && !save_as_copy;
        // Copies of a photo whose name another photo of the run has are numbered from that shared name.
        const fs::path copy_base = planned.wanted.empty() ? planned.target : planned.wanted;
        if (clash && save_as_copy) {
            target = CopyTarget(copy_base, extension, reserved);
            result.last_target = target;
        }
        bool taken_meanwhile = false;
        try {
            if (!job.dry_run) run.Stage(i, PhotoStage::Writing);
            if (job.dry_run) {
                // Nothing written: the name stays reserved so later copies move on as they would.
            } else if (replace) {
                PlaceReplacing(target, p.bytes);
            } else {
                // Another program (or a second run into the same folder) may have taken the name since the
                // check: the file then moves on to the next free "_CopyN" and nothing is replaced.
                target = PlaceWithoutReplacing(target, p.bytes, [&](const fs::path& taken) {
                    reserved.insert(taken.string());
                    taken_meanwhile = true;
                    return CopyTarget(copy_base, extension, reserved);
                });
                result.last_target = target;
            }
            reserved.insert(target.string());
            if (taken_meanwhile)
                result.renamed.push_back({i, planned.target, target, RenamedOutput::Why::NameTaken});
            else if (!planned.wanted.empty())
                result.renamed.push_back({i, planned.wanted, target, RenamedOutput::Why::SameNameInRun});
            result.written.push_back(target);
            events.PhotoWritten(i, target);
            if (upload && !job.dry_run) {
                run.Stage(i, PhotoStage::Uploading);
                if (!upload->Upload(target, StopRequested)) ++result.upload_failures;
            }
        } catch (const std::exception& e) {
            result.failures.push_back({i, e.what()});
            events.PhotoFailed(i, e.what());
            continue;
        }
        if (StopRequested) {
            // The photo in hand was finished (and its upload done or abandoned): it counts.
            result.outcome = BatchOutcome::Stopped;
            result.task_count = i + 1 - begin;
            break;
        }
    }
    pool.reset();
    return result;
}

}  // namespace lumetra::batch
