// The batch loop: output paths, clash answers, stop and cancel, failures, task counts, and the same result
// for any number of workers.

#include "core/batch/batch_run.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "core/base/error.h"
#include "core/layers/name_layer.h"
#include "../support/temp_dir.h"

namespace lumetra::batch {
namespace {

namespace fs = std::filesystem;

using lumetra::testing::TempDir;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode writes the text byte for byte, so the comparisons in ReadFile see exactly what was
// written.
void WriteFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Photos are never decoded here: a photo whose name contains "bad" cannot be read, any other is a 2 × 2 picture.
std::unique_ptr<Worker> MakeWorker() {
    // The source photos in most tests are never created on disk; this loader looks only at the
    // file name, so any path without "bad" renders.
    auto w = std::make_unique<Worker>();
    w->renderer = std::make_unique<render::Renderer>([](const fs::path& path, const render::PhotoRequest&) {
        if (path.filename().string().find("bad") != std::string::npos) throw Error("damaged file");
        render::LoadedPhoto p;
        p.bitmap = Bitmap(2, 2);
        return p;
    });
    return w;
}

// The "file" written for a photo names the photo it came from.
std::vector<uint8_t> FakeEncode(const fs::path&, const Bitmap&, const BatchPhoto& photo, const FrameComposer&) {
    // Encoding the source name into the output lets each test tell which photo produced which file
    // after renames and copies.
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
    // PhotoStarted is logged before anything else for a photo, so log[0] is "start 0" and log[1]
    // is the first photo's question when it has a clash.
    void PhotoStarted(size_t i, size_t, size_t) override { log.push_back("start " + std::to_string(i)); }
    void PhotoWritten(size_t i, const fs::path& t) override {
        log.push_back("wrote " + std::to_string(i) + " " + t.filename().string());
        // The hook lets a test act in the middle of a run, as the stop test does after a chosen
        // photo is written.
        if (on_written) on_written(i);
    }
    void PhotoFailed(size_t i, const std::string&) override { log.push_back("failed " + std::to_string(i)); }
};

// Every photo goes into the job with an empty second field; jobs is the number of workers the run
// may use.
BatchJob Job(const fs::path& folder, const std::vector<fs::path>& photos, const std::string& ext, int jobs = 1) {
    BatchJob job;
    for (const auto& p : photos) job.photos.push_back({p, {}});
    job.output_folder = folder.string();
    job.output_extension = [ext](const fs::path& source) {
        // An empty ext keeps each photo's own format: "a.jpg" has extension ".jpg", and substr(1)
        // gives "jpg"; a name without an extension gives "" through substr(0).
        return ext.empty() ? source.extension().string().substr(source.extension().empty() ? 0 : 1) : ext;
    };
    job.jobs = jobs;
    return job;
}

// Each run gets its own stop flag, still false, so one test's stop cannot leak into the next.
BatchResult RunJob(const BatchJob& job, Recorder& events) {
    std::atomic<bool> stop{false};
    return RunBatch(job, MakeWorker, FakeEncode, events, nullptr, stop);
}

// With the output folder equal to the photos' folder and the format kept, each output name is its
// own source file, so every photo clashes.
TEST(BatchRun, KeepFormatInThePhotosOwnFolderClashesWithItself) {
    TempDir dir;
    const fs::path a = dir.path() / "a.jpg", b = dir.path() / "b.png";
    WriteFile(a, "photo a");
    WriteFile(b, "photo b");
    {
        Recorder events;
        // One answer per clash: both photos are saved as "_Copy1" beside their sources.
        events.answers = {ClashAnswer::SaveAsCopy, ClashAnswer::SaveAsCopy};
        const BatchResult r = RunJob(Job(dir.path(), {a, b}, ""), events);
        EXPECT_EQ(r.task_count, 2u);
        EXPECT_EQ(ReadFile(dir.path() / "a_Copy1.jpg"), "from a.jpg");
        EXPECT_EQ(ReadFile(dir.path() / "b_Copy1.png"), "from b.png");
        EXPECT_EQ(ReadFile(a), "photo a") << "the source stays untouched";
    }
    {
        Recorder events;
        // A single OverwriteAll answer covers the rest of this run, so b.png is replaced without
        // being asked.
        events.answers = {ClashAnswer::OverwriteAll};
        const BatchResult r = RunJob(Job(dir.path(), {a, b}, ""), events);
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "ask a.jpg"), 1);
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "ask b.png"), 0) << "overwrite-all holds for the run";
        EXPECT_EQ(ReadFile(a), "from a.jpg");
        // last_target is the path of the last output written, here b.png itself.
        EXPECT_EQ(r.last_target, b);
    }
    {
        Recorder events;  // the next run asks again
        // log[0] is "start 0", so log[1] being the question shows the clash is asked before photo
        // 0 is rendered or written.
        events.answers = {ClashAnswer::Cancel};
        const BatchResult r = RunJob(Job(dir.path(), {a, b}, ""), events);
        EXPECT_EQ(events.log[1], "ask a.jpg");
        EXPECT_EQ(r.outcome, BatchOutcome::Cancelled);
        // Cancelling at the first photo's question leaves no task counted.
        EXPECT_EQ(r.task_count, 0u);
    }
}

