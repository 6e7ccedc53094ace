// lumetra run: applies a design (.wtl) to photos and folders headless, on all cores, with a progress bar.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/output_flags.h"
#include "cli/output_guard.h"
#include "cli/password_input.h"
#include "cli/stage_spinner.h"
#include "core/batch/batch_assembly.h"
#include "core/batch/batch_run.h"
#include "core/design/design_loader.h"
#include "core/batch/ftp_upload.h"
#include "core/codecs/output_writer.h"
#include "core/batch/photo_list.h"
#include "core/design/project_file.h"
#include "core/base/error.h"
#include "core/base/printable_text.h"
#include "core/platform/credential_store.h"
#include "core/platform/data_dir.h"
#include "core/platform/settings.h"

namespace lumetra::cli {
namespace {

namespace fs = std::filesystem;

// The first part is made a std::string so that the shared OutputFlags::kHelp text can be joined
// into the middle with +.
const std::string kRunUsage = std::string(
    "Usage: lumetra run --project DESIGN.wtl -o OUT_DIR [options] [--] PHOTO|FOLDER...\n"
    "\n"
    "Applies the design to every photo (folders add their picture files) and writes the results to OUT_DIR.\n"
    "\n"
    "  --project FILE               the design, a project file (.wtl)\n"
    "  -o, --output DIR             output folder (created with its parents when missing)\n") +
    OutputFlags::kHelp +
    "  --on-clash WHAT              when an output file exists: ask (default on a terminal), overwrite,\n"
    "                               copy (write name_CopyN), skip (leave existing files, write the\n"
    "                               others) or stop (default otherwise)\n"
    "  --force                      with --on-clash overwrite: replace photos given when OUT_DIR is\n"
    "                               their own folder, without asking\n"
    "  --jobs N                     photos composed at once (default: the number of cores); each JPEG XL\n"
    "                               encoder also uses the cores the workers leave free\n"
    "  --recursive                  add the pictures of sub-folders too (never the output folder)\n"
    "  --dry-run                    show the names the run would write, clashes included; write nothing\n"
    "  --shard K/N                  process only the K-th of N slices of the photos; names and numbers are\n"
    "                               those of the whole run, so N shards together write what one run writes\n"
    "  -v, --verbose                list every file skipped while adding folders\n"
    "  --ftp                        upload every written file with the stored FTP account\n"
    "  --ftp-password-fd N          with --ftp: the password for this run from file descriptor N (its\n"
    "                               first line), instead of the keyring's; it is stored nowhere\n"
    "  --program-folder DIR         where the Example, Texture and Pattern pictures are\n"
    ;

// Set from the signal handler and read by RunBatch as its stop request; a dry run passes its own
// flag instead, which stays false.
std::atomic<bool> g_stop{false};

// The handler does no other work; stopping is left to RunBatch, which reads the flag.
void OnInterrupt(int) { g_stop = true; }

struct RunArgs {
    fs::path project;
    fs::path output;
    std::vector<fs::path> inputs;
    codecs::OutputOptions options;
    // One of ask, overwrite, copy, skip or stop once Parse returns; left empty while parsing so
    // the default can depend on the terminal.
    std::string on_clash;
    // 0 while parsing means not given; Parse replaces it with the core count.
    int jobs = 0;
    bool recursive = false;
    bool dry_run = false;
    bool force = false;
    bool ftp = false;
    std::optional<int> ftp_password_fd;
    bool verbose = false;
    int shard_index = 0, shard_count = 0;  // 0: the whole run
    fs::path program_folder;
};

// "K/N" with 1 <= K <= N.
void ParseShard(const std::string& text, RunArgs& a) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) throw UsageError{"--shard takes K/N (for example 2/5), not \"" + text + "\""};
    // The count is parsed before the index so that the index's upper bound is the count: "2/5"
    // gives shard 2 of 5, "6/5" and "0/5" fall outside the range, and "5" without a slash never
    // reaches ParseInt.
    a.shard_count = ParseInt("--shard", text.substr(slash + 1), 1, 1000000);
    a.shard_index = ParseInt("--shard", text.substr(0, slash), 1, a.shard_count);
}

