// The batch window's run against `lumetra run` on the same 20 photos of 24 megapixels, with the same design
// and the same number of workers: the desktop program's run should cost no more than the command line's.

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/batch/batch_window.h"
#include "app/batch/completion_window.h"
#include "app/common/app_context.h"
#include "core/codecs/encode.h"
#include "core/design/project_file.h"
#include "core/layers/text_layer.h"

namespace {

namespace fs = std::filesystem;
using namespace lumetra;

constexpr int kPhotos = 20;

// CPU seconds used so far by this process (all its threads) or by its finished children.
double CpuSeconds(int who) {
    // getrusage fills both user and system time, each split into whole seconds and microseconds;
    // the sum adds all four, so 1 s + 250000 µs of user time and 0 s + 500000 µs of system time
    // give 1.75.
    rusage u{};
    getrusage(who, &u);
    // With RUSAGE_CHILDREN only children that have ended and been waited for are counted, so a
    // reading taken after std::system returns includes that run.
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// hardware_concurrency may return 0 when it cannot tell, and the max keeps the worker count at one
// or more.
int Workers() { return int(std::max(1u, std::thread::hardware_concurrency())); }

// 20 photos of 6000 × 4000 (one smooth picture with grain, under 20 names), a data folder and a design.
struct Inputs {
    // Members are initialised in declaration order, so tmp must stay first: root reads its path,
    // and in, design and the files all live under it until the object is destroyed.
    QTemporaryDir tmp;
    fs::path root = fs::path(tmp.path().toStdString());
    fs::path in = root / "in";
    fs::path design = root / "design.wtl";
    batch::PhotoList photos;
    layers::LayerList stack;

    Inputs() {
        fs::create_directories(in);
        fs::create_directories(root / "data");
        Bitmap pic(6000, 4000);
        // Fixed seed: each program run writes byte-identical photos, so window and command line
        // always see the same input.
        uint32_t s = 7;
        for (int y = 0; y < pic.Height; ++y) {
            uint8_t* p = pic.row(y);
            for (int x = 0; x < pic.Width; ++x) {
                // s >> 28 takes the top four bits (0..15), and subtracting 8 gives grain in -8..7;
                // at x = 5999 the red gradient is 5999*255/6000 = 254, and the clamp keeps 254 + 7
                // within 255.
                s = s * 1664525u + 1013904223u;
                const int grain = int(s >> 28) - 8;
                p[3 * x] = uint8_t(std::clamp(x * 255 / pic.Width + grain, 0, 255));
                p[3 * x + 1] = uint8_t(std::clamp(y * 255 / pic.Height + grain, 0, 255));
                p[3 * x + 2] = uint8_t(std::clamp((x + y) * 255 / (pic.Width + pic.Height) + grain, 0, 255));
            }
        }
        codecs::JpegWriteParams params;
        params.quality = 92;
        // One encode, written under every name: the files differ only in name.
        const std::vector<uint8_t> jpeg = codecs::EncodeJpeg(pic, params);
        for (int i = 0; i < kPhotos; ++i) {
            const fs::path file = in / ("photo" + std::to_string(100 + i) + ".jpg");
            // The temporary stream is closed at the end of this statement, so the file is complete
            // before AddFile sees it.
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
            photos.AddFile(file);
        }
        layers::TMyTEXT_LAYER t;
        t.opacity = 200;
        t.X = 0.5;
        t.Y = 0.9;
        t.isCenter = true;
        t.FontHeight = 160;
        t.FontColor = 0x00FFFFFF;
        t.isShadow = true;
        t.ShadowDic = 3;
        t.ShadowSoft = 2;
        auto text = std::make_unique<layers::TextLayer>(std::vector<std::string>{"\xC2\xA9 Lumetra Studio"}, t);
        text->Fontname = "Liberation Sans";
        stack.Add(std::move(text));
        // The same stack goes to disk for the command line's --project, while the window is given
        // the stack in memory.
        design::ExportProject(stack, design);
    }
};

Inputs& Shared() {
    // Built on the first call and kept until the program exits, so both benchmarks and all their
    // repetitions share one set of files and the setup stays outside every timed loop.
    static Inputs inputs;
    return inputs;
}

void BM_BatchWindowRun(benchmark::State& state) {
    Inputs& inputs = Shared();
    app::AppContext context(inputs.root / "data");
    context.settings.SetSound(false);
    // The worker count goes to the window through the settings' Setup/Workers entry, matching the
    // --jobs value given to the command line.
    context.settings.ini().WriteInteger("Setup", "Workers", Workers());
    app::BatchWindow window(context, inputs.photos, inputs.stack);
    window.findChild<QCheckBox*>(QStringLiteral("showPreviewCheck"))->setChecked(true);
    int run = 0;
    double cpu = 0;
    // With Iterations(1) the body runs once per repetition; each of the five repetitions calls
    // this function again and so builds a fresh context and window.
    for (auto _ : state) {
        state.PauseTiming();
        // A new output folder per iteration, removed again below, so no run finds the previous
        // one's files.
        const fs::path out = inputs.root / ("window" + std::to_string(run++));
        window.findChild<QLineEdit*>(QStringLiteral("outputFolderEdit"))->setText(app::ToQString(out));
        QEventLoop loop;
        // The event loop returns only when the window signals runFinished, so the timed span
        // covers the whole run, not just the click.
        QObject::connect(&window, &app::BatchWindow::runFinished, &loop, &QEventLoop::quit);
        // RUSAGE_SELF, because the window's work runs in this process's own threads.
        const double cpu_before = CpuSeconds(RUSAGE_SELF);
        state.ResumeTiming();
        window.findChild<QPushButton*>(QStringLiteral("runButton"))->click();
        loop.exec();
        state.PauseTiming();
        cpu += CpuSeconds(RUSAGE_SELF) - cpu_before;
        // The completion window is dismissed and the output removed while timing is paused.
        window.completionWindow()->reject();
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.counters["workers"] = Workers();
    // Average CPU seconds per iteration, beside the wall time the framework reports.
    state.counters["cpu_s"] = cpu / double(state.iterations());
}

void BM_CommandLineRun(benchmark::State& state) {
    Inputs& inputs = Shared();
    int run = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path out = inputs.root / ("cli" + std::to_string(run++));
        // The command runs through the shell with its output discarded; the shell's own CPU time
        // is then part of the children's time measured below.
        const std::string command = std::string(LUMETRA_CLI) + " run --jobs " + std::to_string(Workers()) +
                                    " --project " + inputs.design.string() + " -o " + out.string() + " " +
                                    inputs.in.string() + " >/dev/null 2>&1";
        const double cpu_before = CpuSeconds(RUSAGE_CHILDREN);
        state.ResumeTiming();
        // A non-zero exit status marks the benchmark as failed instead of reporting the time of a
        // broken run.
        if (std::system(command.c_str()) != 0) state.SkipWithError("lumetra run failed");
        state.PauseTiming();
        cpu += CpuSeconds(RUSAGE_CHILDREN) - cpu_before;
        fs::remove_all(out);
        state.ResumeTiming();
    }
    state.counters["workers"] = Workers();
    state.counters["cpu_s"] = cpu / double(state.iterations());
}

// Wall time (UseRealTime) is the figure, since the work happens in other threads or a child
// process; five single runs each, the command line first.
BENCHMARK(BM_CommandLineRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_BatchWindowRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is made, so the window needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Initialize takes the benchmark flags out of argv after QApplication has seen it.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
