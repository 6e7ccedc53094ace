// The editor window over a 24-megapixel JPEG (6000 × 4000), measured as a user meets it:
//   open   — from making the window to the first composed preview on the canvas;
//   drag   — a watermark dragged for two seconds at 60 pointer moves per second over a five-layer design
//            (shadowed text, logo, textured frame, crop, resize): compositions and paints per second, and the
//            time from the last move (the release) to the paint of the full-quality composition.
// Runs on the offscreen platform; prints one line per figure. Usage: bench_editor [ROUNDS [PHOTO.jpg]], the
// photo best a real-looking one (bench/compare/make_inputs.sh makes one); without it, a noise JPEG, which
// decodes far slower than any camera file.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../bench_pictures.h"
#include "app/editor/design_files.h"
#include "app/editor/editor_window.h"
#include "app/editor/preview_canvas.h"
#include "app/common/app_context.h"
#include "core/design/project_file.h"
#include "core/editor/position_presets.h"
#include "core/layers/crop_layer.h"
#include "core/layers/frame_layer.h"
#include "core/layers/image_layer.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"
#include "core/render/renderer.h"
#include "core/text/font_library.h"

using namespace lumetra;
using namespace lumetra::app;

namespace {

// A text panel that can be dragged: what the canvas needs of the real one.
class DragPanel : public UnbuiltPanel {
public:
    // Registered under the text layer's kind in place of the real text panel (see panels in main),
    // so the canvas can drag it.
    explicit DragPanel(QWidget* parent) : UnbuiltPanel(layers::kTextLayer, QStringLiteral("text"), parent) {}
    void loadLayer(const layers::Layer& layer) override {
        // The static casts rely on this panel being given text layers only.
        const auto& t = static_cast<const layers::TextLayer&>(layer);
        pos = {t.text_layer.X, t.text_layer.Y};
    }
    void applyTo(layers::Layer& layer) const override {
        auto& t = static_cast<layers::TextLayer&>(layer);
        t.text_layer.X = pos.x();
        t.text_layer.Y = pos.y();
    }
    bool movable() const override { return true; }
    std::optional<QPointF> position() const override { return pos; }
    void setPosition(QPointF c) override {
        // Each coordinate goes through ClampTextPosition before edited() is emitted, so a drag
        // past the canvas edge keeps a clamped position.
        pos = {editor::ClampTextPosition(c.x()), editor::ClampTextPosition(c.y())};
        emit edited();
    }
    QPointF pos{0.5, 0.5};
};

// An event filter on the canvas: it counts paint events and records when the last one arrived, on
// the shared clock.
class PaintCounter : public QObject {
public:
    int paints = 0;
    qint64 lastPaintNs = 0;
    QElapsedTimer* clock = nullptr;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            lastPaintNs = clock->nsecsElapsed();
        }
        // Returning false lets every paint go ahead; the filter only watches.
        return false;
    }
};

void SavePng(const Bitmap& picture, const QString& path) {
    // The QImage wraps the bitmap's rows without copying, using RowInc as the stride, and save
    // picks PNG from the suffix.
    QImage(picture.Bits, picture.Width, picture.Height, picture.RowInc, QImage::Format_BGR888).save(path);
}