RunArgs Parse(const std::vector<std::string>& args) {
    RunArgs a;
    OutputFlags flags;
    bool operands_only = false;  // after "--" every argument is a photo or folder
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The first "--" is not kept; every argument after it, even another "--" or one starting
        // with "-", becomes an input.
        if (operands_only || arg == "--") {
            if (operands_only) a.inputs.emplace_back(arg);
            operands_only = true;
            continue;
        }
        // The shared output options get the first look at each argument, before the run's own
        // options.
        if (flags.Take(args, i)) continue;
        // Reading a value moves i past it, so an option's value is never parsed as an argument
        // itself; an option given as the very last argument throws "needs a value".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "--project") {
            a.project = value();
        } else if (arg == "-o" || arg == "--output") {
            a.output = value();
        } else if (arg == "--on-clash") {
            a.on_clash = value();
            if (a.on_clash != "ask" && a.on_clash != "overwrite" && a.on_clash != "copy" && a.on_clash != "skip" &&
                a.on_clash != "stop")
                throw UsageError{"--on-clash takes ask, overwrite, copy, skip or stop, not \"" + a.on_clash + "\""};
        } else if (arg == "--jobs" || arg == "-j") {
            // Accepts -j as well; the count is limited to 1 to 256.
            a.jobs = ParseInt(arg, value(), 1, 256);
        } else if (arg == "--recursive" || arg == "-r") {
            a.recursive = true;
        } else if (arg == "--dry-run") {
            a.dry_run = true;
        } else if (arg == "--force") {
            a.force = true;
        } else if (arg == "--ftp") {
            a.ftp = true;
        } else if (arg == "--ftp-password-fd") {
            a.ftp_password_fd = ParseFd(value());
            // ParseFd yields no value for text that is not a descriptor number.
            if (!a.ftp_password_fd) throw UsageError{"--ftp-password-fd takes a file descriptor number"};
        } else if (arg == "--verbose" || arg == "-v") {
            a.verbose = true;
        } else if (arg == "--shard") {
            ParseShard(value(), a);
        } else if (arg == "--program-folder") {
            a.program_folder = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            a.inputs.emplace_back(arg);
        }
    }
    // These checks run after the loop, so options and operands may come in any order.
    if (a.project.empty()) throw UsageError{"no design given (--project FILE.wtl)"};
    if (a.output.empty()) throw UsageError{"no output folder given (-o DIR)"};
    if (a.inputs.empty()) throw UsageError{"no photos given"};
    // A password descriptor would be read by nothing without an upload, so it is refused on its
    // own.
    if (a.ftp_password_fd && !a.ftp) throw UsageError{"--ftp-password-fd goes with --ftp"};
    a.options = flags.Finish();
    // "ask" only when standard input is a terminal, where an answer can be typed; piped or
    // scheduled runs stop at the first clash instead of waiting.
    if (a.on_clash.empty()) a.on_clash = ::isatty(STDIN_FILENO) ? "ask" : "stop";
    // hardware_concurrency may report 0 when the count is unknown; max keeps at least one worker.
    if (a.jobs == 0) a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return a;
}

// Progress on a terminal: one line redrawn in place; otherwise one plain line per photo.
class Progress : public batch::BatchEvents {
public:
    // count_ is declared before spinner_, so names.size() is read before names is moved into the
    // spinner; tty_ is likewise set before the spinner receives it.
    Progress(std::string on_clash, std::vector<std::string> names)
        : on_clash_(std::move(on_clash)), tty_(::isatty(STDERR_FILENO)), count_(names.size()),
          start_(std::chrono::steady_clock::now()), spinner_(std::move(names), tty_) {}

    void Stage(size_t index, batch::PhotoStage stage) { spinner_.SetStage(index, stage); }

