// The watermark editor window: undo of every stack change and of panel edits, the close question, design
// files (a bad one leaves the stack), the autosave offered after a crash, dragging a watermark and the crop
// box on the canvas. Panels are small stand-ins speaking the LayerPanel contract.

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <future>

#include "app/editor/design_files.h"
#include "app/editor/editor_window.h"
#include "app/editor/full_screen_view.h"
#include "app/editor/layer_list_model.h"
#include "app/editor/preview_canvas.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "app/common/progress_window.h"
#include "core/base/error.h"
#include "core/design/project_file.h"
#include "core/editor/position_presets.h"
#include "core/editor/crop_panel.h"
#include "core/layers/resize_layer.h"
#include "core/layers/text_layer.h"
#include "fixtures/dark_palette.h"
#include "fixtures/widgets.h"

using namespace lumetra;
using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

// A text panel with one "control": the text. Its position is the pending one until a layer is loaded.
class FakeTextPanel : public LayerPanel {
public:
    using LayerPanel::LayerPanel;
    layers::LayerKind kind() const override { return layers::kTextLayer; }
    void loadLayer(const layers::Layer& layer) override {
        const auto& t = static_cast<const layers::TextLayer&>(layer);
        text = t.text.empty() ? std::string() : t.text.front();
        pos = {t.text_layer.X, t.text_layer.Y};
        ++loads;
    }
    void applyTo(layers::Layer& layer) const override {
        auto& t = static_cast<layers::TextLayer&>(layer);
        t.text = {text};
        t.text_layer.X = pos.x();
        t.text_layer.Y = pos.y();
    }
    std::unique_ptr<layers::Layer> makeLayer() const override {
        layers::TMyTEXT_LAYER r{};
        r.opacity = 255;
        r.FontWidth = 10;
        r.FontHeight = 20;
        r.X = pos.x();
        r.Y = pos.y();
        auto l = std::make_unique<layers::TextLayer>(std::vector<std::string>{text}, r);
        l->Fontname = "DejaVu Sans";
        return l;
    }
    std::unique_ptr<layers::Layer> pendingLayer() const override {
        return text.empty() ? nullptr : makeLayer();
    }
    bool movable() const override { return true; }
    std::optional<QPointF> position() const override { return pos; }
    void setPosition(QPointF centre) override {
        pos = {editor::ClampTextPosition(centre.x()), editor::ClampTextPosition(centre.y())};
        emit edited();
    }
    void type(const std::string& t) {
        text = t;
        emit edited();
    }

    std::string text = "Pending";
    QPointF pos{0.5, 0.5};
    int loads = 0;
};

class FakeCropPanel : public UnbuiltPanel {
public:
    FakeCropPanel(QWidget* parent) : UnbuiltPanel(layers::kCropLayer, QStringLiteral("crop"), parent) {}
    editor::CropPercent percent() const { return pct; }
    void setPercent(const editor::CropPercent& v) {
        pct = v;
        emit edited();
    }
    editor::CropPixels pixels() const { return px; }
    void setPixels(const editor::CropPixels& v) {
        px = v;
        emit edited();
    }
    std::unique_ptr<layers::Layer> makeLayer() const override {
        return editor::MakeCropLayer(px, pct, percent_mode, false);
    }
    bool percentMode() const { return percent_mode; }
    bool previewOn() const { return true; }
    bool lockOn() const { return false; }

