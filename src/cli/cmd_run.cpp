// lumetra run: applies a design (.wtl) to photos and folders headless, on all cores, with a progress bar.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/output_flags.h"
#include "core/batch/batch_run.h"
#include "core/batch/design_loader.h"
#include "core/batch/ftp_upload.h"
#include "core/batch/output_writer.h"
#include "core/batch/photo_list.h"
#include "core/batch/project_file.h"
#include "core/codecs/probe.h"
#include "core/codecs/read_gif.h"
#include "core/error.h"
#include "core/platform/credential_store.h"
#include "core/platform/data_dir.h"
#include "core/platform/settings.h"
#include "core/text/font_library.h"

namespace lumetra::cli {
namespace {

namespace fs = std::filesystem;

const std::string kRunUsage = std::string(
    "Usage: lumetra run --project DESIGN.wtl -o OUT_DIR [options] PHOTO|FOLDER...\n"
    "\n"
    "Applies the design to every photo (folders add their picture files) and writes the results to OUT_DIR.\n"
    "\n"
    "  --project FILE               the design, a project file (.wtl)\n"
    "  -o, --output DIR             output folder (created with its parents when missing)\n") +
    OutputFlags::kHelp +
    "  --on-clash WHAT              when an output file exists: ask (default on a terminal), overwrite,\n"
    "                               copy (write name_CopyN) or stop (default otherwise)\n"
    "  --jobs N                     photos composed at once (default: the number of cores)\n"
    "  --recursive                  add the pictures of sub-folders too\n"
    "  --dry-run                    show what would be written, write nothing\n"
    "  --ftp                        upload every written file with the stored FTP account\n"
    "  --program-folder DIR         where the Example, Texture and pattern pictures are\n"
    "\n"
    "Exit status: 0 all photos written, 1 some failed or the run was stopped, 2 usage or setup errors.\n";

std::atomic<bool> g_stop{false};

void OnInterrupt(int) { g_stop = true; }

struct RunArgs {
    fs::path project;
    fs::path output;
    std::vector<fs::path> inputs;
    codecs::OutputOptions options;
    std::string on_clash;
    int jobs = 0;
    bool recursive = false;
    bool dry_run = false;
    bool ftp = false;
    fs::path program_folder;
};

RunArgs Parse(const std::vector<std::string>& args) {
    RunArgs a;
    OutputFlags flags;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (flags.Take(args, i)) continue;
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
            if (a.on_clash != "ask" && a.on_clash != "overwrite" && a.on_clash != "copy" && a.on_clash != "stop")
                throw UsageError{"--on-clash takes ask, overwrite, copy or stop, not \"" + a.on_clash + "\""};
        } else if (arg == "--jobs" || arg == "-j") {
            a.jobs = ParseInt(arg, value(), 1, 256);
        } else if (arg == "--recursive" || arg == "-r") {
            a.recursive = true;
        } else if (arg == "--dry-run") {
            a.dry_run = true;
        } else if (arg == "--ftp") {
            a.ftp = true;
        } else if (arg == "--program-folder") {
            a.program_folder = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else {
            a.inputs.emplace_back(arg);
        }
    }
    if (a.project.empty()) throw UsageError{"no design given (--project FILE.wtl)"};
    if (a.output.empty()) throw UsageError{"no output folder given (-o DIR)"};
    if (a.inputs.empty()) throw UsageError{"no photos given"};
    a.options = flags.Finish();
    if (a.on_clash.empty()) a.on_clash = ::isatty(STDIN_FILENO) ? "ask" : "stop";
    if (a.jobs == 0) a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return a;
}

// Progress on a terminal: one line redrawn in place; otherwise one plain line per photo.
class Progress : public batch::BatchEvents {
public:
    Progress(std::string on_clash, size_t count)
        : on_clash_(std::move(on_clash)), tty_(::isatty(STDERR_FILENO)), count_(count),
          start_(std::chrono::steady_clock::now()) {}