TEST(BatchRun, OutputsOfOneRunNeverReplaceEachOther) {
    // a.png and a.jpg with JPEG output, s1/b.jpg and s2/b.jpg: the second of each pair gets a "_CopyN" name
    // without a question, even when existing files are to be overwritten.
    TempDir src, out;
    // Two photos named b.jpg in different subfolders want the same output name in the one output
    // folder.
    fs::create_directories(src.path() / "s1");
    fs::create_directories(src.path() / "s2");
    const std::vector<fs::path> photos = {src.path() / "a.png", src.path() / "a.jpg", src.path() / "s1" / "b.jpg",
                                          src.path() / "s2" / "b.jpg", src.path() / "c.jpg"};
    // c.jpg is the only name already on disk, so it is the only clash that asks a question.
    WriteFile(out.path() / "c.jpg", "old c");
    Recorder events;
    events.answers = {ClashAnswer::OverwriteAll};
    const BatchResult r = RunJob(Job(out.path(), photos, "jpg"), events);
    EXPECT_EQ(ReadFile(out.path() / "a.jpg"), "from a.png");
    EXPECT_EQ(ReadFile(out.path() / "a_Copy1.jpg"), "from a.jpg");
    EXPECT_EQ(ReadFile(out.path() / "b.jpg"), "from b.jpg");
    EXPECT_EQ(ReadFile(out.path() / "b_Copy1.jpg"), "from b.jpg");
    EXPECT_EQ(ReadFile(out.path() / "c.jpg"), "from c.jpg") << "an existing file is still overwritten when asked";
    // rfind with position 0 is a prefix test: it counts log lines that start with "ask".
    EXPECT_EQ(std::count_if(events.log.begin(), events.log.end(), [](auto& l) { return l.rfind("ask", 0) == 0; }), 1);
    EXPECT_EQ(r.written.size(), 5u);
    // renamed holds only the two in-run renames; the overwrite of c.jpg is not a rename.
    ASSERT_EQ(r.renamed.size(), 2u);
    // Index 1 is a.jpg, the second photo: it wanted a.jpg, which a.png took first, and was written
    // as a_Copy1.jpg.
    EXPECT_EQ(r.renamed[0].index, 1u);
    EXPECT_EQ(r.renamed[0].wanted, out.path() / "a.jpg");
    EXPECT_EQ(r.renamed[0].written, out.path() / "a_Copy1.jpg");
    EXPECT_EQ(r.renamed[1].why, RenamedOutput::Why::SameNameInRun);
}