    editor::CropPercent pct;
    editor::CropPixels px{100, 100, 300, 200};
    bool percent_mode = true;
};

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    batch::PhotoList photos;
    FakeTextPanel* text = nullptr;
    FakeCropPanel* crop = nullptr;
    std::unique_ptr<EditorWindow> editor;

    // Two photos: 1600 × 1200 (reduced to 800 × 600 for the preview) and 640 × 480.
    Fixture() {
        context = std::make_unique<AppContext>(ToPath(dir.path()));
        QImage big(1600, 1200, QImage::Format_RGB888), small(640, 480, QImage::Format_RGB888);
        big.fill(QColor(40, 90, 140));
        small.fill(QColor(200, 180, 60));
        big.save(dir.filePath("big.png"));
        small.save(dir.filePath("small.png"));
        photos.AddFile(ToPath(dir.filePath("big.png")));
        photos.AddFile(ToPath(dir.filePath("small.png")));
    }

    EditorWindow& open() {
        editor = std::make_unique<EditorWindow>(
            *context, photos, photos.entries()[0].id, nullptr, [this](QWidget* parent) {
                PanelSet set = MakePanelSet(*context, photos, parent);
                delete set.panels[layers::kTextLayer];
                delete set.panels[layers::kCropLayer];
                set.panels[layers::kTextLayer] = text = new FakeTextPanel(parent);
                set.panels[layers::kCropLayer] = crop = new FakeCropPanel(parent);
                set.crop = CropControls::Of(crop);
                return set;
            });
        editor->resize(1000, 700);
        editor->show();
        return *editor;
    }

    bool waitForPreview() {
        QSignalSpy spy(editor.get(), &EditorWindow::previewShown);
        return spy.wait(10000);
    }

    const layers::TextLayer& textLayer(int row) {
        return static_cast<const layers::TextLayer&>(editor->stack()[size_t(row)]);
    }
};

}  // namespace

// Imports a design and waits until its read has ended.
bool Imported(EditorWindow& e, const QString& path) {
    e.importDesign(path);
    return QTest::qWaitFor([&] { return !e.designImport().busy(); }, 5000);
}

QStringList Texts(const layers::LayerList& stack) {
    QStringList out;
    for (const auto& l : stack) {
        const auto& t = static_cast<const layers::TextLayer&>(*l);
        out << QString::fromStdString(t.text.empty() ? std::string() : t.text.front()) +
                   (l->Visible ? "" : " (hidden)");
    }
    return out;
}

class EditorTest : public QObject {
    Q_OBJECT
private slots:
    void stackChangesAreUndoneAndRedone() {
        Fixture f;
        EditorWindow& e = f.open();
        QCOMPARE(Child<QAbstractButton>(&e, "deleteLayerButton")->isEnabled(), false);
        e.addTextLayer();
        QCOMPARE(Texts(e.stack()), QStringList{"New Text Layer"});
        QCOMPARE(f.text->text, std::string("New Text Layer"));  // the new layer is loaded into its panel
        f.text->text = "second";
        emit f.text->addRequested();
        QCOMPARE(e.selectedRow(), 1);
        QVERIFY(Child<QAbstractButton>(&e, "moveUpButton")->isEnabled());
        e.moveSelected(-1);
        QCOMPARE(e.selectedRow(), 0);
        e.toggleVisible(0);
        e.deleteSelected();
        QCOMPARE(Texts(e.stack()), QStringList{"New Text Layer"});
        QCOMPARE(Child<QAbstractButton>(&e, "moveUpButton")->isEnabled(), false);

        const QList<QStringList> before = {
            {"second (hidden)", "New Text Layer"},
            {"second", "New Text Layer"},
            {"New Text Layer", "second"},
            {"New Text Layer"},
            {},
        };
        for (const QStringList& want : before) {
            e.undoStack().undo();
            QCOMPARE(Texts(e.stack()), want);
            QCOMPARE(e.layerModel()->rowCount(), int(want.size()));
        }
        QCOMPARE(Child<QAbstractButton>(&e, "exportProjectButton")->isEnabled(), false);
        while (e.undoStack().canRedo()) e.undoStack().redo();
        QCOMPARE(Texts(e.stack()), QStringList{"New Text Layer"});
    }

    void panelEditsAreUndoStepsAndLoadingWritesNothing() {
        Fixture f;
        EditorWindow& e = f.open();
        emit f.text->addRequested();
        QApplication::setActiveWindow(&e);
        e.findChild<QListView*>("layerList")->setFocus();
        const int steps = e.undoStack().count();
        const int loads = f.text->loads;
        f.text->type("a");
        f.text->type("ab");  // the same control again: one step
        QCOMPARE(e.undoStack().count(), steps + 1);
        QCOMPARE(f.text->loads, loads);  // the panel being typed in is not loaded again
        QCOMPARE(Texts(e.stack()), QStringList{"ab"});
        e.selectRow(0, true);  // loading again adds no step
        QCOMPARE(e.undoStack().count(), steps + 1);
        e.undoStack().undo();
        QCOMPARE(Texts(e.stack()), QStringList{"Pending"});
        QCOMPARE(f.text->text, std::string("Pending"));  // undo shows the panel the layer's values again
        // With no layer of its kind selected, an edit is only the pending preview.
        e.selectRow(-1, false);
        f.text->type("preview only");
        QCOMPARE(Texts(e.stack()), QStringList{"Pending"});
    }

