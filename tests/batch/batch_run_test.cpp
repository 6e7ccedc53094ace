// The batch loop: output paths, clash answers, stop and cancel, failures, task counts, and the same result
// for any number of workers.

#include "core/batch/batch_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/error.h"
#include "core/layers/name_layer.h"

namespace lumetra::batch {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("lumetra-batch-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Photos are never decoded here: a photo whose name contains "bad" cannot be read, any other is a 2 × 2 picture.
std::unique_ptr<Worker> MakeWorker() {
    auto w = std::make_unique<Worker>();
    w->renderer = std::make_unique<render::Renderer>([](const fs::path& path) {
        if (path.filename().string().find("bad") != std::string::npos) throw Error("damaged file");
        render::LoadedPhoto p;
        p.bitmap = TFastBMP(2, 2);
        return p;
    });
    return w;
}

// The "file" written for a photo names the photo it came from.
std::vector<uint8_t> FakeEncode(const fs::path&, const TFastBMP&, const BatchPhoto& photo, const FrameComposer&) {
    const std::string s = "from " + photo.path.filename().string();
    return {s.begin(), s.end()};
}

struct Recorder : BatchEvents {
    std::vector<ClashAnswer> answers;  // given in turn; Cancel when they run out
    std::vector<std::string> log;
    std::function<void(size_t)> on_written;
    ClashAnswer AskClash(const fs::path& target) override {
        log.push_back("ask " + target.filename().string());
        if (answers.empty()) return ClashAnswer::Cancel;
        ClashAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    void PhotoStarted(size_t i, size_t, size_t) override { log.push_back("start " + std::to_string(i)); }
    void PhotoWritten(size_t i, const fs::path& t) override {
        log.push_back("wrote " + std::to_string(i) + " " + t.filename().string());
        if (on_written) on_written(i);
    }
    void PhotoFailed(size_t i, const std::string&) override { log.push_back("failed " + std::to_string(i)); }
};

BatchJob Job(const fs::path& folder, const std::vector<fs::path>& photos, const std::string& ext, int jobs = 1) {
    BatchJob job;
    for (const auto& p : photos) job.photos.push_back({p, {}});
    job.output_folder = folder.string();
    job.output_extension = [ext](const fs::path& source) {
        return ext.empty() ? source.extension().string().substr(source.extension().empty() ? 0 : 1) : ext;
    };
    job.jobs = jobs;
    return job;
}

BatchResult RunJob(const BatchJob& job, Recorder& events) {
    std::atomic<bool> stop{false};
    return RunBatch(job, MakeWorker, FakeEncode, events, nullptr, stop);
}

TEST(BatchRun, KeepFormatInThePhotosOwnFolderClashesWithItself) {
    TempDir dir;
    const fs::path a = dir.path() / "a.jpg", b = dir.path() / "b.png";
    WriteFile(a, "photo a");
    WriteFile(b, "photo b");
    {
        Recorder events;
        events.answers = {ClashAnswer::SaveAsCopy, ClashAnswer::SaveAsCopy};
        const BatchResult r = RunJob(Job(dir.path(), {a, b}, ""), events);
        EXPECT_EQ(r.task_count, 2u);
        EXPECT_EQ(ReadFile(dir.path() / "a_Copy1.jpg"), "from a.jpg");
        EXPECT_EQ(ReadFile(dir.path() / "b_Copy1.png"), "from b.png");
        EXPECT_EQ(ReadFile(a), "photo a") << "the source stays untouched";
    }
    {
        Recorder events;
        events.answers = {ClashAnswer::OverwriteAll};
        const BatchResult r = RunJob(Job(dir.path(), {a, b}, ""), events);
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "ask a.jpg"), 1);
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "ask b.png"), 0) << "overwrite-all holds for the run";
        EXPECT_EQ(ReadFile(a), "from a.jpg");
        EXPECT_EQ(r.LastOutputPath, b);
    }
    {
        Recorder events;  // the next run asks again
        events.answers = {ClashAnswer::Cancel};
        const BatchResult r = RunJob(Job(dir.path(), {a, b}, ""), events);
        EXPECT_EQ(events.log[1], "ask a.jpg");
        EXPECT_EQ(r.outcome, BatchOutcome::Cancelled);
        EXPECT_EQ(r.task_count, 0u);
    }
}