// A link in the output folder is a file there like any other: it clashes, and overwriting replaces the link
// itself. The photo or file it points at, inside or outside the folder, is never written.
TEST(BatchRun, OverwritingReplacesALinkNeverItsTarget) {
    TempDir lib, out;
    const fs::path a = lib.path() / "a.jpg", other = lib.path() / "notes.txt";
    WriteFile(a, "photo a");
    WriteFile(other, "notes");
    fs::create_symlink(a, out.path() / "a.jpg");
    fs::create_symlink(other, out.path() / "b.jpg");
    // A dangling link does not "exist" to fs::exists, yet its name is taken in the folder and must
    // be handled as a clash too.
    fs::create_symlink(lib.path() / "missing.jpg", out.path() / "c.jpg");  // dangling: still a name taken
    // The same check runs with one worker and with three, so the link handling does not depend on
    // the worker count.
    for (const int jobs : {1, 3}) {
        Recorder events;
        events.answers = {ClashAnswer::OverwriteAll};
        const BatchResult r = RunJob(Job(out.path(), {a, lib.path() / "b.jpg", lib.path() / "c.jpg"}, "jpg", jobs), events);
        EXPECT_EQ(r.written.size(), 3u) << jobs;
        // Only a.jpg is asked about; OverwriteAll then covers b.jpg and c.jpg.
        EXPECT_EQ(events.log[1], "ask a.jpg") << "a link at the output name is a clash";
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            // After overwriting, each output name is a regular file, not the link that was there.
            EXPECT_FALSE(fs::is_symlink(out.path() / name)) << name;
            EXPECT_EQ(ReadFile(out.path() / name), std::string("from ") + name);
        }
        EXPECT_EQ(ReadFile(a), "photo a");
        EXPECT_EQ(ReadFile(other), "notes");
        // Writing through the dangling link would have created missing.jpg in the library folder.
        EXPECT_FALSE(fs::exists(lib.path() / "missing.jpg"));
        // The link at a.jpg is put back for the next pass; b.jpg and c.jpg are plain files by
        // then, so the second pass still clashes on all three.
        fs::remove(out.path() / "a.jpg");
        fs::create_symlink(a, out.path() / "a.jpg");
    }
    // Saved as a copy, the link stays as it was.
    Recorder events;
    // SaveAsCopy writes beside the link and leaves both the link and the photo it points at as
    // they were.
    events.answers = {ClashAnswer::SaveAsCopy};
    RunJob(Job(out.path(), {a}, "jpg"), events);
    EXPECT_TRUE(fs::is_symlink(out.path() / "a.jpg"));
    EXPECT_EQ(ReadFile(out.path() / "a_Copy1.jpg"), "from a.jpg");
    EXPECT_EQ(ReadFile(a), "photo a");
}

TEST(BatchRun, CopiesOfAnExistingFileFindTheFreeNumber) {
    TempDir src, out;
    const fs::path a_png = src.path() / "a.png", a_jpg = src.path() / "a.jpg";
    // a.jpg, a_Copy1 and a_Copy2 are taken on disk, so copies must be numbered past them: 3 for
    // a.png and 4 for a.jpg, whose wanted name is also a.jpg.
    WriteFile(out.path() / "a.jpg", "old");
    WriteFile(out.path() / "a_Copy1.jpg", "old 1");
    WriteFile(out.path() / "a_Copy2.jpg", "old 2");
    Recorder events;
    events.answers = {ClashAnswer::SaveAsCopy, ClashAnswer::SaveAsCopy};
    const BatchResult r = RunJob(Job(out.path(), {a_png, a_jpg}, "jpg"), events);
    EXPECT_EQ(ReadFile(out.path() / "a_Copy3.jpg"), "from a.png");
    EXPECT_EQ(ReadFile(out.path() / "a_Copy4.jpg"), "from a.jpg");
    EXPECT_EQ(ReadFile(out.path() / "a.jpg"), "old");
    EXPECT_EQ(ReadFile(out.path() / "a_Copy1.jpg"), "old 1");
    EXPECT_EQ(r.last_target, out.path() / "a_Copy4.jpg");
}