QString MakeDesign(const QTemporaryDir& dir) {
    using namespace layers;
    SavePng(bench::Noise(600, 300, 3), dir.filePath("logo.png"));
    SavePng(bench::Noise(256, 256, 9), dir.filePath("texture.png"));
    LayerList stack;
    // Value-initialised, so every field not set below starts at zero.
    TMyTEXT_LAYER t{};
    t.opacity = 230;
    t.X = 0.5;
    t.Y = 0.85;
    t.FontHeight = 160;
    t.line_number = 170;
    t.FontColor = 0xFFFFFF;
    t.isShadow = true;
    t.ShadowDic = 3;
    t.ShadowSoft = 2;
    auto text = std::make_unique<TextLayer>(std::vector<std::string>{"\xC2\xA9 2026 Lumetra Studio"}, t);
    text->Fontname = "DejaVu Sans";
    stack.Add(std::move(text));
    auto logo = std::make_unique<ImageLayer>(Bitmap(), Bitmap());
    // Designated initialisers: the fields not named take their defaults.
    logo->image_layer = {.width_scale = 100,
                         .height_scale = 100,
                         .opacity = 200,
                         .X = 0.8,
                         .Y = 0.2,
                         .isshadow = true,
                         .shadowDis = 5,
                         .shadowSoft = 3};
    // The layers point at image files in the temporary folder, which the editor reads when the
    // design is imported.
    logo->Path = ToPath(dir.filePath("logo.png"));
    stack.Add(std::move(logo));
    auto frame = std::make_unique<FrameLayer>(Bitmap(), Bitmap(), 0, 0);
    frame->Texture_Path = ToPath(dir.filePath("texture.png"));
    frame->Frame_layer.Texture = true;
    frame->Frame_layer.Texture_line_Size = 300;
    frame->Frame_layer.Texture_Opacity = 220;
    stack.Add(std::move(frame));
    auto crop = std::make_unique<CropLayer>(0, 0, 0, 0, 10, 10, 90, 90);
    crop->Crop_layer.Mode_Bfb = true;
    stack.Add(std::move(crop));
    auto resize = std::make_unique<ResizeLayer>();
    ResizePanelState half;
    half.pixel_mode = false;
    // Percent mode at 50 %, so the composed picture is half the cropped size on each side.
    half.width_percent = half.height_percent = 50;
    resize->panel_state = half;
    stack.Add(std::move(resize));
    const QString path = dir.filePath("five.wtl");
    // The design is written to a file so that it reaches the editor through importDesign, as a
    // user's design would.
    design::ExportProject(stack, ToPath(path));
    return path;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // The element at size / 2 of the sorted copy: the middle of an odd count, the upper of the two
    // middles of an even one (index 2 of 4), and 0 for none.
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // atoi gives 0 for a non-number, and the max turns that into one round; with no argument there
    // are five.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    AppContext context(ToPath(dir.path()));
    if (argc > 2) {
        QFile::copy(QString::fromLocal8Bit(argv[2]), dir.filePath("photo.jpg"));
    } else {
        QImage photo(bench::Photo().Bits, 6000, 4000, bench::Photo().RowInc, QImage::Format_BGR888);
        // Without a photo argument the shared noise picture is saved as a quality 92 JPEG.
        photo.save(dir.filePath("photo.jpg"), "JPG", 92);
    }
    batch::PhotoList photos;
    photos.AddFile(ToPath(dir.filePath("photo.jpg")));
    const QString design = MakeDesign(dir);
    // Each window gets the normal panel set with the text panel replaced: the one MakePanelSet
    // made is deleted and a DragPanel takes its slot.
    auto panels = [&context, &photos](QWidget* parent) {
        PanelSet set = MakePanelSet(context, photos, parent);
        delete set.panels[layers::kTextLayer];
        set.panels[layers::kTextLayer] = new DragPanel(parent);
        return set;
    };

    // Where the opening time goes: the font library, reading the photo for the preview, one composition.
    {
        QElapsedTimer t;
        t.start();
        text::FontLibrary fonts;
        const double fonts_ms = t.nsecsElapsed() / 1e6;
        render::Renderer r;
        r.context.fonts = &fonts;
        t.restart();
        r.LoadPhoto(ToPath(dir.filePath("photo.jpg")));
        const double load_ms = t.nsecsElapsed() / 1e6;
        layers::LayerList empty;
        t.restart();
        // An empty stack, so this figure is the composition's base cost with no layers.
        r.Compose(empty);
        std::printf("parts: font library %.1f ms, preview read %.1f ms (%d x %d), compose %.1f ms\n",
                    fonts_ms, load_ms, r.image_show.Width, r.image_show.Height, t.nsecsElapsed() / 1e6);
    }

    // Opening: a new window (and worker) each round, so the photo is read every time.
    std::vector<double> open_ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        // Made inside the loop and destroyed at the end of each round, so every round reads the
        // photo again.
        EditorWindow editor(context, photos, photos.entries()[0].id, nullptr, panels);
        editor.resize(1100, 720);
        editor.show();
        QSignalSpy shown(&editor, &EditorWindow::previewShown);
        // Twenty seconds without previewShown ends the program with status 1 rather than recording
        // a time.
        if (!shown.wait(20000)) {
            std::printf("open: no preview\n");
            return 1;
        }
        // Measured from before the window was constructed to the first preview signal.
        open_ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("open to first composed preview: median %.1f ms of %d (", Median(open_ms), rounds);
    for (double v : open_ms) std::printf(" %.1f", v);
    std::printf(" )\n");

    // Dragging.
    EditorWindow editor(context, photos, photos.entries()[0].id, nullptr, panels);
    editor.resize(1100, 720);
    editor.show();
    editor.importDesign(design);
    QSignalSpy shown(&editor, &EditorWindow::previewShown);
    shown.wait(20000);
    // After the first preview, signals are drained until 300 ms pass with none, so compositions
    // still queued from the import are done before the drag starts.
    while (shown.wait(300)) {
    }
    // Five layers were written by MakeDesign; any other count means the import failed.
    if (editor.stack().Count() != 5) {
        std::printf("drag: the design did not load\n");
        return 1;
    }
    editor.selectRow(0, true);  // the text layer, on the text panel
    PreviewCanvas* canvas = editor.canvas();
    QElapsedTimer clock;
    clock.start();
    PaintCounter counter;
    counter.clock = &clock;
    // Installed on the canvas only, so only the canvas's paints are counted.
    canvas->installEventFilter(&counter);

    std::vector<double> settle_ms, comps_per_s, paints_per_s;
    for (int round = 0; round < rounds; ++round) {
        const QPoint start = canvas->rect().center();
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        // Compositions and paints are counted as differences from this point, so earlier ones are
        // left out.
        const int comps0 = editor.compositions(), paints0 = counter.paints;
        const qint64 t0 = clock.nsecsElapsed();
        constexpr int kMoves = 120;
        int move = 0;
        QTimer pointer;
        // 16 ms steps, about 60 moves a second; 120 moves take roughly 1.9 s.
        pointer.setInterval(16);
        QEventLoop loop;
        QObject::connect(&pointer, &QTimer::timeout, [&] {
            ++move;
            const double a = move / 20.0;
            // A looping path within ±120 px across and ±80 px down around the centre; a = move /
            // 20, so the last move is at a = 6.
            QTest::mouseMove(canvas, start + QPoint(int(120 * std::sin(a)), int(80 * std::cos(a * 0.7))));
            if (move >= kMoves) loop.quit();
        });
        pointer.start();
        loop.exec();
        pointer.stop();
        const qint64 t1 = clock.nsecsElapsed();
        const int comps = editor.compositions() - comps0, paints = counter.paints - paints0;
        // The release point repeats the formula for move 120, so the pointer is released where the
        // last move left it.
        const QPoint end =
            start + QPoint(int(120 * std::sin(kMoves / 20.0)), int(80 * std::cos(kMoves / 20.0 * 0.7)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, end);
        const qint64 released = clock.nsecsElapsed();
        // The full-quality composition: the first one composed without the pointer held, then painted.
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < 5000) {
            // A preview composed while the pointer was still down does not count; the wait goes on
            // for up to 5 s for one with pointerDown false.
            if (shown.wait(1000) && !editor.lastComposition().pointerDown) break;
        }
        QCoreApplication::sendPostedEvents();
        // Posted events are flushed and the canvas repainted at once, so lastPaintNs includes the
        // paint of that final composition; the settle time is that paint minus the release.
        canvas->repaint();
        settle_ms.push_back((counter.lastPaintNs - released) / 1e6);
        // The rates divide by the drag time alone, from the press to the last move, without the
        // settle time.
        const double seconds = (t1 - t0) / 1e9;
        comps_per_s.push_back(comps / seconds);
        paints_per_s.push_back(paints / seconds);
    }
    std::printf(
        "drag over 5 layers: %.1f compositions/s, %.1f paints/s (medians of %d drags of 120 moves at 60/s)\n",
        Median(comps_per_s), Median(paints_per_s), rounds);
    std::printf("last move to full-quality paint: median %.1f ms (", Median(settle_ms));
    for (double v : settle_ms) std::printf(" %.1f", v);
    std::printf(" )\n");
    return 0;
}
