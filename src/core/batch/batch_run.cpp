#include "core/batch/batch_run.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/atomic_file.h"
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

const layers::TNameLayer* FirstNameLayer(const layers::LayerList& stack) {
    for (const auto& layer : stack)
        if (layer->ID == layers::kNameLayer) return static_cast<const layers::TNameLayer*>(layer.get());
    return nullptr;
}

class Run {
public:
    Run(const BatchJob& job, const Encoder& encode, std::vector<std::string> names)
        : job_(job), encode_(encode), names_(std::move(names)) {}

    // Loads, composes and encodes photo i with one worker's renderer and stack.
    Prepared Prepare(Worker& w, size_t i) const {
        Prepared p;
        const BatchPhoto& photo = job_.photos[i];
        try {
            render::Renderer& r = *w.renderer;
            r.context.photo = &photo.facts;
            if (!r.LoadPhoto(photo.path)) {
                p.reason = "cannot be read: " + (r.LastLoadError.empty() ? "unknown error" : r.LastLoadError);
                return p;
            }
            r.Compose(w.stack);
            TFastBMP composed = std::move(r.ComposedImage);
            const FrameComposer compose = [&](const TFastBMP& frame) {
                r.image_show = TFastBMP::CreateCopy(frame);
                r.Compose(w.stack);
                return std::move(r.ComposedImage);
            };
            p.bytes = encode_(Target(i), composed, photo, compose);
            p.ok = true;
        } catch (const std::exception& e) {
            p.reason = e.what();
        }
        return p;
    }

    // The output path of photo i before any clash is settled.
    fs::path Target(size_t i) const {
        const BatchPhoto& photo = job_.photos[i];
        const std::string name = i < names_.size() ? names_[i] : photo.path.filename().string();
        return OutputTarget(job_.output_folder, name, job_.output_extension(photo.path));
    }

private:
    const BatchJob& job_;
    const Encoder& encode_;
    std::vector<std::string> names_;
};