TEST(BatchRun, AStopSetBeforeTheStartIsNotLost) {
    TempDir src, out;
    Recorder events;
    // The flag is const and already set: RunBatch must read it before the first photo and never
    // reset it.
    const std::atomic<bool> stop{true};
    const BatchResult r = RunBatch(Job(out.path(), {src.path() / "a.jpg", src.path() / "b.jpg"}, "jpg"), MakeWorker,
                                   FakeEncode, events, nullptr, stop);
    EXPECT_EQ(r.outcome, BatchOutcome::Stopped);
    EXPECT_EQ(r.task_count, 0u);
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_TRUE(stop) << "the caller's flag is the caller's";
}

TEST(BatchRun, StopAndCancelCountTasksWhereTheLoopLeft) {
    TempDir src, out;
    std::vector<fs::path> photos;
    // Photos p1 to p6 have indexes 0 to 5 in the events.
    for (int i = 1; i <= 6; ++i) photos.push_back(src.path() / ("p" + std::to_string(i) + ".jpg"));

    // Stop pressed while photo 5 is written: it is completed, and counted: 5 tasks, 5 written.
    Recorder stopper;
    std::atomic<bool> stop{false};
    stopper.on_written = [&](size_t i) {
        // Index 4 is the fifth photo, p5; stop is set after its file is written, so p6 is never
        // started.
        if (i == 4) stop = true;
    };
    BatchResult r = RunBatch(Job(out.path(), photos, "jpg"), MakeWorker, FakeEncode, stopper, nullptr, stop);
    EXPECT_EQ(r.outcome, BatchOutcome::Stopped);
    EXPECT_EQ(r.task_count, 5u);
    EXPECT_EQ(r.written.size(), 5u);

    // Cancel at the third photo's clash: two photos written, 2 tasks.
    TempDir out2;
    // p3.jpg already exists, so the third photo asks; canceller has no answers, so its AskClash
    // returns Cancel.
    WriteFile(out2.path() / "p3.jpg", "existing");
    Recorder canceller;
    r = RunJob(Job(out2.path(), photos, "jpg"), canceller);
    // Only p1 and p2 are counted: the photo whose question was cancelled is not a task.
    EXPECT_EQ(r.task_count, 2u);
    EXPECT_EQ(r.written.size(), 2u);
    EXPECT_EQ(ReadFile(out2.path() / "p3.jpg"), "existing");
}