    void theListsMouseAndKeys() {
        Fixture f;
        EditorWindow& e = f.open();
        emit f.text->addRequested();
        emit f.crop->addRequested();
        emit f.crop->addRequested();  // one crop layer at most
        QCOMPARE(e.stack().Count(), size_t(2));
        auto* list = e.findChild<QListView*>("layerList");
        QApplication::setActiveWindow(&e);
        list->setFocus();
        e.switchPanel(layers::kTextLayer);
        QCOMPARE(e.selectedRow(), 0);
        const int loads = f.text->loads;

        // Keys select and load, the shown panel stays.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(e.selectedRow(), 1);
        QCOMPARE(e.activePanel(), int(layers::kTextLayer));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(f.text->loads, loads + 1);

        // The mouse selects and switches to the row's panel; the eye toggles visibility, a double-click too.
        const QRect crop = list->visualRect(e.layerModel()->index(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, crop.topLeft() + QPoint(100, 30));
        QCOMPARE(e.selectedRow(), 1);
        QCOMPARE(e.activePanel(), int(layers::kCropLayer));
        const QRect text = list->visualRect(e.layerModel()->index(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(20, 30));  // the eye
        QCOMPARE(e.selectedRow(), 0);
        QCOMPARE(e.activePanel(), int(layers::kTextLayer));
        QVERIFY(!e.stack()[0].Visible);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, text.topLeft() + QPoint(100, 30));
        QVERIFY(e.stack()[0].Visible);

        // The delete mark deletes its own row; the Delete key the selected one.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, crop.topLeft() + QPoint(crop.width() - 19, 22));
        QCOMPARE(e.stack().Count(), size_t(1));
        QCOMPARE(e.stack()[0].ID, int(layers::kTextLayer));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(e.stack().Count(), size_t(0));
    }

    void closingAsksKeepDiscardOrCancel() {
        Fixture f;
        EditorWindow& e = f.open();
        QSignalSpy closed(&e, &EditorWindow::closed);
        emit f.text->addRequested();
        QCOMPARE(CloseEditorAnswering(e, "cancelButton"), kCloseQuestion);
        QVERIFY(e.isVisible());
        QCOMPARE(e.stack().Count(), size_t(1));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(CloseEditorAnswering(e, "keepButton"), kCloseQuestion);
        QVERIFY(!e.isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(e.stack().Count(), size_t(1));
        e.show();
        QCOMPARE(CloseEditorAnswering(e, "discardButton"), kCloseQuestion);
        QVERIFY(!e.isVisible());
        QCOMPARE(e.stack().Count(), size_t(0));
        // With no layers there is nothing to ask.
        e.show();
        e.close();
        QVERIFY(!e.isVisible());
        QVERIFY(!ShownWindow<QMessageBox>("closeQuestion"));
    }

    void designFilesAreAllOrNothing() {
        Fixture f;
        EditorWindow& e = f.open();
        emit f.text->addRequested();
        const QString good = f.dir.filePath("design.wtl");
        e.exportDesign(good);
        QVERIFY(QFileInfo::exists(good));
        const QByteArray written = [&] {
            QFile in(good);
            in.open(QIODevice::ReadOnly);
            return in.readAll();
        }();

        // Replacing asks first; Cancel writes nothing.
        f.text->type("changed");
        e.exportDesign(good);
        QCOMPARE(AnswerMessage(false),
                 QStringList{"This watermark design already exists. Replace it?"});
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), written);

        // A file that is not a design: the message, and the stack as it was.
        const QString bad = f.dir.filePath("bad.wtl");
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(
            "this is not a watermark template at all, just some text that is long enough to pass the header");
        out.close();
        const layers::Layer* kept = &e.stack()[0];
        QVERIFY(Imported(e, bad));
        QCOMPARE(AnswerMessage(true),
                 QStringList{"Open failed! please open the correct watermark template file(*.WTL)"});
        QCOMPARE(&e.stack()[0], kept);
        QCOMPARE(Texts(e.stack()), QStringList{"changed"});

        // A good file replaces the stack as one undo step, its layers shown.
        e.toggleVisible(0);
        QVERIFY(Imported(e, good));
        QCOMPARE(Texts(e.stack()), QStringList{"Pending"});
        QCOMPARE(e.selectedRow(), 0);
        e.undoStack().undo();
        QCOMPARE(Texts(e.stack()), QStringList{"changed (hidden)"});

        // A design dropped on the window opens too.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(good)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&e, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&e, &drop);
        QTRY_COMPARE(Texts(e.stack()), QStringList{"Pending"});
    }