// Workers prepare photos ahead of the writing loop, at most `window` photos beyond the one in hand, so memory
// stays bounded; the loop takes the results strictly in photo order.
class WorkerPool {
public:
    WorkerPool(const Run& run, std::vector<std::unique_ptr<Worker>> workers, size_t count)
        : run_(run), results_(count), ready_(count, false), window_(workers.size()) {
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
    size_t next_ = 0;
    size_t frontier_ = 0;
    bool abort_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

}  // namespace

fs::path OutputTarget(const fs::path& folder, const std::string& name, const std::string& extension) {
    std::string file = SafeFileName(name);
    if (!extension.empty()) {
        // Only the file name's own extension is replaced: a "." in a folder name is never touched.
        const size_t dot = file.rfind('.');
        file = (dot == std::string::npos ? file : file.substr(0, dot)) + "." + extension;
        file = SafeFileName(file);
    }
    return folder / file;
}

fs::path CopyTarget(const fs::path& target, const std::string& extension) {
    const std::string stem = target.stem().string();
    for (unsigned long n = 1;; ++n) {
        fs::path candidate = target.parent_path() / (stem + "_Copy" + std::to_string(n) + "." + extension);
        std::error_code ec;
        if (!fs::exists(candidate, ec)) return candidate;
    }
}

bool RenameOn(const layers::LayerList& stack) {
    const layers::TNameLayer* layer = FirstNameLayer(stack);
    return layer && layer->Visible;
}

std::vector<std::string> NewNamesFromStack(const layers::LayerList& stack, const std::vector<BatchPhoto>& photos) {
    const layers::TNameLayer* layer = FirstNameLayer(stack);
    if (!layer || !layer->Visible) return {};
    RenameOptions o;
    o.name_pattern = layer->name;
    o.ext_pattern = layer->ext;
    o.numeric = layer->name_layer.by_123;
    // A letter start is kept as its one letter; its number counts from A = 0.
    o.start = o.numeric ? layer->name_layer.begin_point : static_cast<long long>(layer->name_layer.begin_abc) - 65;
    o.step = layer->name_layer.skip;
    o.case_option = layer->name_layer.option;
    std::vector<std::string> names;
    for (const auto& p : photos) names.push_back(p.path.filename().string());
    std::vector<std::string> result;
    for (auto& row : ComputeNewNames(names, o)) result.push_back(std::move(row.new_name));
    return result;
}

BatchResult RunBatch(const BatchJob& job, const WorkerFactory& make_worker, const Encoder& encode,
                     BatchEvents& events, UploadStep* upload, std::atomic<bool>& StopRequested) {
    BatchResult result;
    if (job.output_folder.empty()) {
        result.outcome = BatchOutcome::NoOutputFolder;
        return result;
    }
    {
        std::error_code ec;
        const fs::path folder(job.output_folder);
        if (!fs::is_directory(folder, ec)) {
            fs::create_directories(folder, ec);
            if (!fs::is_directory(folder, ec)) {
                result.outcome = BatchOutcome::OutputFolderUnusable;
                return result;
            }
        }
    }
    StopRequested = false;

    // Every worker is made here, so a design that cannot be set up fails before any photo.
    const size_t count = job.photos.size();
    const size_t jobs = std::max<size_t>(1, std::min<size_t>(static_cast<size_t>(std::max(1, job.jobs)), count));
    std::vector<std::unique_ptr<Worker>> workers;
    for (size_t k = 0; k < jobs; ++k) {
        auto w = make_worker();
        w->renderer->BatchRunning = true;
        w->renderer->ComposeInPlace = true;
        w->renderer->PointerDown = false;
        workers.push_back(std::move(w));
    }
    std::vector<std::string> names = job.new_names;
    if (names.empty() && !workers.empty()) names = NewNamesFromStack(workers[0]->stack, job.photos);
    const Run run(job, encode, RenameOn(workers[0]->stack) ? std::move(names) : std::vector<std::string>{});

    // One worker composes on this thread; more run in a pool ahead of the writing loop.
    std::unique_ptr<WorkerPool> pool;
    if (jobs > 1) pool = std::make_unique<WorkerPool>(run, std::move(workers), count);

    bool overwrite_all = false;
    bool save_as_copy = false;  // the last answer asked for a copy
    result.outcome = BatchOutcome::Completed;
    result.task_count = count;
    for (size_t i = 0; i < count; ++i) {
        const BatchPhoto& photo = job.photos[i];
        if (StopRequested) {
            result.outcome = BatchOutcome::Stopped;
            result.task_count = i;
            break;
        }
        events.PhotoStarted(i, i + 1, count);
        Prepared p = pool ? pool->Take(i) : run.Prepare(*workers[0], i);
        if (!p.ok) {
            result.failures.push_back({i, p.reason});
            events.PhotoFailed(i, p.reason);
            continue;
        }
        fs::path target = run.Target(i);
        result.LastOutputPath = target;
        std::error_code ec;
        if ((target.string() == photo.path.string() || fs::exists(target, ec)) && !overwrite_all) {
            switch (events.AskClash(target)) {
                case ClashAnswer::OverwriteAll: overwrite_all = true, save_as_copy = false; break;
                case ClashAnswer::SaveAsCopy: save_as_copy = true; break;
                case ClashAnswer::Cancel:
                    result.outcome = BatchOutcome::Cancelled;
                    result.task_count = i;
                    break;
            }
            if (result.outcome == BatchOutcome::Cancelled) break;
        }
        if (save_as_copy && fs::exists(target, ec)) {
            target = CopyTarget(target, job.output_extension(photo.path));
            result.LastOutputPath = target;
        }
        try {
            WriteFileAtomically(target, p.bytes);
            result.written.push_back(target);
            events.PhotoWritten(i, target);
            if (upload) upload->Upload(target);
        } catch (const std::exception& e) {
            result.failures.push_back({i, e.what()});
            events.PhotoFailed(i, e.what());
            continue;
        }
        if (StopRequested) {
            result.outcome = BatchOutcome::Stopped;
            result.task_count = i;
            break;
        }
    }
    pool.reset();
    return result;
}

}  // namespace lumetra::batch