TEST(BatchRun, FailedPhotosAreSkippedButCountAsTasks) {
    TempDir src, out;
    Recorder events;
    // Both names contain "bad", so the loader throws for each; each still counts as a task and
    // leaves a failure with the loader's message.
    const BatchResult all_bad = RunJob(Job(out.path(), {src.path() / "bad1.jpg", src.path() / "bad2.jpg"}, "jpg"), events);
    EXPECT_EQ(all_bad.task_count, 2u);
    EXPECT_TRUE(all_bad.written.empty());
    EXPECT_TRUE(all_bad.last_target.empty()) << "the loop never reached an output path";
    ASSERT_EQ(all_bad.failures.size(), 2u);
    EXPECT_NE(all_bad.failures[0].reason.find("damaged file"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(out.path()));

    Recorder mixed;
    // The failing photo does not stop the run: good.jpg is still written, as good.png.
    const BatchResult r = RunJob(Job(out.path(), {src.path() / "bad.jpg", src.path() / "good.jpg"}, "png"), mixed);
    EXPECT_EQ(r.task_count, 2u);
    EXPECT_EQ(ReadFile(out.path() / "good.png"), "from good.jpg");
}

TEST(BatchRun, OutputFolderIsCreatedOrTheRunEndsBeforeAnyPhoto) {
    TempDir dir;
    Recorder events;
    // An empty output folder string ends the run with NoOutputFolder before any event.
    EXPECT_EQ(RunJob(Job("", {dir.path() / "a.jpg"}, "jpg"), events).outcome, BatchOutcome::NoOutputFolder);
    WriteFile(dir.path() / "file", "in the way");
    // The folder cannot be created beneath a regular file, which gives OutputFolderUnusable rather
    // than an exception.
    EXPECT_EQ(RunJob(Job(dir.path() / "file" / "sub", {dir.path() / "a.jpg"}, "jpg"), events).outcome,
              BatchOutcome::OutputFolderUnusable);
    // Neither refused run sent a single event, not even a start.
    EXPECT_TRUE(events.log.empty());
    // Missing parent folders are created, two levels deep here.
    const BatchResult r = RunJob(Job(dir.path() / "new" / "deeper", {dir.path() / "a.jpg"}, "jpg"), events);
    EXPECT_EQ(ReadFile(dir.path() / "new" / "deeper" / "a.jpg"), "from a.jpg");
    EXPECT_EQ(r.outcome, BatchOutcome::Completed);
}

TEST(BatchRun, OutputPathsStayInsideTheFolder) {
    // A name without an extension gets one appended; the dot in "out.d" belongs to the folder and
    // is left alone.
    EXPECT_EQ(OutputTarget("/out.d", "README", "jpg"), fs::path("/out.d/README.jpg"));
    // Only the last extension is replaced, so "a.b.png" becomes "a.b.jpg".
    EXPECT_EQ(OutputTarget("/out", "a.b.png", "jpg"), fs::path("/out/a.b.jpg"));
    EXPECT_EQ(OutputTarget("/out", "a.png", ""), fs::path("/out/a.png"));
    // Slashes in the name become underscores, so "../../x.png" stays one file inside /out, as
    // ".._.._x.jpg".
    EXPECT_EQ(OutputTarget("/out", "../../x.png", "jpg"), fs::path("/out/.._.._x.jpg"));
    // A name of just ".." is replaced by "_".
    EXPECT_EQ(OutputTarget("/out", "..", ""), fs::path("/out/_"));
}

TEST(BatchRun, RenameLayerNamesTheOutputsWhenVisible) {
    TempDir src, out;
    // The factory builds a fresh worker for each call, adding a rename layer whose counter starts
    // at begin_point and steps by skip.
    auto worker_with_rename = [](bool visible, std::string pattern = "Photo_###") {
        return [visible, pattern]() {
            auto w = MakeWorker();
            auto layer = std::make_unique<layers::RenameLayer>();
            layer->name = pattern;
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
    // "###" pads the counter to three digits: the first photo gets 7, hence Photo_007, and ext "*"
    // keeps the job's jpg.
    EXPECT_EQ(ReadFile(out.path() / "Photo_007.jpg"), "from a.jpg");
    // The second photo gets 8; its png source still takes the job's jpg extension.
    EXPECT_EQ(ReadFile(out.path() / "Photo_008.jpg"), "from b.png");
    // With the layer hidden, outputs keep the photos' own names.
    RunBatch(job, worker_with_rename(false), FakeEncode, events, nullptr, stop);
    EXPECT_EQ(ReadFile(out.path() / "a.jpg"), "from a.jpg");

    // An empty pattern would name every photo ".jpg": the run, dry or not, refuses before the first photo.
    TempDir empty_out;
    // The empty pattern is refused the same way whether the run writes files or only dry-runs.
    for (const bool dry : {false, true}) {
        auto refused = Job(empty_out.path(), {src.path() / "a.jpg", src.path() / "b.png"}, "jpg");
        refused.dry_run = dry;
        Recorder quiet;
        try {
            RunBatch(refused, worker_with_rename(true, ""), FakeEncode, quiet, nullptr, stop);
            ADD_FAILURE() << "the run started";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("rename pattern is empty"), std::string::npos) << e.what();
        }
        // The refusal comes before the first photo: no event is sent at all.
        EXPECT_TRUE(quiet.log.empty());
    }
    EXPECT_TRUE(fs::is_empty(empty_out.path()));
    // An empty pattern is acceptable on a hidden layer, because the layer is not used.
    RunBatch(Job(empty_out.path(), {src.path() / "a.jpg"}, "jpg"), worker_with_rename(false, ""), FakeEncode, events,
             nullptr, stop);
    EXPECT_EQ(ReadFile(empty_out.path() / "a.jpg"), "from a.jpg") << "a hidden rename layer is not used";
}

TEST(BatchRun, AnyNumberOfWorkersGivesTheSameRun) {
    // Each call builds its own folders, so the runs compared below share nothing on disk.
    auto run_with = [](int jobs) {
        TempDir src, out;
        std::vector<fs::path> photos;
        for (const char* n : {"a.png", "a.jpg", "bad.jpg", "c.gif", "d.jpg", "e.jpg", "f.tif"})
            photos.push_back(src.path() / n);
        WriteFile(out.path() / "d.jpg", "existing");
        Recorder events;
        // The answers are consumed in order, so any difference in question order between worker
        // counts would show up in the files.
        events.answers = {ClashAnswer::SaveAsCopy, ClashAnswer::SaveAsCopy, ClashAnswer::OverwriteAll};
        const BatchResult r = RunJob(Job(out.path(), photos, "jpg", jobs), events);
        std::map<std::string, std::string> files;
        // A map sorts the files by name, so the order the directory lists them in does not matter.
        for (const auto& e : fs::directory_iterator(out.path())) files[e.path().filename().string()] = ReadFile(e.path());
        std::ostringstream all;
        // The whole event log goes into the string, so the event order is compared as well as the
        // files.
        for (const auto& l : events.log) all << l << "\n";
        for (const auto& [name, text] : files) all << name << "=" << text << "\n";
        all << "tasks " << r.task_count;
        return all.str();
    };
    const std::string one = run_with(1);
    EXPECT_NE(one.find("a_Copy1.jpg=from a.jpg"), std::string::npos) << one;
    // Every worker count must give, line for line, the same log, files and task count as one
    // worker.
    for (int jobs : {2, 3, 8}) EXPECT_EQ(run_with(jobs), one) << jobs << " workers";
}

// The union of the shards of a run is the run: same files, same names, same bytes, whether every shard has
// its own output folder or they share one; rename counters and "_CopyN" names come from the whole list.
TEST(BatchRun, ShardsTogetherWriteWhatOneRunWrites) {
    TempDir src;
    std::vector<fs::path> photos;
    // bad.jpg fails, so the eight photos give seven output files.
    for (const char* n : {"a.png", "a.jpg", "b.jpg", "bad.jpg", "c.gif", "a.gif", "d.jpg", "e.jpg"})
        photos.push_back(src.path() / n);
    auto files_in = [](const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadFile(e.path());
        return files;
    };
    const WorkerFactory renaming = [] {
        auto w = MakeWorker();
        auto layer = std::make_unique<layers::RenameLayer>();
        layer->name = "Photo_#";
        layer->ext = "*";
        layer->name_layer.by_123 = true;
        // Pattern "Photo_#" with begin 1 and skip 1 numbers the photos by their place in the whole
        // list.
        layer->name_layer.begin_point = 1;
        layer->name_layer.skip = 1;
        w->stack.Add(std::move(layer));
        return w;
    };
    for (const bool rename : {false, true}) {
        const WorkerFactory factory = rename ? renaming : WorkerFactory(MakeWorker);
        std::atomic<bool> stop{false};
        TempDir whole;
        Recorder events;
        RunBatch(Job(whole.path(), photos, "jpg", 2), factory, FakeEncode, events, nullptr, stop);
        const auto expected = files_in(whole.path());
        ASSERT_EQ(expected.size(), 7u);
        if (rename)
            EXPECT_EQ(expected.at("Photo_8.jpg"), "from e.jpg");
        else
            EXPECT_EQ(expected.at("a_Copy2.jpg"), "from a.gif");

        TempDir shared;
        std::map<std::string, std::string> separate;
        size_t tasks = 0;
        for (int k = 1; k <= 3; ++k) {
            TempDir own;
            for (const fs::path& folder : {own.path(), shared.path()}) {
                BatchJob job = Job(folder, photos, "jpg");
                // Shards are numbered 1 to 3; each runs over the full photo list but only its own
                // slice.
                job.shard = ShardSlice(photos.size(), k, 3);
                Recorder shard_events;
                const BatchResult r = RunBatch(job, factory, FakeEncode, shard_events, nullptr, stop);
                // Tasks are summed once per shard, from the own-folder run only, so the total must
                // equal the photo count.
                if (folder == own.path()) tasks += r.task_count;
                // No shard asks a question, in its own folder or in the shared one where earlier
                // shards have already written.
                for (const auto& line : shard_events.log) EXPECT_NE(line.rfind("ask", 0), 0u) << line;
            }
            for (const auto& [name, bytes] : files_in(own.path()))
                EXPECT_TRUE(separate.emplace(name, bytes).second) << name;
        }
        EXPECT_EQ(separate, expected);
        EXPECT_EQ(files_in(shared.path()), expected);
        EXPECT_EQ(tasks, photos.size());
    }
}

TEST(OutputPaths, PlanGivesEveryPhotoItsOwnName) {
    // Photo 2 wants a_Copy1 itself, and photos 1 and 3 also want a.jpg.
    const std::vector<fs::path> wanted = {"/o/a.jpg", "/o/a.jpg", "/o/a_Copy1.jpg", "/o/a.jpg", "/o/b.jpg"};
    const auto plan = PlanOutputs(wanted, {"jpg", "jpg", "jpg", "jpg", "jpg"});
    ASSERT_EQ(plan.size(), 5u);
    EXPECT_EQ(plan[0].target, fs::path("/o/a.jpg"));
    // Photo 1 skips a_Copy1, which a later photo wants as its own name, and takes a_Copy2.
    EXPECT_EQ(plan[1].target, fs::path("/o/a_Copy2.jpg")) << "a later photo's own name is not taken";
    EXPECT_EQ(plan[1].wanted, fs::path("/o/a.jpg"));
    EXPECT_EQ(plan[2].target, fs::path("/o/a_Copy1.jpg"));
    // An empty wanted marks a photo that got the name it asked for.
    EXPECT_TRUE(plan[2].wanted.empty());
    // Photo 3 takes the next free number, 3.
    EXPECT_EQ(plan[3].target, fs::path("/o/a_Copy3.jpg"));
    EXPECT_EQ(plan[4].target, fs::path("/o/b.jpg"));
    // Letter case makes two names on Linux.
    const auto cased = PlanOutputs({"/o/IMG.jpg", "/o/img.jpg"}, {"jpg", "jpg"});
    EXPECT_EQ(cased[1].target, fs::path("/o/img.jpg"));
}

TEST(OutputPaths, ShardSlicesCoverTheListOnce) {
    // Counts include 0 and counts smaller than the shard number, so some slices are empty.
    for (size_t count : {0u, 1u, 2u, 7u, 100u}) {
        for (int n : {1, 3, 8}) {
            size_t next = 0;
            for (int k = 1; k <= n; ++k) {
                const ShardRange r = ShardSlice(count, k, n);
                // Each slice starts where the previous one ended, and the last ends at count, so
                // every index is covered once and in order.
                EXPECT_EQ(r.begin, next) << count << " " << k << "/" << n;
                // No slice is more than one longer than count / n.
                EXPECT_LE(r.end - r.begin, count / n + 1);
                next = r.end;
            }
            EXPECT_EQ(next, count);
        }
    }
}

TEST(OutputPaths, PlacingNeverReplacesAFileThatAppeared) {
    TempDir dir;
    const fs::path target = dir.path() / "a.jpg";
    const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
    // An empty callback is passed: with the name free, the file lands at the target.
    EXPECT_EQ(PlaceWithoutReplacing(target, bytes, {}), target);
    EXPECT_EQ(ReadFile(target), "new");

    // Another run wrote a.jpg and a_Copy1.jpg after our check: the file moves on to a_Copy2.jpg.
    WriteFile(dir.path() / "a_Copy1.jpg", "theirs 1");
    std::vector<std::string> tried;
    // a.jpg is now taken, so the callback is asked once with it; the name it returns already skips
    // the a_Copy1.jpg on disk.
    const fs::path placed = PlaceWithoutReplacing(target, bytes, [&](const fs::path& taken) {
        tried.push_back(taken.filename().string());
        return CopyTarget(target, "jpg", {taken.string()});
    });
    EXPECT_EQ(placed, dir.path() / "a_Copy2.jpg");
    EXPECT_EQ(tried, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(ReadFile(dir.path() / "a_Copy1.jpg"), "theirs 1");
    // Without a callback, a taken target is an Error rather than a replacement.
    EXPECT_THROW(PlaceWithoutReplacing(target, bytes, {}), Error);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 3u) << "no temporary file is left behind";
    // A name of 255 bytes still fits: the temporary name does not grow with it.
    const fs::path longest = dir.path() / (std::string(251, 'x') + ".jpg");
    // 251 letters plus ".jpg" make a 255-byte name.
    EXPECT_EQ(PlaceWithoutReplacing(longest, bytes, {}), longest);
}

// A run killed while writing leaves its temporary file; the next run into the folder removes such files
// once no live process holds them, and never touches anything else.
TEST(OutputPaths, StaleTemporaryFilesOfKilledRunsAreRemoved) {
    TempDir dir;
    const fs::path folder = dir.path();
    // Files aged one hour count as old; the fresh one keeps the current time and is spared.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto make = [&](const std::string& name, bool aged = true) {
        WriteFile(folder / name, "partial");
        if (aged) fs::last_write_time(folder / name, old);
        return folder / name;
    };
    const fs::path stale = make(".lumetra-0a1b2c3d4e.tmp");
    const fs::path held = make(".lumetra-zzzzzzzzzz.tmp");
    const fs::path fresh = make(".lumetra-fresh00000.tmp", false);  // may be one a writer has not locked yet
    // These differ from the removable form of a leading ".lumetra-", ten characters and ".tmp":
    // too short, an extra suffix, no leading dot, another pattern, or an ordinary photo.
    const std::vector<fs::path> kept = {make(".lumetra-short.tmp"), make(".lumetra-0a1b2c3d4e.tmp.jpg"),
                                        make("lumetra-0a1b2c3d4e.tmp"), make(".a.jpg.tmp-Ab12Cd"), make("photo.jpg")};
    fs::create_directory(folder / ".lumetra-directory.tmp");
    fs::create_symlink(stale, folder / ".lumetra-link000000.tmp");
    // An exclusive flock held by this live process marks held as a file still being written.
    const int fd = ::open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);  // a run writing this file right now

    // Only stale is removed: held is locked, fresh is too new, and the directory and the link are
    // not regular files.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 1u);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(fresh));
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::is_directory(folder / ".lumetra-directory.tmp"));
    EXPECT_TRUE(fs::is_symlink(folder / ".lumetra-link000000.tmp"));
    ::close(fd);

    // A batch run into the folder clears the leftovers before its first photo.
    EXPECT_EQ(RemoveStaleTemporaryFiles(folder / "missing"), 0u);
    make(".lumetra-killedrun1.tmp");
    Recorder events;
    // The lock on held was released by close above, so the run's cleanup removes it along with the
    // newly made leftover.
    RunJob(Job(folder, {dir.path() / "x.png"}, "jpg"), events);
    EXPECT_FALSE(fs::exists(folder / ".lumetra-killedrun1.tmp"));
    EXPECT_FALSE(fs::exists(held)) << "no longer held: removed as well";
    EXPECT_EQ(ReadFile(folder / "x.jpg"), "from x.png");
}

}  // namespace
}  // namespace lumetra::batch