    // A design that takes long to read: the progress window comes up after the delay, Stop gives the read up
    // and its late result is dropped; a failed read is reported once, a good one delivered once.
    void aSlowDesignReadShowsProgressAndStopDropsIt() {
        QWidget owner;
        owner.resize(600, 400);
        owner.show();
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        DesignImport import(&owner, [released](const QString& path) {
            released.wait();
            if (path.endsWith(QLatin1String("bad.wtl"))) throw Error("Open failed!");
            DesignRead read;
            layers::TMyTEXT_LAYER t{};
            read.stack.Add(std::make_unique<layers::TextLayer>(std::vector<std::string>{"Read"}, t));
            read.warnings << QStringLiteral("a note");
            return read;
        });
        import.setProgressDelay(50);
        int arrivals = 0;
        QStringList failures;
        auto arrived = [&](DesignRead& read) {
            ++arrivals;
            QCOMPARE(Texts(read.stack), QStringList{"Read"});
            QCOMPARE(read.warnings, QStringList{"a note"});
        };
        auto failed = [&](const QString& error) { failures << error; };

        import.start(QStringLiteral("slow.wtl"), arrived, failed);
        QVERIFY(import.busy());
        QTRY_VERIFY(import.progressWindow() && import.progressWindow()->isVisible());
        import.progressWindow()->grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/design_progress.png"));
        import.progressWindow()->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
        QVERIFY(!import.busy());
        QTRY_VERIFY(!import.progressWindow());
        release.set_value();
        QTest::qWait(200);
        QCOMPARE(arrivals, 0);
        QCOMPARE(failures, QStringList());

        import.start(QStringLiteral("bad.wtl"), arrived, failed);
        QTRY_VERIFY(!import.busy());
        QTest::qWait(100);
        QCOMPARE(failures, QStringList{"Open failed!"});
        import.start(QStringLiteral("good.wtl"), arrived, failed);
        QTRY_VERIFY(!import.busy());
        QTest::qWait(100);
        QCOMPARE(arrivals, 1);
        QCOMPARE(failures.size(), 1);
        QVERIFY(!import.progressWindow());
    }