    // Hold keeps the spinner from drawing while the question or message is on stderr. The fixed
    // modes answer at once; only "ask" reads from standard input.
    batch::ClashAnswer AskClash(const fs::path& target) override {
        const auto hold = spinner_.Hold();
        if (on_clash_ == "overwrite") return batch::ClashAnswer::OverwriteAll;
        if (on_clash_ == "copy") return batch::ClashAnswer::SaveAsCopy;
        if (on_clash_ == "skip") return batch::ClashAnswer::SkipAll;
        if (on_clash_ == "stop") {
            std::cerr << Clear() << "\"" << Printable(target.string()) << "\" exists: stopping (see --on-clash).\n";
            return batch::ClashAnswer::Cancel;
        }
        // Anything other than the four letters, an empty line included, asks again; end of input
        // counts as stop.
        for (;;) {
            std::cerr << Clear() << "\"" << Printable(target.string())
                      << "\" exists. [o]verwrite all, save as [c]opy, s[k]ip existing files, or [s]top? "
                      << std::flush;
            std::string answer;
            if (!std::getline(std::cin, answer)) return batch::ClashAnswer::Cancel;
            if (answer == "o" || answer == "O") return batch::ClashAnswer::OverwriteAll;
            if (answer == "c" || answer == "C") return batch::ClashAnswer::SaveAsCopy;
            if (answer == "k" || answer == "K") return batch::ClashAnswer::SkipAll;
            if (answer == "s" || answer == "S") return batch::ClashAnswer::Cancel;
        }
    }
    // The hold ends with its block, before Draw takes its own. progress counts from 1, so starting
    // the third photo draws the bar with 2 finished.
    void PhotoStarted(size_t index, size_t progress, size_t) override {
        {
            const auto hold = spinner_.Hold();
            spinner_.SetPhoto(index);
        }
        current_ = progress;
        if (tty_) Draw(progress - 1);
    }
    // The bar is drawn with current_ finished, the position of the latest started photo.
    void PhotoWritten(size_t, const fs::path& target) override {
        ++done_;
        if (tty_)
            Draw(current_);
        else
            std::cerr << "[" << current_ << "/" << count_ << "] " << Printable(target.string()) << "\n";
    }
    void PhotoSkipped(size_t, const fs::path& target) override {
        ++done_;
        if (tty_)
            Draw(current_);
        else
            std::cerr << "[" << current_ << "/" << count_ << "] skipped, exists: " << Printable(target.string()) << "\n";
    }
    // The failure line uses index + 1, the photo's own position, and is printed on a terminal too,
    // after clearing the progress line; the bar is then redrawn beneath it.
    void PhotoFailed(size_t index, const std::string& reason) override {
        ++done_;
        {
            const auto hold = spinner_.Hold();
            std::cerr << Clear() << "[" << index + 1 << "/" << count_ << "] failed: " << Printable(reason) << "\n";
        }
        if (tty_) Draw(current_);
    }
    // Called on both the normal and the exception path of the run, so the spinner stops before the
    // closing messages.
    void Finish() {
        const auto hold = spinner_.Hold();
        spinner_.Stop();
    }

private:
    // On a terminal: carriage return and the ANSI erase-to-end-of-line sequence; elsewhere
    // nothing, so logs get no control codes.
    std::string Clear() const { return tty_ ? "\r\033[K" : ""; }
    // With 8 photos, 3 finished in 6 s: rate 0.5/s, percent 300/8 = 37, filled 30*3/8 = 11 marks,
    // and ETA (8-3)/0.5+0.5 = 10.5 truncated to 10 s, shown "0:10". An empty run shows 100 %, and
    // the max keeps filled from dividing by zero.
    void Draw(size_t finished) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = seconds > 0 ? finished / seconds : 0;
        const int percent = count_ ? static_cast<int>(100 * finished / count_) : 100;
        const int width = 30, filled = static_cast<int>(width * finished / std::max<size_t>(count_, 1));
        // The ETA stays "--:--" until a photo has finished, and again once all have.
        char eta[32] = "--:--";
        if (rate > 0 && finished < count_) {
            const long left = static_cast<long>((count_ - finished) / rate + 0.5);
            std::snprintf(eta, sizeof eta, "%ld:%02ld", left / 60, left % 60);
        }
        // snprintf cuts the line at 159 characters should it ever grow longer.
        char line[160];
        std::snprintf(line, sizeof line, "[%-*s] %zu/%zu %3d%%  %.2f photos/s  ETA %s", width,
                      std::string(static_cast<size_t>(filled), '#').c_str(), finished, count_, percent, rate, eta);
        const auto hold = spinner_.Hold();
        spinner_.SetLine(line);
    }

    std::string on_clash_;
    bool tty_;
    size_t count_;
    size_t current_ = 0, done_ = 0;
    std::chrono::steady_clock::time_point start_;
    StageSpinner spinner_;
};