    batch::ClashAnswer AskClash(const fs::path& target) override {
        if (on_clash_ == "overwrite") return batch::ClashAnswer::OverwriteAll;
        if (on_clash_ == "copy") return batch::ClashAnswer::SaveAsCopy;
        if (on_clash_ == "stop") {
            std::cerr << Clear() << "\"" << target.string() << "\" exists: stopping (see --on-clash).\n";
            return batch::ClashAnswer::Cancel;
        }
        for (;;) {
            std::cerr << Clear() << "\"" << target.string()
                      << "\" exists. [o]verwrite all, save as [c]opy, or [s]top? " << std::flush;
            std::string answer;
            if (!std::getline(std::cin, answer)) return batch::ClashAnswer::Cancel;
            if (answer == "o" || answer == "O") return batch::ClashAnswer::OverwriteAll;
            if (answer == "c" || answer == "C") return batch::ClashAnswer::SaveAsCopy;
            if (answer == "s" || answer == "S") return batch::ClashAnswer::Cancel;
        }
    }
    void PhotoStarted(size_t, size_t progress, size_t) override {
        current_ = progress;
        if (tty_) Draw(progress - 1);
    }
    void PhotoWritten(size_t, const fs::path& target) override {
        ++done_;
        if (tty_)
            Draw(current_);
        else
            std::cerr << "[" << current_ << "/" << count_ << "] " << target.string() << "\n";
    }
    void PhotoFailed(size_t index, const std::string& reason) override {
        ++done_;
        std::cerr << Clear() << "[" << index + 1 << "/" << count_ << "] failed: " << reason << "\n";
        if (tty_) Draw(current_);
    }
    void Finish() {
        if (tty_) std::cerr << Clear();
    }

private:
    std::string Clear() const { return tty_ ? "\r\033[K" : ""; }
    void Draw(size_t finished) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = seconds > 0 ? finished / seconds : 0;
        const int percent = count_ ? static_cast<int>(100 * finished / count_) : 100;
        const int width = 30, filled = static_cast<int>(width * finished / std::max<size_t>(count_, 1));
        char eta[32] = "--:--";
        if (rate > 0 && finished < count_) {
            const long left = static_cast<long>((count_ - finished) / rate + 0.5);
            std::snprintf(eta, sizeof eta, "%ld:%02ld", left / 60, left % 60);
        }
        char line[160];
        std::snprintf(line, sizeof line, "[%-*s] %zu/%zu %3d%%  %.2f photos/s  ETA %s", width,
                      std::string(static_cast<size_t>(filled), '#').c_str(), finished, count_, percent, rate, eta);
        std::cerr << "\r\033[K" << line << std::flush;
    }

    std::string on_clash_;
    bool tty_;
    size_t count_;
    size_t current_ = 0, done_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// Each written file uploaded with the stored account.
class FtpUpload : public batch::UploadStep {
public:
    explicit FtpUpload(batch::FtpUploadStep& step) : step_(step) {}
    void Upload(const fs::path& file) override { step_.Upload(file); }

private:
    batch::FtpUploadStep& step_;
};

int Run(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kRunUsage;
        return kOk;
    }
    RunArgs a;
    try {
        a = Parse(args);
    } catch (const UsageError& e) {
        std::cerr << "lumetra run: " << e.message << "\n\n" << kRunUsage;
        return kUsage;
    }

    // The design: read and checked once; every worker builds its own layers from it.
    batch::ProjectData project;
    try {
        project = batch::ReadProjectFile(a.project);
    } catch (const std::exception& e) {
        std::cerr << "lumetra run: " << a.project.string() << ": " << e.what() << "\n";
        return kUsage;
    }
    const fs::path program_folder = a.program_folder.empty() ? platform::ProgramDataFolder() : a.program_folder;
    const batch::ProjectImportContext import = batch::MakeImportContext(program_folder);

    std::vector<std::string> warnings;
    {
        layers::LayerList probe_stack = batch::BuildLayers(project, import, &warnings);
        if (probe_stack.empty()) {
            std::cerr << "lumetra run: the design has no layers: nothing to apply.\n";
            return kUsage;
        }
    }
    for (const auto& w : warnings) std::cerr << "lumetra run: note: " << w << "\n";

    // The photos, in the order given; folders in name order.
    batch::PhotoList photos;
    size_t skipped = 0;  // files named on the command line that could not be added
    for (const fs::path& input : a.inputs) {
        std::error_code ec;
        if (fs::is_directory(input, ec)) {
            photos.AddFolder(input, a.recursive);
        } else {
            std::string reason;
            if (!photos.AddFile(input, &reason)) {
                std::cerr << "lumetra run: skipped " << input.string() << ": " << reason << "\n";
                ++skipped;
            }
        }
    }
    if (photos.size() == 0) {
        std::cerr << "lumetra run: no photos to process.\n";
        return kUsage;
    }

    batch::BatchJob job;
    for (const auto& e : photos.entries()) job.photos.push_back({e.path, e.Facts()});
    job.output_folder = a.output.string();
    const codecs::OutputFormat format = a.options.format;
    job.output_extension = [format](const fs::path& source) { return batch::OutputExtension(format, source); };
    job.jobs = a.jobs;

