// The photo grid of 10 000 photos: painting one screen of it (the rows on screen only, with their
// thumbnails), scrolled into the middle of the list; and the memory the 10 000 thumbnails take once read
// (the store keeps them within its budget, dropping pictures longest off screen). Offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>

#include "app/photos/photo_list_model.h"
#include "app/photos/thumbnail_grid.h"

namespace {

using namespace lumetra;

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct Grid {
    QTemporaryDir dir;
    app::PhotoListModel model;
    std::unique_ptr<app::ThumbnailGrid> grid;
    long rss_before = 0, rss_after = 0;
    Grid() {
        // 10 000 photos that are copies of one small picture (each its own file for the readers).
        QImage picture(320, 240, QImage::Format_RGB888);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) picture.setPixelColor(x, y, QColor(x % 256, y, (x + y) % 256));
        const QString first = dir.filePath(QStringLiteral("p00000.png"));
        picture.save(first);
        rss_before = ResidentKiB();
        for (int i = 0; i < 10000; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i, 5, 10, QLatin1Char('0')));
            if (i > 0) QFile::link(first, path);
            batch::ProbedFile probed;
            probed.path = path.toStdString();
            probed.canonical = probed.path.string();
            probed.entry = batch::PhotoEntry{};
            probed.entry->name = probed.path.filename().string();
            probed.entry->type = "PNG";
            probed.entry->size_text = "320 x 240";
            probed.entry->path = probed.path;
            model.insert(std::move(probed));
        }
        grid = std::make_unique<app::ThumbnailGrid>(model);
        grid->resize(850, 460);
        grid->show();
        // Every thumbnail read once, from the top to the bottom, as a user scrolling through would.
        QScrollBar* bar = grid->verticalScrollBar();
        QApplication::processEvents();
        while (model.thumbnails().pending() > 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int v = 0; v <= bar->maximum(); v += 151 * 3) {
            bar->setValue(v);
            QApplication::processEvents();
            while (model.thumbnails().pending() > 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        bar->setValue(bar->maximum() / 2);
        QApplication::processEvents();
        while (model.thumbnails().pending() > 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        rss_after = ResidentKiB();
    }
};

Grid& TheGrid() {
    static Grid grid;
    return grid;
}

void BM_PaintOneScreenOf10000(benchmark::State& state) {
    Grid& g = TheGrid();
    QWidget* viewport = g.grid->viewport();
    QImage screen(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&screen);
        viewport->render(&painter);
    }
    const auto rows = g.grid->visibleRows();
    state.counters["cells"] = rows ? rows->second - rows->first + 1 : 0;
    state.counters["thumbs_MiB"] = static_cast<double>(g.model.thumbnails().bytesInUse()) / (1 << 20);
    state.counters["rss_growth_MiB"] = static_cast<double>(g.rss_after - g.rss_before) / 1024;
    state.SetLabel("850x460 viewport, middle of 10 000 photos");
}
BENCHMARK(BM_PaintOneScreenOf10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The benchmark's own cache folder, not the user's.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