// "3 file(s) skipped while adding folders: 2 not a picture type, 1 already in the list." and, when asked, one
// line per file.
std::string SkippedSummary(const std::vector<batch::SkippedFile>& skipped, bool verbose) {
    // A std::map keeps the reasons in sorted order and merges files with the same reason into one
    // count.
    std::map<std::string_view, size_t> by_reason;
    for (const auto& s : skipped) ++by_reason[batch::SkipReasonText(s.reason)];
    std::string text = std::to_string(skipped.size()) + " file(s) skipped while adding:";
    bool first = true;
    for (const auto& [reason, n] : by_reason) {
        text += (first ? " " : ", ") + std::to_string(n) + " " + std::string(reason);
        first = false;
    }
    // Without --verbose only the counts are given, with a hint on how to get the list.
    text += verbose ? ".\n" : " (--verbose lists them).\n";
    if (verbose)
        for (const auto& s : skipped)
            text += "  skipped " + Printable(s.path.string()) + ": " + std::string(batch::SkipReasonText(s.reason)) +
                    (s.detail.empty() ? "" : " (" + Printable(s.detail) + ")") + "\n";
    return text;
}

// A dry run: every clash is noted with the answer the run would get, and the names are listed at the end.
class DryRunEvents : public batch::BatchEvents {
public:
    explicit DryRunEvents(std::string on_clash) : on_clash_(std::move(on_clash)) {}

    // With "ask" nobody is asked in a dry run; the photo is shown as saved as a copy, and a note
    // says the real run would ask.
    batch::ClashAnswer AskClash(const fs::path&) override {
        if (on_clash_ == "overwrite") return Note("replaces an existing file"), batch::ClashAnswer::OverwriteAll;
        if (on_clash_ == "copy") return Note("a file of that name exists: written as a copy"), batch::ClashAnswer::SaveAsCopy;
        if (on_clash_ == "skip") return Note("a file of that name exists: skipped"), batch::ClashAnswer::SkipAll;
        if (on_clash_ == "stop") {
            Note("a file of that name exists: the run stops here (see --on-clash)");
            return batch::ClashAnswer::Cancel;
        }
        Note("a file of that name exists: the run asks (shown as if saved as a copy)");
        return batch::ClashAnswer::SaveAsCopy;
    }
    // Remembers which photo is being handled, so a clash note lands on that photo's index.
    void PhotoStarted(size_t index, size_t, size_t) override { current_ = index; }
    // Only written photos are listed; in stop mode the photo that stops the run appears through
    // stopped_at_ instead.
    void PhotoWritten(size_t index, const fs::path& target) override { lines_.push_back({index, target}); }

    struct Line {
        size_t index;
        fs::path target;
    };
    std::vector<Line> lines_;
    std::map<size_t, std::string> notes_;  // by photo index
    // SIZE_MAX: the run did not stop.
    size_t stopped_at_ = SIZE_MAX;

private:
    void Note(std::string text) {
        // A later note for the same photo replaces the earlier one.
        notes_[current_] = std::move(text);
        if (on_clash_ == "stop") stopped_at_ = current_;
    }
    std::string on_clash_;
    size_t current_ = 0;
};