TEST(BatchRun, SecondPhotoClashesWithTheFirstOnesOutputAndCopiesFindTheFreeNumber) {
    TempDir src, out;
    const fs::path a_png = src.path() / "a.png", a_jpg = src.path() / "a.jpg";
    WriteFile(a_png, "");
    WriteFile(a_jpg, "");
    WriteFile(out.path() / "a_Copy1.jpg", "old 1");
    WriteFile(out.path() / "a_Copy2.jpg", "old 2");
    Recorder events;
    events.answers = {ClashAnswer::SaveAsCopy};
    const BatchResult r = RunJob(Job(out.path(), {a_png, a_jpg}, "jpg"), events);
    EXPECT_EQ(ReadFile(out.path() / "a.jpg"), "from a.png");
    EXPECT_EQ(ReadFile(out.path() / "a_Copy3.jpg"), "from a.jpg");
    EXPECT_EQ(ReadFile(out.path() / "a_Copy1.jpg"), "old 1");
    EXPECT_EQ(r.LastOutputPath, out.path() / "a_Copy3.jpg");
}

TEST(BatchRun, StopAndCancelCountTasksWhereTheLoopLeft) {
    TempDir src, out;
    std::vector<fs::path> photos;
    for (int i = 1; i <= 6; ++i) photos.push_back(src.path() / ("p" + std::to_string(i) + ".jpg"));

    // Stop pressed while photo 5 is written: it is completed, and 4 tasks are reported.
    Recorder stopper;
    std::atomic<bool> stop{false};
    stopper.on_written = [&](size_t i) {
        if (i == 4) stop = true;
    };
    BatchResult r = RunBatch(Job(out.path(), photos, "jpg"), MakeWorker, FakeEncode, stopper, nullptr, stop);
    EXPECT_EQ(r.outcome, BatchOutcome::Stopped);
    EXPECT_EQ(r.task_count, 4u);
    EXPECT_EQ(r.written.size(), 5u);

    // Cancel at the third photo's clash: two photos written, 2 tasks.
    TempDir out2;
    WriteFile(out2.path() / "p3.jpg", "existing");
    Recorder canceller;
    r = RunJob(Job(out2.path(), photos, "jpg"), canceller);
    EXPECT_EQ(r.task_count, 2u);
    EXPECT_EQ(r.written.size(), 2u);
    EXPECT_EQ(ReadFile(out2.path() / "p3.jpg"), "existing");
}

TEST(BatchRun, FailedPhotosAreSkippedButCountAsTasks) {
    TempDir src, out;
    Recorder events;
    const BatchResult all_bad = RunJob(Job(out.path(), {src.path() / "bad1.jpg", src.path() / "bad2.jpg"}, "jpg"), events);
    EXPECT_EQ(all_bad.task_count, 2u);
    EXPECT_TRUE(all_bad.written.empty());
    EXPECT_TRUE(all_bad.LastOutputPath.empty()) << "the loop never reached an output path";
    ASSERT_EQ(all_bad.failures.size(), 2u);
    EXPECT_NE(all_bad.failures[0].reason.find("damaged file"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out.path()));

    Recorder mixed;
    const BatchResult r = RunJob(Job(out.path(), {src.path() / "bad.jpg", src.path() / "good.jpg"}, "png"), mixed);
    EXPECT_EQ(r.task_count, 2u);
    EXPECT_EQ(ReadFile(out.path() / "good.png"), "from good.jpg");
}