    const batch::WorkerFactory make_worker = [&]() {
        auto w = std::make_unique<batch::Worker>();
        w->fonts = std::make_unique<text::FontLibrary>();
        w->renderer = std::make_unique<render::Renderer>();
        w->renderer->context.fonts = w->fonts.get();
        w->stack = batch::BuildLayers(project, import, nullptr);
        return w;
    };

    if (a.dry_run) {
        layers::LayerList stack = batch::BuildLayers(project, import, nullptr);
        const std::vector<std::string> names = batch::NewNamesFromStack(stack, job.photos);
        for (size_t i = 0; i < job.photos.size(); ++i) {
            const auto& photo = job.photos[i];
            const std::string name = i < names.size() ? names[i] : photo.path.filename().string();
            std::cout << photo.path.string() << " -> "
                      << batch::OutputTarget(job.output_folder, name, job.output_extension(photo.path)).string() << "\n";
        }
        return kOk;
    }

    const codecs::OutputOptions options = a.options;
    const batch::Encoder encode = [options](const fs::path& target, const TFastBMP& composed,
                                            const batch::BatchPhoto& photo, const batch::FrameComposer& compose) {
        const codecs::ImageInfo info = codecs::Probe(photo.path);
        codecs::GifAnimation animation;
        const bool animated = info.format == codecs::ImageFormat::Gif && info.frame_count > 1;
        if (animated) animation = codecs::ReadGifAnimation(photo.path);
        const batch::WriteSource source{photo.path, &info, animated ? &animation : nullptr};
        return batch::EncodeOutput(target, composed, source, options, compose);
    };

    // The upload session opens before the first photo; a run whose session cannot open does not start.
    std::unique_ptr<batch::FtpClient> ftp_client;
    std::unique_ptr<batch::FtpUploadStep> ftp_step;
    std::unique_ptr<FtpUpload> upload;
    if (a.ftp) {
        try {
            const platform::Settings settings(platform::DataDir());
            platform::SecretServiceStore store;
            std::string remote_dir;
            const batch::FtpAccount account = batch::LoadStoredFtpAccount(settings, store, &remote_dir);
            ftp_client = batch::MakeFtpClient();
            ftp_step = std::make_unique<batch::FtpUploadStep>(*ftp_client);
            ftp_step->Start(account, remote_dir);
            upload = std::make_unique<FtpUpload>(*ftp_step);
        } catch (const batch::FtpConnectionFailed& e) {
            std::cerr << "lumetra run: " << e.what() << " (" << e.detail() << ")\n";
            return kUsage;
        } catch (const std::exception& e) {
            std::cerr << "lumetra run: FTP service connection failed. (" << e.what() << ")\n";
            return kUsage;
        }
    }

    Progress progress(a.on_clash, job.photos.size());
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigaction(SIGINT, &sa, nullptr);
    batch::BatchResult result;
    try {
        result = batch::RunBatch(job, make_worker, encode, progress, upload.get(), g_stop);
    } catch (const std::exception& e) {
        progress.Finish();
        std::cerr << "lumetra run: " << e.what() << "\n";
        return kUsage;
    }
    progress.Finish();
    if (ftp_step) ftp_step->Finish();

    switch (result.outcome) {
        case batch::BatchOutcome::NoOutputFolder:
            std::cerr << "lumetra run: no output folder given.\n";
            return kUsage;
        case batch::BatchOutcome::OutputFolderUnusable:
            std::cerr << "lumetra run: cannot create the output folder \"" << a.output.string() << "\".\n";
            return kUsage;
        default: break;
    }
    std::cout << result.task_count << " task(s) completed: " << result.written.size() << " written, "
              << result.failures.size() << " failed";
    if (result.outcome == batch::BatchOutcome::Stopped) std::cout << " (stopped)";
    if (result.outcome == batch::BatchOutcome::Cancelled) std::cout << " (stopped at an existing file)";
    std::cout << ".\n";
    for (const auto& f : result.failures)
        std::cout << "  failed: " << job.photos[f.index].path.string() << ": " << f.reason << "\n";
    if (ftp_step) std::cout << ftp_step->SummaryLine() << "\n";
    if (!result.LastOutputPath.empty()) std::cout << "Output: " << fs::path(job.output_folder).string() << "\n";
    if (skipped) std::cout << skipped << " file(s) given could not be added (see above).\n";
    const bool all_written = result.outcome == batch::BatchOutcome::Completed && result.failures.empty() && !skipped &&
                             (!ftp_step || ftp_step->UploadFailures() == 0);
    return all_written ? kOk : kSomeFailed;
}

}  // namespace

LUMETRA_COMMAND("run", "apply a design (.wtl) to photos and folders and write the results", Run);

}  // namespace lumetra::cli