int Run(const std::vector<std::string>& args) {
    // Help is checked before parsing, so it works even with arguments that would not parse.
    if (WantsHelp(args)) {
        std::cout << kRunUsage << kExitStatusHelp;
        return kOk;
    }
    RunArgs a;
    try {
        a = Parse(args);
    } catch (const UsageError& e) {
        return ReportUsageError("run", e.message);
    }

    // The design: read and checked once; every worker builds its own layers from it.
    design::ProjectData project;
    try {
        // A design that cannot be read ends the run with kCannotStart before any photo is looked
        // at.
        project = design::ReadProjectFile(a.project);
    } catch (const std::exception& e) {
        std::cerr << "lumetra run: " << Printable(a.project.string()) << ": " << Printable(e.what()) << "\n";
        return kCannotStart;
    }
    if (project.entries.empty()) {
        std::cerr << "lumetra run: the design has no layers: nothing to apply.\n";
        return kCannotStart;
    }
    const fs::path program_folder = a.program_folder.empty() ? platform::ProgramDataFolder() : a.program_folder;
    design::ProjectImportContext import = design::MakeImportContext(program_folder);
    // Logos written beside the design are found there when the design was moved with them.
    import.design_folder = fs::absolute(a.project).parent_path();
    // Every picture the design needs is loaded before the first photo: a missing logo, texture or pattern
    // stops the run here instead of writing photos without it.
    batch::WorkerFactory make_worker;
    try {
        make_worker = batch::MakeWorkerFactory(project, import, batch::WorkerOptionsFor(a.options));
    } catch (const std::exception& e) {
        std::cerr << "lumetra run: " << Printable(a.project.string()) << ": " << Printable(e.what()) << "\n";
        return kCannotStart;
    }
    // Design warnings are shown but do not stop the run.
    for (const auto& w : design::ProjectWarnings(project)) std::cerr << "lumetra run: note: " << Printable(w) << "\n";

    // The photos, in the order given; folders in name order. The output folder is never read as input.
    batch::PhotoList photos;
    size_t skipped_named = 0;  // files named on the command line that could not be added
    for (const fs::path& input : a.inputs) {
        std::error_code ec;
        // The error_code form keeps a missing or unreadable path from throwing; such a path is
        // treated as a file, so AddFile gives the reason it is skipped.
        if (fs::is_directory(input, ec)) {
            photos.AddFolder(input, a.recursive, a.output);
        } else {
            std::string reason;
            if (!photos.AddFile(input, &reason)) {
                std::cerr << "lumetra run: skipped " << Printable(input.string()) << ": " << Printable(reason) << "\n";
                ++skipped_named;
            }
        }
    }
    // skipped() holds both kinds, so the named ones are taken off: 5 skipped with 2 named leaves 3
    // from folders.
    const size_t skipped_in_folders = photos.skipped().size() - skipped_named;
    if (photos.size() == 0) {
        std::cerr << "lumetra run: no photos to process.\n";
        // With nothing to process, the folder list is shown in full whatever --verbose says.
        if (skipped_in_folders) std::cerr << SkippedSummary(photos.skipped(), true);
        return kSomeFailed;
    }

    std::vector<batch::BatchPhoto> listed;
    for (const auto& e : photos.entries()) listed.push_back({e.path, e.Facts()});
    batch::BatchJob job = batch::MakeBatchJob(std::move(listed), a.output.string(), a.options);
    job.jobs = a.jobs;
    job.dry_run = a.dry_run;
    // The whole list stays in the job, so names and numbers match an unsharded run; only the slice
    // is processed.
    if (a.shard_count) job.shard = batch::ShardSlice(job.photos.size(), a.shard_index, a.shard_count);
    // Cores the workers leave free go to each JPEG XL encoder (the default, a worker per core, leaves none).
    const size_t photo_count = job.shard ? job.shard->end - job.shard->begin : job.photos.size();
    // No more workers than photos and at least one: 8 cores, the default 8 jobs and 3 photos give
    // 3 workers and 8/3 = 2 encoder threads each; 100 photos give 8 workers and 1 thread.
    const size_t workers = std::clamp<size_t>(photo_count, 1, static_cast<size_t>(a.jobs));
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Set after the job is made; it reaches the encoder through MakeEncoder(a.options) in the real
    // run below.
    a.options.jxl_threads = static_cast<int>(std::max<size_t>(1, cores / workers));

    if (a.dry_run) {
        // The dry run passes an empty encoder, no upload and a stop flag that is never set; the
        // signal handlers are not installed yet.
        DryRunEvents events(a.on_clash);
        const std::atomic<bool> no_stop{false};
        batch::BatchResult result;
        try {
            result = batch::RunBatch(job, make_worker, {}, events, nullptr, no_stop);
        } catch (const std::exception& e) {
            std::cerr << "lumetra run: " << Printable(e.what()) << "\n";
            return kCannotStart;
        }
        std::map<size_t, const batch::RenamedOutput*> renamed;
        // Indexed by photo, so each listed line can find its rename.
        for (const auto& r : result.renamed) renamed[r.index] = &r;
        for (const auto& line : events.lines_) {
            std::cout << Printable(job.photos[line.index].path.string()) << " -> " << Printable(line.target.string());
            if (auto it = renamed.find(line.index); it != renamed.end())
                std::cout << "  (same name as an earlier photo: " << Printable(it->second->wanted.filename().string()) << ")";
            if (auto it = events.notes_.find(line.index); it != events.notes_.end()) std::cout << "  (" << it->second << ")";
            std::cout << "\n";
        }
        // The photo where a stop-mode run would end is printed last, with its note.
        if (events.stopped_at_ != SIZE_MAX)
            std::cout << Printable(job.photos[events.stopped_at_].path.string()) << " -> "
                      << events.notes_[events.stopped_at_] << "\n";
        if (skipped_in_folders) std::cout << SkippedSummary(photos.skipped(), a.verbose);
        return kOk;
    }

    // Only an explicit overwrite without --force goes through ConfirmOverwritingInputs; a refusal
    // ends the run with kUsage before anything is written.
    if (a.on_clash == "overwrite" && !a.force) {
        std::vector<fs::path> paths;
        for (const auto& photo : job.photos) paths.push_back(photo.path);
        if (!ConfirmOverwritingInputs(a.output, paths)) return kUsage;
    }

    // The upload session opens before the first photo; a run whose session cannot open does not start.
    std::unique_ptr<batch::FtpClient> ftp_client;
    std::unique_ptr<batch::FtpUploadStep> ftp_step;
    std::unique_ptr<batch::FtpBatchUpload> upload;
    if (a.ftp) {
        try {
            const platform::Settings settings(platform::DataDir());
            std::unique_ptr<platform::CredentialStore> store;
            // The password read from the descriptor serves this run only, in place of the keyring.
            if (a.ftp_password_fd) {
                auto password = ReadPasswordFromFd(*a.ftp_password_fd);
                if (!password) {
                    std::cerr << "lumetra run: cannot read the FTP password from file descriptor "
                              << *a.ftp_password_fd << ".\n";
                    return kCannotStart;
                }
                store = std::make_unique<platform::OneRunPassword>(std::move(*password));
            } else {
                store = std::make_unique<platform::SecretServiceStore>();
            }
            std::string remote_dir;
            // Also fills remote_dir, which is passed to Start for the session.
            const batch::FtpAccount account = batch::LoadStoredFtpAccount(settings, *store, &remote_dir);
            // Client, step and upload each refer to the one before; declared in that order, they
            // are destroyed in reverse, the upload first.
            ftp_client = batch::MakeFtpClient();
            ftp_step = std::make_unique<batch::FtpUploadStep>(*ftp_client);
            ftp_step->Start(account, remote_dir);
            upload = std::make_unique<batch::FtpBatchUpload>(*ftp_step);
        } catch (const batch::FtpConnectionFailed& e) {
            std::cerr << "lumetra run: " << e.what() << " (" << Printable(e.detail()) << ")\n";
            return kCannotStart;
        } catch (const std::exception& e) {
            std::cerr << "lumetra run: FTP service connection failed. (" << Printable(e.what()) << ")\n";
            return kCannotStart;
        }
    }

    std::vector<std::string> names;
    // Names go through Printable before the spinner shows them.
    for (const auto& photo : job.photos) names.push_back(Printable(photo.path.filename().string()));
    Progress progress(a.on_clash, std::move(names));
    // Captures progress by reference; progress lives until Run returns, after RunBatch.
    job.stage_observer = [&progress](size_t index, batch::PhotoStage stage) { progress.Stage(index, stage); };
    // Installed only now, after every check that could refuse the run; from here Ctrl-C or SIGTERM
    // sets g_stop instead of ending the process. sa is value-initialized, so no flags are set.
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    batch::BatchResult result;
    try {
        // upload is null when --ftp was not given.
        result = batch::RunBatch(job, make_worker, batch::MakeEncoder(a.options), progress, upload.get(), g_stop);
    } catch (const std::exception& e) {
        // The spinner is stopped before the error, so the message is not mixed into the progress
        // line.
        progress.Finish();
        std::cerr << "lumetra run: " << Printable(e.what()) << "\n";
        return kCannotStart;
    }
    progress.Finish();
    // Closes the upload session once every photo has been handled.
    if (ftp_step) ftp_step->Finish();

    switch (result.outcome) {
        case batch::BatchOutcome::NoOutputFolder:
            std::cerr << "lumetra run: no output folder given.\n";
            return kUsage;
        case batch::BatchOutcome::OutputFolderUnusable:
            std::cerr << "lumetra run: cannot create the output folder \"" << Printable(a.output.string()) << "\".\n";
            return kCannotStart;
        default: break;
    }
    if (job.shard)
        std::cout << "Shard " << a.shard_index << "/" << a.shard_count << ": photos " << job.shard->begin + 1 << " to "
                  << job.shard->end << " of " << job.photos.size() << ".\n";
    std::cout << result.task_count << " task(s) completed: " << result.written.size() << " written, "
              << result.failures.size() << " failed";
    if (!result.skipped.empty()) std::cout << ", " << result.skipped.size() << " skipped (existing files kept)";
    if (result.outcome == batch::BatchOutcome::Stopped) std::cout << " (stopped)";
    if (result.outcome == batch::BatchOutcome::Cancelled) std::cout << " (stopped at an existing file)";
    std::cout << ".\n";
    for (const auto& f : result.failures)
        std::cout << "  failed: " << Printable(job.photos[f.index].path.string()) << ": " << Printable(f.reason) << "\n";
    size_t same_name = 0, taken = 0;
    // The conditional picks which counter goes up: a rename within this run, or a name taken by
    // another program.
    for (const auto& r : result.renamed) (r.why == batch::RenamedOutput::Why::SameNameInRun ? same_name : taken) += 1;
    if (same_name)
        std::cout << same_name << " photo(s) had the same output name as an earlier photo of this run and were "
                  << "written as copies:\n";
    for (const auto& r : result.renamed)
        if (r.why == batch::RenamedOutput::Why::SameNameInRun)
            std::cout << "  " << Printable(job.photos[r.index].path.string()) << " -> " << Printable(r.written.string()) << "\n";
    if (taken) std::cout << taken << " output name(s) were taken by another program during the run; written as:\n";
    for (const auto& r : result.renamed)
        if (r.why == batch::RenamedOutput::Why::NameTaken)
            std::cout << "  " << Printable(r.wanted.string()) << " -> " << Printable(r.written.string()) << "\n";
    if (ftp_step) std::cout << ftp_step->SummaryLine() << "\n";
    if (!result.last_target.empty()) std::cout << "Output: " << Printable(job.output_folder) << "\n";
    if (skipped_in_folders) std::cout << SkippedSummary(photos.skipped(), a.verbose);
    if (skipped_named) std::cout << skipped_named << " file(s) given could not be added (see above).\n";
    // Files kept as existing and files skipped in folders do not make the exit status fail; a
    // stopped or cancelled run, any failure, a named file not added or a failed upload does.
    const bool all_written = result.outcome == batch::BatchOutcome::Completed && result.failures.empty() &&
                             !skipped_named && result.upload_failures == 0;
    return all_written ? kOk : kSomeFailed;
}

}  // namespace

LUMETRA_COMMAND("run", "apply a design (.wtl) to photos and folders and write the results", Run);

}  // namespace lumetra::cli