    void aCrashCopyIsOfferedBack() {
        Fixture f;
        f.open();
        emit f.text->addRequested();
        const QString file = ToQString(Autosave::FileIn(f.context->dataDir));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file), 5000);
        const QString copy = f.dir.filePath("copy.wtl");
        QVERIFY(QFile::copy(file, copy));
        f.editor.reset();  // a clean end removes it
        QVERIFY(!QFileInfo::exists(file));

        QVERIFY(QFile::copy(copy, file));  // as a crash would have left it
        EditorWindow& e = f.open();
        QCOMPARE(e.stack().Count(), size_t(0));
        e.offerAutosave();
        AnswerMessage(true);
        QTRY_COMPARE(Texts(e.stack()), QStringList{"Pending"});
    }

    // "Keep" holds the layers for the next visit however the program ends afterwards; "Discard" lets them go.
    void keptLayersComeBackInTheNextRun() {
        Fixture f;
        {
            EditorWindow& e = f.open();
            emit f.text->addRequested();
            QCOMPARE(CloseEditorAnswering(e, "keepButton"), kCloseQuestion);
        }
        f.editor.reset();  // the program ends (Ctrl+Q, the session's end) without asking anything more
        QVERIFY(!QFileInfo::exists(ToQString(Autosave::FileIn(f.context->dataDir))));
        {
            // Closed before they have been read, an empty editor leaves them kept.
            EditorWindow& e = f.open();
            QVERIFY(e.restoringKeptLayers());
            e.close();
            QVERIFY(QFileInfo::exists(ToQString(KeptDesignFileIn(f.context->dataDir))));
        }
        f.editor.reset();
        {
            EditorWindow& e = f.open();
            QTRY_COMPARE(Texts(e.stack()), QStringList{"Pending"});  // read on a worker
            QCOMPARE(e.undoStack().count(), 0);  // they are where the last visit left them, not an edit
            QCOMPARE(CloseEditorAnswering(e, "discardButton"), kCloseQuestion);
        }
        f.editor.reset();
        QCOMPARE(f.open().stack().Count(), size_t(0));
    }

    // A design read into an editor whose panels hold other values, shown on a photo previewed at another
    // scale than the one it was made on, with every panel visited: the layers compose exactly what the design
    // file composes.
    void aLoadedDesignAloneDecidesWhatIsComposed() {
        Fixture f;
        EditorWindow& e = f.open();
        QVERIFY(f.waitForPreview());
        e.switchPanel(layers::kResizeLayer);
        auto* resize = e.panels()[layers::kResizeLayer];
        Child<QSpinBox>(resize, "resizeWidthSpin")->setValue(1600);
        Child<QSpinBox>(resize, "resizeHeightSpin")->setValue(1600);

        layers::LayerList made;
        layers::TMyTEXT_LAYER t{};
        t.opacity = 255;
        t.FontWidth = 10;
        t.FontHeight = 20;
        t.X = 0.3;
        t.Y = 0.4;
        t.isShadow = true;
        t.ShadowDic = 6;
        t.ShadowSoft = 1;
        auto text = std::make_unique<layers::TextLayer>(std::vector<std::string>{"Kept"}, t);
        text->Fontname = "DejaVu Sans";
        text->scale = 0.25;  // made on another preview than this editor's 0.5
        made.Add(std::move(text));
        auto sized = std::make_unique<layers::ResizeLayer>();
        sized->Resize_layer = {.width = 320, .height = 200};
        made.Add(std::move(sized));
        const QString design = f.dir.filePath("design.wtl");
        QVERIFY(design::ExportProject(made, ToPath(design)));

        QVERIFY(Imported(e, design));
        for (int kind = 0; kind < 6; ++kind) {
            e.switchPanel(kind);
            QVERIFY(f.waitForPreview());
        }
        const std::filesystem::path photo = f.photos.entries()[0].path;
        const layers::PhotoFacts facts = f.photos.entries()[0].Facts();
        const FullSizeResult fromEditor = ComposeAtOutputSize(e.stack(), photo, facts);
        const FullSizeResult fromFile = ComposeAtOutputSize(ReadDesignFile(design), photo, facts);
        QCOMPARE(fromFile.image.size(), QSize(320, 200));
        QCOMPARE(fromEditor.image.size(), QSize(320, 200));
        QVERIFY(fromEditor.image == fromFile.image);
    }

    void draggingMovesTheSelectedLayerOrThePendingPosition() {
        Fixture f;
        EditorWindow& e = f.open();
        emit f.text->addRequested();
        QVERIFY(f.waitForPreview());
        PreviewCanvas* canvas = e.canvas();
        QCOMPARE(canvas->composed().size(), QSize(800, 600));  // the 1600 × 1200 photo reduced
        // The worker composed a copy; what it measured and the preview scale (which the batch divides the
        // preview-pixel lengths by) are back in the live layer.
        QCOMPARE(f.textLayer(0).scale, 0.5);
        QVERIFY(f.textLayer(0).text_layer.add_textwidth > 0);
        const auto layout = canvas->layout();
        const int steps = e.undoStack().count();
        const QPoint start(layout.picture.left + 100, layout.picture.top + 100);
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QTest::mouseMove(canvas, start + QPoint(20, 10));
        QTest::mouseMove(canvas, start + QPoint(40, 30));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(40, 30));
        const auto& moved = f.textLayer(0).text_layer;
        QVERIFY(std::abs(moved.X - (0.5 + 40 / layout.display_scale_x / 800)) < 1e-9);
        QVERIFY(std::abs(moved.Y - (0.5 + 30 / layout.display_scale_y / 600)) < 1e-9);
        QCOMPARE(e.undoStack().count(), steps + 1);  // the whole drag is one step

        // Far beyond the picture the field limit holds.
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QTest::mouseMove(canvas, start + QPoint(5000, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(5000, 0));
        QCOMPARE(f.textLayer(0).text_layer.X, 1.5);
        e.undoStack().undo();
        e.undoStack().undo();
        QCOMPARE(f.textLayer(0).text_layer.X, 0.5);

        // Without a text layer the pending position moves.
        e.deleteSelected();
        f.text->pos = {0.5, 0.5};
        QTest::mousePress(canvas, Qt::LeftButton, {}, start);
        QTest::mouseMove(canvas, start + QPoint(-40, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, start + QPoint(-40, 0));
        QVERIFY(std::abs(f.text->pos.x() - (0.5 - 40 / layout.display_scale_x / 800)) < 1e-9);
        QCOMPARE(e.stack().Count(), size_t(0));
    }

    void cropBoxDragsInPercentAndPixels() {
        Fixture f;
        EditorWindow& e = f.open();
        e.switchPanel(layers::kCropLayer);
        QVERIFY(f.waitForPreview());
        PreviewCanvas* canvas = e.canvas();
        const auto layout = canvas->layout();
        const double ds = layout.display_scale_x;
        QRect box = canvas->cropBoxOnCanvas();
        QVERIFY(!box.isNull());

        // The right edge alone follows the pointer.
        QPoint at(box.left() + box.width(), box.center().y());
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseMove(canvas, at + QPoint(30, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(30, 0));
        QVERIFY(std::abs(f.crop->pct.right - (80 + 30 / ds / 800 * 100)) < 1e-9);
        QCOMPARE(f.crop->pct.left, 20.0);

        // The whole box pushed against the right border keeps its width.
        f.crop->pct = {20, 20, 80, 80};
        box = canvas->cropBoxOnCanvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, box.center());
        QTest::mouseMove(canvas, box.center() + QPoint(2000, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, box.center() + QPoint(2000, 0));
        QCOMPARE(f.crop->pct.right, 100.0);
        QCOMPARE(f.crop->pct.left, 40.0);

        // Pixel mode: edges in the photo's own pixels (the preview is half size).
        f.crop->percent_mode = false;
        box = canvas->cropBoxOnCanvas();
        const auto tl = editor::ComposedToCanvas(layout, {50, 50}, 0, 0);
        QCOMPARE(box.topLeft(), QPoint(tl.x, tl.y));
        at = QPoint(box.left(), box.center().y());
        QTest::mousePress(canvas, Qt::LeftButton, {}, at);
        QTest::mouseMove(canvas, at + QPoint(-20, 0));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(-20, 0));
        QCOMPARE(f.crop->px.left, int(std::nearbyint(100 - 20 / ds / 0.5)));
        QCOMPARE(f.crop->px.right, 300);
    }

    void navigationAndTheFullScreenView() {
        Fixture f;
        EditorWindow& e = f.open();
        e.resize(1170, 640);
        emit f.text->addRequested();
        QVERIFY(f.waitForPreview());
        const auto first = f.photos.entries()[0].id, second = f.photos.entries()[1].id;
        QSignalSpy changed(&e, &EditorWindow::photoChanged);
        Child<QAbstractButton>(&e, "previousButton")->click();  // no wrap at the first photo
        QCOMPARE(e.currentPhoto(), first);
        Child<QAbstractButton>(&e, "nextButton")->click();
        QCOMPARE(e.currentPhoto(), second);
        QVERIFY(!Child<QAbstractButton>(&e, "nextButton")->isEnabled());
        QCOMPARE(changed.count(), 1);
        QVERIFY(f.waitForPreview());
        QCOMPARE(e.canvas()->composed().size(), QSize(640, 480));  // small enough: not reduced
        const QSize cs = e.canvas()->size();
        QVERIFY2(cs.width() > 640 && cs.height() > 480 && (cs.width() < 800 || cs.height() < 600),
                 qPrintable(QStringLiteral("canvas %1 x %2").arg(cs.width()).arg(cs.height())));

        // The small photo went to true size, yet the larger one is fitted again, with its zoom read out;
        // "100 %" shows it one to one: it pans, and fit mode starts the picture at its corner again.
        auto* zoom = e.findChild<QLabel*>(QStringLiteral("zoomLabel"));
        QVERIFY(zoom);
        QCOMPARE(zoom->text(), QStringLiteral("Zoom 100 %"));
        Child<QAbstractButton>(&e, "previousButton")->click();
        QVERIFY(f.waitForPreview());
        PreviewCanvas* canvas = e.canvas();
        QCOMPARE(canvas->viewMode(), editor::ViewMode::kFit);
        QVERIFY(canvas->layout().picture.width() <= cs.width() && canvas->layout().picture.height() <= cs.height());
        QCOMPARE(zoom->text(), QStringLiteral("Zoom %1 %").arg(canvas->zoomPercent()));
        QVERIFY(canvas->zoomPercent() < 100);
        Child<QToolButton>(&e, "zoomActualButton")->click();
        QCOMPARE(canvas->viewMode(), editor::ViewMode::kTrueSize);
        QVERIFY(canvas->layout().scroll_x || canvas->layout().scroll_y);
        const QPoint mid = canvas->rect().center();
        QTest::mousePress(canvas, Qt::MiddleButton, {}, mid);
        QTest::mouseMove(canvas, mid - QPoint(300, 300));
        QTest::mouseRelease(canvas, Qt::MiddleButton, {}, mid - QPoint(300, 300));
        QVERIFY(canvas->scrollPosition() != QPoint(0, 0));
        e.switchPanel(layers::kTextLayer);
        QCOMPARE(canvas->viewMode(), editor::ViewMode::kFit);
        QCOMPARE(canvas->scrollPosition(), QPoint(0, 0));

        // The full-screen view composes at output size and leaves the layer where it was.
        const double x = f.textLayer(0).text_layer.X;
        Child<QAbstractButton>(&e, "fullScreenButton")->click();
        auto* view = ShownWindow<FullScreenView>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(!view->composing(), 10000);
        QCOMPARE(view->image().size(), QSize(1600, 1200));
        QCOMPARE(f.textLayer(0).text_layer.X, x);
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!ShownWindow<FullScreenView>());
        // The press that closed it (from the button) does not reach the canvas.
        QSignalSpy pressed(e.canvas(), &PreviewCanvas::pointerPressed);
        QTest::mouseClick(e.canvas(), Qt::LeftButton, {}, e.canvas()->rect().center());
        QCOMPARE(pressed.count(), 0);
    }

    // Pictures of the editor for looking at: empty, with layers, with the crop box, full screen.
    void screenshots() {
        Fixture f;
        EditorWindow& e = f.open();
        e.resize(1100, 720);
        QVERIFY(f.waitForPreview());
        const QString dir = QStringLiteral(LUMETRA_SCREENSHOT_DIR);
        QVERIFY(e.grab().save(dir + "/editor-empty.png"));
        e.addTextLayer();
        f.text->text = "Lumetra";
        emit f.text->addRequested();
        e.toggleVisible(0);
        QVERIFY(f.waitForPreview());
        QVERIFY(e.grab().save(dir + "/editor-with-layers.png"));
        e.switchPanel(layers::kCropLayer);
        QVERIFY(f.waitForPreview());
        QVERIFY(e.grab().save(dir + "/editor-crop.png"));
        // The list and its marks follow a dark system palette too.
        {
            const ScopedApplicationPalette dark(DarkPalette());
            QTest::qWait(50);
            e.switchPanel(layers::kTextLayer);
            QVERIFY(e.grab().save(dir + "/editor-dark.png"));
        }
        e.openFullScreen();
        auto* view = ShownWindow<FullScreenView>();
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(!view->composing(), 10000);
        QVERIFY(view->grab().save(dir + "/editor-full-screen.png"));
        view->close();
    }
};

QTEST_MAIN(EditorTest)
#include "editor_test.moc"