TEST(BatchRun, OutputFolderIsCreatedOrTheRunEndsBeforeAnyPhoto) {
    TempDir dir;
    Recorder events;
    EXPECT_EQ(RunJob(Job("", {dir.path() / "a.jpg"}, "jpg"), events).outcome, BatchOutcome::NoOutputFolder);
    WriteFile(dir.path() / "file", "in the way");
    EXPECT_EQ(RunJob(Job(dir.path() / "file" / "sub", {dir.path() / "a.jpg"}, "jpg"), events).outcome,
              BatchOutcome::OutputFolderUnusable);
    EXPECT_TRUE(events.log.empty());
    const BatchResult r = RunJob(Job(dir.path() / "new" / "deeper", {dir.path() / "a.jpg"}, "jpg"), events);
    EXPECT_EQ(ReadFile(dir.path() / "new" / "deeper" / "a.jpg"), "from a.jpg");
    EXPECT_EQ(r.outcome, BatchOutcome::Completed);
}

TEST(BatchRun, OutputPathsStayInsideTheFolder) {
    EXPECT_EQ(OutputTarget("/out.d", "README", "jpg"), fs::path("/out.d/README.jpg"));
    EXPECT_EQ(OutputTarget("/out", "a.b.png", "jpg"), fs::path("/out/a.b.jpg"));
    EXPECT_EQ(OutputTarget("/out", "a.png", ""), fs::path("/out/a.png"));
    EXPECT_EQ(OutputTarget("/out", "../../x.png", "jpg"), fs::path("/out/.._.._x.jpg"));
    EXPECT_EQ(OutputTarget("/out", "..", ""), fs::path("/out/_"));
}

TEST(BatchRun, RenameLayerNamesTheOutputsWhenVisible) {
    TempDir src, out;
    auto worker_with_rename = [](bool visible) {
        return [visible]() {
            auto w = MakeWorker();
            auto layer = std::make_unique<layers::TNameLayer>();
            layer->name = "Photo_###";
            layer->ext = "*";
            layer->name_layer.by_123 = true;
            layer->name_layer.begin_point = 7;
            layer->name_layer.skip = 1;
            layer->Visible = visible;
            w->stack.Add(std::move(layer));
            return w;
        };
    };
    Recorder events;
    std::atomic<bool> stop{false};
    const auto job = Job(out.path(), {src.path() / "a.jpg", src.path() / "b.png"}, "jpg");
    RunBatch(job, worker_with_rename(true), FakeEncode, events, nullptr, stop);
    EXPECT_EQ(ReadFile(out.path() / "Photo_007.jpg"), "from a.jpg");
    EXPECT_EQ(ReadFile(out.path() / "Photo_008.jpg"), "from b.png");
    RunBatch(job, worker_with_rename(false), FakeEncode, events, nullptr, stop);
    EXPECT_EQ(ReadFile(out.path() / "a.jpg"), "from a.jpg");
}

TEST(BatchRun, AnyNumberOfWorkersGivesTheSameRun) {
    auto run_with = [](int jobs) {
        TempDir src, out;
        std::vector<fs::path> photos;
        for (const char* n : {"a.png", "a.jpg", "bad.jpg", "c.gif", "d.jpg", "e.jpg", "f.tif"})
            photos.push_back(src.path() / n);
        WriteFile(out.path() / "d.jpg", "existing");
        Recorder events;
        events.answers = {ClashAnswer::SaveAsCopy, ClashAnswer::SaveAsCopy, ClashAnswer::OverwriteAll};
        const BatchResult r = RunJob(Job(out.path(), photos, "jpg", jobs), events);
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(out.path())) files[e.path().filename().string()] = ReadFile(e.path());
        std::ostringstream all;
        for (const auto& l : events.log) all << l << "\n";
        for (const auto& [name, text] : files) all << name << "=" << text << "\n";
        all << "tasks " << r.task_count;
        return all.str();
    };
    const std::string one = run_with(1);
    EXPECT_NE(one.find("a_Copy1.jpg=from a.jpg"), std::string::npos) << one;
    for (int jobs : {2, 3, 8}) EXPECT_EQ(run_with(jobs), one) << jobs << " workers";
}

}  // namespace
}  // namespace lumetra::batch
