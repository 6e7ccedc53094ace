// The main window's photo list and grid: adding in order with the skipped files said, the grid's cells and
// pointer handling, remove/sort/clear with the selection rules, thumbnails that never go to the wrong photo,
// the memory budget, the wheel, and the accessibility tree's list items.

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QSlider>
#include <QWheelEvent>

#include <cstring>

#include "app/controls/picture_button.h"
#include "app/photos/photo_adder.h"
#include "app/photos/photo_list_model.h"
#include "app/photos/thumbnail_cell_painter.h"
#include "app/photos/thumbnail_grid.h"
#include "app/photos/thumbnail_store.h"
#include "app/common/app_context.h"
#include "app/shell/main_window.h"
#include "core/thumbnails/grid_thumbnail.h"
#include "fixtures/scratch_folders.h"
#include "fixtures/widgets.h"

using namespace lumetra;
using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

// Fills a w×h image with one color and saves it; QImage::save picks the file format from the
// path's extension. If the save fails, QVERIFY records the failure and returns from this helper
// only, not from the calling test.
void WritePicture(const QString& path, int w, int h, QColor color = Qt::darkCyan) {
    QImage picture(w, h, QImage::Format_RGB888);
    picture.fill(color);
    QVERIFY(picture.save(path));
}

// Collects the display names in list order, so that comparing against a QStringList checks both
// which photos are present and their order.
QStringList Names(const PhotoListModel& model) {
    QStringList names;
    for (const auto& e : model.list().entries()) names << DisplayName(e);
    return names;
}

// The engine's thumbnail of a file, as the grid shows it.
QImage EngineThumbnail(const QString& path) {
    // Builds the reference picture straight from the engine, independently of the grid. Each row
    // is copied on its own with Width*3 bytes because QImage pads every scanline to a 4-byte
    // boundary. For a width of 5, a row holds 15 bytes of pixels but takes 16 bytes in the image.
    const Bitmap bmp = thumbnails::MakeGridThumbnail(ToPath(path));
    QImage image(bmp.Width, bmp.Height, QImage::Format_BGR888);
    for (int y = 0; y < bmp.Height; ++y) std::memcpy(image.scanLine(y), bmp.row(y), static_cast<size_t>(bmp.Width) * 3);
    return image;
}

// Gives each test a main window on its own DataFolder. `data` is declared before `window`, so the
// context exists before MainWindow's constructor takes it. The fixed 870×580 size fixes the layout
// the tests rely on, such as five columns at the default cell pitch.
struct Window {
    DataFolder data;
    MainWindow window{data.context};
    Window() {
        window.resize(870, 580);
        window.show();
        // Waiting for exposure makes the viewport's real size available before any test measures
        // cells or visible rows.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    PhotoListModel& model() { return window.photoModel(); }
    ThumbnailGrid* grid() { return window.photoGrid(); }
    PictureButton* button(const char* name) { return window.findChild<PictureButton*>(QString::fromLatin1(name)); }
    // Adds paths and blocks until the adder reports finished, for up to 10 s. The spy is created
    // before addPaths is called, so it is already listening when the add starts.
    void add(const QStringList& paths) {
        QSignalSpy done(window.photoAdder(), &PhotoAdder::finished);
        window.addPaths(paths);
        QVERIFY(done.wait(10000));
    }
    // A point of the cell of `row`, relative to its pitch square.
    QPoint at(int row, QPoint inside) { return grid()->visualRect(model().index(row)).topLeft() + inside; }
};

}  // namespace

// Each slot builds its own window or store and its own temporary folders, so no test depends on
// state left by another.
class PhotosTest : public QObject {
    Q_OBJECT
private slots:
    // Builds a folder with two camera JPEGs, a PNG, a text file named like a JPEG and a subfolder
    // named like a JPEG. Only the three readable pictures at the top level are taken. The
    // subfolder and its inner.png are neither added nor counted as skipped.
    void addingAFolderTakesItsPicturesInOrderAndSaysWhatWasSkipped() {
        Window w;
        QTemporaryDir folder;
        CopyTestPhoto(QStringLiteral("Canon_40D.jpg"), folder.path());
        CopyTestPhoto(QStringLiteral("Nikon_D70.jpg"), folder.path());
        WritePicture(folder.filePath(QStringLiteral("b-plain.png")), 40, 30);
        QFile text(folder.filePath(QStringLiteral("notes.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("just some text");
        text.close();
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub.jpg")));
        WritePicture(folder.filePath(QStringLiteral("sub.jpg/inner.png")), 4, 4);

        // With no photo selected, EXIF is disabled; the first added photo becomes current and
        // enables it.
        QVERIFY(!w.button("exifButton")->isEnabled());
        w.add({folder.path()});
        // The expected order puts "b-plain.png" before "Canon_40D.jpg", so the order is not plain
        // code-point order: 'C' is 67 and 'b' is 98.
        QCOMPARE(Names(w.model()), (QStringList{"b-plain.png", "Canon_40D.jpg", "Nikon_D70.jpg"}));
        QCOMPARE(w.window.currentPhoto(), 0);
        QVERIFY(w.button("exifButton")->isEnabled());
        QVERIFY(w.button("clearButton")->isEnabled() && w.button("nextButton")->isEnabled());
        QCOMPARE(Child<QLabel>(&w.window, "photoCountLabel")->text(), QStringLiteral("3 photos"));
        auto* skipped = w.window.findChild<QLabel*>(QStringLiteral("skippedFilesLabel"));
        QVERIFY(skipped->isVisible());
        QCOMPARE(skipped->text(), QStringLiteral("1 file skipped: 1 not a readable picture"));
        QVERIFY(skipped->toolTip().contains(QStringLiteral("notes.jpg")));

        // The same folder again, and one of its files by another road: nothing new, all said.
        w.add({folder.path(), folder.path() + QStringLiteral("/./sub.jpg/../Nikon_D70.jpg")});
        // The skip counts cover this add alone. The folder again gives three names already listed
        // plus notes.jpg, which is unreadable. The Nikon path, once its ./ and .. are resolved,
        // names a listed file. That makes 4 already listed and 1 unreadable, 5 in all.
        QCOMPARE(w.model().rowCount(), 3);
        QCOMPARE(skipped->text(), QStringLiteral("5 files skipped: 4 already in the list, 1 not a readable picture"));

        // Every cell ends with the engine's thumbnail of its own photo.
        QTRY_VERIFY_WITH_TIMEOUT(w.model().thumbnails().pending() == 0, 10000);
        for (int row = 0; row < 3; ++row) {
            const QString path = w.window.photos()[row];
            QCOMPARE(w.model().index(row).data(Qt::DecorationRole).value<QImage>(), EngineThumbnail(path));
        }
        QVERIFY(w.window.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/photo-grid-light.png")));
        // Under the pointer: the cell's three buttons, the one pointed at lit.
        QTest::mouseMove(w.grid()->viewport(), w.at(1, QPoint(157, 28)));
        QCOMPARE(w.grid()->hoverButton(), thumbnails::CellButton::Remove);
        QVERIFY(w.grid()->grab(QRect(0, 0, 520, 160)).save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/photo-grid-hover.png")));
    }

    // Zero-padded names such as p00…p22 make name order equal to number order.
    void theGridLaysOutCellsAndHitsTheirButtons() {
        Window w;
        QTemporaryDir folder;
        for (int i = 0; i < 23; ++i)
            WritePicture(folder.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), 16, 12);
        w.add({folder.path()});
        QCOMPARE(w.model().rowCount(), 23);
        // Five to a row at the default size, at the cell pitch.
        QCOMPARE(w.grid()->visualRect(w.model().index(6)), QRect(166, 151, 166, 151));
        const auto rows = w.grid()->visibleRows();
        QVERIFY(rows);
        QCOMPARE(rows->first, 0);
        // The last visible index includes a partly shown row. For a viewport 500 px high,
        // (499)/151 = 3, and 3·5 + 4 = 19.
        QCOMPARE(rows->second, (w.grid()->viewport()->height() - 1) / 151 * 5 + 4);

        // A click right of the fifth column selects nothing and disables EXIF.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(840, 60));
        QCOMPARE(w.window.currentPhoto(), -1);
        QVERIFY(!w.button("exifButton")->isEnabled());
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.at(7, QPoint(80, 80)));
        QCOMPARE(w.window.currentPhoto(), 7);
        QVERIFY(w.button("exifButton")->isEnabled());

        // Buttons: EXIF and full screen ask for their windows; a double click opens the viewer at its release.
        QSignalSpy exif(&w.window, &MainWindow::exifRequested);
        QSignalSpy viewer(&w.window, &MainWindow::viewerRequested);
        QTest::mouseMove(w.grid()->viewport(), w.at(7, QPoint(127, 28)));
        QCOMPARE(w.grid()->hoverButton(), thumbnails::CellButton::Exif);
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.at(7, QPoint(127, 28)));
        QCOMPARE(exif.count(), 1);
        // exifRequested carries the photo's path as a string, whereas viewerRequested carries a
        // PhotoId.
        QCOMPARE(exif.first().first().toString(), w.window.photos()[7]);
        QTest::mouseMove(w.grid()->viewport(), w.at(7, QPoint(142, 28)));
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.at(7, QPoint(142, 28)));
        QCOMPARE(viewer.count(), 1);
        QTest::mouseMove(w.grid()->viewport(), w.at(3, QPoint(60, 60)));
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.at(3, QPoint(60, 60)));
        QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, w.at(3, QPoint(60, 60)));  // press, double click
        // The double click alone does not open the viewer; only the release that follows it does,
        // which raises the count to 2.
        QCOMPARE(viewer.count(), 1);
        QTest::mouseRelease(w.grid()->viewport(), Qt::LeftButton, {}, w.at(3, QPoint(60, 60)));
        QCOMPARE(viewer.count(), 2);
        QCOMPARE(viewer.last().first().value<batch::PhotoId>(), *w.model().idAt(3));

        // Releasing the left button over a cell's remove button removes that cell's photo (the press
        // selected it); the photo after it takes its place.
        const QString fourth = w.window.photos()[4];
        QTest::mouseMove(w.grid()->viewport(), w.at(4, QPoint(157, 28)));
        // The click's press selects row 4 and its release over remove deletes it. The current row
        // stays 4, which now holds the photo that came after it.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.at(4, QPoint(157, 28)));
        QCOMPARE(w.model().rowCount(), 22);
        QVERIFY(!w.window.photos().contains(fourth));
        QCOMPARE(w.window.currentPhoto(), 4);
        QCOMPARE(Child<QLabel>(&w.window, "photoCountLabel")->text(), QStringLiteral("22 photos"));

        // The right button released over a cell opens the list's menu, in its order.
        QStringList captions;
        // Separators are recorded as "-" so the whole menu, separators included, can be compared
        // in order.
        for (QAction* a : w.window.photoMenu()->actions()) captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(captions, (QStringList{"EXIF information...", "Sort by", "-", "Add Folder", "Add Files", "Remove", "Clear",
                                        "Refresh", "-", "Rotate CW", "Rotate CCW", "Flip Horizontal", "Flip Vertical",
                                        "-", "Full Screen"}));
        QSignalSpy turns(&w.window, &MainWindow::transformRequested);
        // Index 9 is "Rotate CW": counting EXIF, Sort by, -, Add Folder, Add Files, Remove, Clear,
        // Refresh and -, it is the tenth entry. transformRequested carries the transform as its
        // second argument.
        w.window.photoMenu()->actions()[9]->trigger();
        QCOMPARE(turns.count(), 1);
        QCOMPARE(turns.first().at(1).value<source_edit::Transform>(), source_edit::Transform::RotateClockwise);
    }

    void removingTheLastAndTheOnlyPhoto() {
        Window w;
        QTemporaryDir folder;
        for (const char* name : {"a.png", "b.png", "c.png"}) WritePicture(folder.filePath(QLatin1String(name)), 8, 6);
        w.add({folder.path()});
        w.grid()->selectRow(2);
        w.window.removeCurrentPhoto();
        QCOMPARE(Names(w.model()), (QStringList{"a.png", "b.png"}));
        // When the selected last photo is removed, the selection moves to the new last photo.
        QCOMPARE(w.window.currentPhoto(), 1);  // the new last photo
        // Removing a photo before the current one shifts the current index down from 1 to 0, so
        // the selection stays on b.png.
        w.window.removePhotos({*w.model().idAt(0)});
        QCOMPARE(w.window.currentPhoto(), 0);
        w.window.removeCurrentPhoto();
        QCOMPARE(w.model().rowCount(), 0);
        QCOMPARE(w.window.currentPhoto(), -1);
        QVERIFY(!w.grid()->isVisible());
        QVERIFY(!w.button("exifButton")->isEnabled() && !w.button("clearButton")->isEnabled());
        QVERIFY(w.button("nextButton")->isEnabled());
        QCOMPARE(Child<QLabel>(&w.window, "photoCountLabel")->text(), QStringLiteral("0 photos"));
    }

    // The pixel counts differ: b.png has 100·300 = 30 000, A.png has 200·100 = 20 000 and a.png
    // has 10·10 = 100. The names differ only in case for A.png and a.png, which tests how case is
    // ordered.
    void sortingAlternatesAndKeepsTheHighlightedCell() {
        Window w;
        QTemporaryDir folder;
        WritePicture(folder.filePath(QStringLiteral("b.png")), 100, 300);
        WritePicture(folder.filePath(QStringLiteral("A.png")), 200, 100);
        WritePicture(folder.filePath(QStringLiteral("a.png")), 10, 10);
        w.add({folder.filePath("b.png"), folder.filePath("A.png"), folder.filePath("a.png")});
        w.grid()->selectRow(1);  // A.png
        w.window.sortBy(batch::SortKey::FileName);
        QCOMPARE(Names(w.model()), (QStringList{"A.png", "a.png", "b.png"}));
        // The selection follows its photo to its new place.
        QCOMPARE(w.window.currentPhoto(), 0);
        QCOMPARE(w.grid()->currentPhotoId(), w.model().idAt(0));
        // Sorting again by the same key reverses the previous order exactly.
        w.window.sortBy(batch::SortKey::FileName);
        QCOMPARE(Names(w.model()), (QStringList{"b.png", "a.png", "A.png"}));
        // Here a change of key sorts ascending, even though the previous file-name sort was
        // descending.
        w.window.sortBy(batch::SortKey::Size);
        QCOMPARE(Names(w.model()), (QStringList{"a.png", "A.png", "b.png"}));  // 100, 20 000, 30 000
        // The thumbnails travel with their photos.
        QTRY_VERIFY_WITH_TIMEOUT(w.model().thumbnails().pending() == 0, 10000);
        QCOMPARE(w.model().index(2).data(Qt::DecorationRole).value<QImage>(), EngineThumbnail(folder.filePath("b.png")));
        // The menu's radio items sort too.
        QMenu* sort = w.window.photoMenu()->actions()[1]->menu();
        sort->actions()[1]->trigger();  // "  Type": all PNG, nothing moves
        QVERIFY(sort->actions()[1]->isChecked());
        QCOMPARE(sort->actions()[1]->text(), QStringLiteral("  Type"));
    }

    // Works on a bare store without a window. a and b differ in both size and color, so their
    // thumbnails cannot compare equal by chance.
    void aRefreshedOrRemovedPhotoNeverGetsAnOldPicture() {
        QTemporaryDir folder;
        const QString a = folder.filePath(QStringLiteral("a.png")), b = folder.filePath(QStringLiteral("b.png"));
        WritePicture(a, 300, 200, Qt::red);
        WritePicture(b, 200, 300, Qt::blue);
        ThumbnailStore store;
        QSignalSpy ready(&store, &ThumbnailStore::thumbnailReady);
        store.add(1, ToPath(a));
        // The refresh re-points photo 1 at b; whatever the reader started on a must not end up as
        // photo 1's picture.
        store.refresh(1, ToPath(b));  // the file changed while its reader may already run
        store.add(2, ToPath(a));
        store.forget(2);
        QTRY_VERIFY_WITH_TIMEOUT(store.pending() == 0, 10000);
        // After nothing is pending, a short wait lets any late queued signal arrive, so that a
        // stray thumbnailReady for photo 2 would still be caught by the spy.
        QTest::qWait(50);
        QCOMPARE(store.thumbnail(1), EngineThumbnail(b));
        QVERIFY(!store.ready(2));
        // Every thumbnailReady signal must name photo 1; none may name the forgotten photo 2.
        for (const auto& signal : ready) QCOMPARE(signal.first().value<batch::PhotoId>(), batch::PhotoId{1});
    }

    void refreshReadsTheFilesAgain() {
        Window w;
        QTemporaryDir folder;
        const QString a = folder.filePath(QStringLiteral("a.png")), b = folder.filePath(QStringLiteral("b.png"));
        WritePicture(a, 40, 30, Qt::red);
        WritePicture(b, 40, 30, Qt::green);
        w.add({a, b});
        QTRY_VERIFY_WITH_TIMEOUT(w.model().thumbnails().pending() == 0, 10000);
        // One photo, after its file was rewritten (a rotate): its size and thumbnail follow, at once for the entry.
        WritePicture(a, 30, 40, Qt::blue);
        w.window.refreshPhoto(*w.model().idAt(0));
        // The size text is checked with no wait, so refreshPhoto updates the entry synchronously.
        // Only the thumbnail arrives later. The text reads width x height.
        QCOMPARE(w.model().index(0).data(PhotoListModel::SizeTextRole).toString(), QStringLiteral("30 x 40"));
        QTRY_COMPARE_WITH_TIMEOUT(w.model().index(0).data(Qt::DecorationRole).value<QImage>(), EngineThumbnail(a), 10000);
        // Every photo, on workers; a file that can no longer be read keeps its entry.
        WritePicture(b, 20, 10, Qt::yellow);
        // Deleting a makes it unreadable for refreshAll, while b changes to 20×10.
        QFile::remove(a);
        QSignalSpy done(w.window.photoAdder(), &PhotoAdder::finished);
        w.window.refreshAll();
        QVERIFY(done.wait(10000));
        // The unreadable photo keeps its entry and its last known size, 30 x 40, and the row count
        // stays 2.
        QCOMPARE(w.model().index(0).data(PhotoListModel::SizeTextRole).toString(), QStringLiteral("30 x 40"));
        QCOMPARE(w.model().index(1).data(PhotoListModel::SizeTextRole).toString(), QStringLiteral("20 x 10"));
        QTRY_COMPARE_WITH_TIMEOUT(w.model().index(1).data(Qt::DecorationRole).value<QImage>(), EngineThumbnail(b), 10000);
        QCOMPARE(w.model().rowCount(), 2);
    }

    void photosOnScreenAreReadFirst() {
        QTemporaryDir folder;
        ThumbnailStore store;
        QSignalSpy started(&store, &ThumbnailStore::readStarted);
        for (int i = 1; i <= 60; ++i) {
            const QString p = folder.filePath(QStringLiteral("%1.png").arg(i));
            WritePicture(p, 400, 300);
            store.add(static_cast<batch::PhotoId>(i), ToPath(p));
        }
        // The last two photos come on screen while the first ones are being read: they are next.
        store.setVisible({59, 60});
        QTRY_VERIFY_WITH_TIMEOUT(store.pending() == 0, 20000);
        QList<batch::PhotoId> order;
        for (const auto& signal : started) order << signal.first().value<batch::PhotoId>();
        QCOMPARE(order.size(), 60);
        const int running = store.workerLimit();
        // The first workerLimit reads start in add order before setVisible is called; the two
        // visible photos come next, then the queue resumes. With 4 workers, order[4..6] is 59, 60,
        // 5.
        QCOMPARE(order.mid(running, 3), (QList<batch::PhotoId>{59, 60, static_cast<batch::PhotoId>(running + 1)}));
        for (batch::PhotoId id = 1; id <= 60; ++id) QVERIFY(store.ready(id));
    }

    void droppedFilesAndFoldersAreAdded() {
        Window w;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("inner")));
        WritePicture(folder.filePath(QStringLiteral("inner/x.png")), 8, 6);
        WritePicture(folder.filePath(QStringLiteral("loose.png")), 8, 6);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("loose.png"))),
                      QUrl::fromLocalFile(folder.filePath(QStringLiteral("inner")))});
        QSignalSpy done(w.window.photoAdder(), &PhotoAdder::finished);
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.window, &enter);
        // The window must accept the drag enter for a real drop to be delivered; the drop itself
        // is then sent directly.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.window, &drop);
        QVERIFY(done.wait(10000));
        QCOMPARE(Names(w.model()), (QStringList{"loose.png", "x.png"}));
    }

    void offScreenPicturesGiveWayToTheBudget() {
        QTemporaryDir folder;
        ThumbnailStore store;
        // `one` is the byte count of a 140×105 picture at three bytes per pixel, 44 100. The
        // budget of 220 500 bytes therefore holds five such thumbnails, while twelve are added.
        const qint64 one = qint64{140} * 105 * 3;
        store.setBudget(one * 5);
        for (int i = 1; i <= 12; ++i) {
            const QString p = folder.filePath(QStringLiteral("%1.png").arg(i));
            WritePicture(p, 20, 15);
            store.add(static_cast<batch::PhotoId>(i), ToPath(p));
        }
        QTRY_VERIFY_WITH_TIMEOUT(store.pending() == 0, 10000);
        QVERIFY(store.bytesInUse() <= one * 5);
        // What comes on screen is read again and stays; what left the screen goes first.
        store.setVisible({10, 11, 12});
        QTRY_VERIFY_WITH_TIMEOUT(store.ready(10) && store.ready(11) && store.ready(12), 10000);
        store.setVisible({1, 2, 3, 4, 5});
        QTRY_VERIFY_WITH_TIMEOUT(store.pending() == 0, 10000);
        for (batch::PhotoId id = 1; id <= 5; ++id) QVERIFY(store.ready(id));
        QVERIFY(store.bytesInUse() <= one * 5);
        // The five newly visible photos fill the whole budget, so the three that left the screen
        // are the ones dropped.
        QVERIFY(!store.ready(10) && !store.ready(11) && !store.ready(12));
    }

    void stopAndClearEndAnAddAtOnce() {
        Window w;
        QTemporaryDir folder;
        for (int i = 0; i < 400; ++i) WritePicture(folder.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'))), 4, 3);
        QSignalSpy finished(w.window.photoAdder(), &PhotoAdder::finished);
        w.window.addPaths({folder.path()});
        QTRY_VERIFY_WITH_TIMEOUT(w.model().rowCount() >= 10, 10000);
        w.window.clearPhotos();
        // Clearing during the add emits finished at once, with no wait, exactly once, and with
        // true as its second argument.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(w.model().rowCount(), 0);
        // The 200 ms wait gives any read already under way time to deliver a result; none may
        // reach the cleared list.
        QTest::qWait(200);  // nothing arrives after the stop
        QCOMPARE(w.model().rowCount(), 0);
        // A big folder shows the progress window; its Stop keeps what went in, in order.
        w.window.addPaths({folder.path()});
        QTRY_VERIFY_WITH_TIMEOUT(w.model().rowCount() >= 10, 10000);
        auto* progress = w.window.findChild<QDialog*>(QStringLiteral("addProgressWindow"));
        QVERIFY(progress && progress->isVisible());
        // Clicking Stop ends the adder synchronously: running() is false right after the click.
        Child<QPushButton>(progress, "stopButton")->click();
        QVERIFY(!w.window.photoAdder()->running());
        const QStringList names = Names(w.model());
        QVERIFY(names.size() < 400);
        // What was added before the stop is a prefix of the folder in name order, for example
        // p000, p001, p002 for three entries.
        for (int i = 0; i < names.size(); ++i) QCOMPARE(names[i], QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(w.button("addFilesButton")->isEnabled());
        // Both the adder and the thumbnail store run at most four workers.
        QVERIFY(w.window.photoAdder()->workerLimit() <= 4 && w.model().thumbnails().workerLimit() <= 4);
    }

    // Forty pictures make eight rows, enough to scroll by more than two rows of 151 px.
    void oneWheelNotchIsOneRow() {
        Window w;
        QTemporaryDir folder;
        for (int i = 0; i < 40; ++i) WritePicture(folder.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), 4, 3);
        w.add({folder.path()});
        QScrollBar* bar = w.grid()->verticalScrollBar();
        auto wheel = [&](int delta) {
            const QPoint at(100, 100);
            QWheelEvent e(at, w.grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w.grid()->viewport(), &e);
        };
        QCOMPARE(bar->value(), 0);
        // One notch is a delta of 120 and scrolls down one row pitch, 151 px.
        wheel(-120);
        QCOMPARE(bar->value(), 151);
        for (int i = 0; i < 3; ++i) wheel(-30);  // a touchpad: not yet a notch
        QCOMPARE(bar->value(), 151);
        // Three deltas of -30 add up to -90, still short of a notch. The fourth reaches -120 and
        // scrolls one more row, to 302.
        wheel(-30);
        QCOMPARE(bar->value(), 302);
        // A delta of +240 is two notches up, 302 px, which brings the bar back to 0.
        wheel(240);
        QCOMPARE(bar->value(), 0);
    }

    void theThumbnailsZoomWithCtrlAndTheWheelOrTheSliderAndTheSizeIsKept() {
        QTemporaryDir folder;
        for (int i = 0; i < 12; ++i) WritePicture(folder.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), 800, 600);
        QString data_path;
        {
            Window w;
            data_path = w.data.dir.path();
            // The data folder must outlive this Window so the next MainWindow can read the saved
            // session; it is removed by hand at the end.
            w.data.dir.setAutoRemove(false);
            w.add({folder.path()});
            auto* slider = w.window.findChild<QSlider*>(QStringLiteral("thumbnailSizeSlider"));
            QVERIFY(slider);
            QCOMPARE(slider->value(), 100);
            const QPoint at(100, 100);
            QWheelEvent e(at, w.grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
            // Ctrl turns the wheel into zoom: two notches take 100 % to 120 %, 10 % per notch.
            QApplication::sendEvent(w.grid()->viewport(), &e);  // two notches up: 120 %
            QCOMPARE(w.grid()->thumbnailPercent(), 120);
            QCOMPARE(slider->value(), 120);
            QCOMPARE(w.grid()->verticalScrollBar()->value(), 0);  // zooming does not scroll
            // The pitch is the thumbnail plus fixed margins. At 100 % the pitch is 166×151 for
            // 140×105 thumbnails, and at 120 % it is 194×172 for 168×126; both keep margins of 26
            // and 46.
            QCOMPARE(w.grid()->visualRect(w.model().index(1)), QRect(194, 0, 194, 172));  // 168 × 126 thumbnails
            // The pictures are read again at the new size, and the buttons follow the card's right edge.
            QTRY_COMPARE(w.model().thumbnails().thumbnail(*w.model().idAt(0)).size(), QSize(168, 126));
            QTest::mouseMove(w.grid()->viewport(), w.at(1, QPoint(194 - 9, 28)));
            QCOMPARE(w.grid()->hoverButton(), thumbnails::CellButton::Remove);
            slider->setValue(250);
            // At 250 % the thumbnail is 140·2.5 = 350 px wide, and 350 + 26 = 376.
            QCOMPARE(w.grid()->cellLayout().pitch_x, 376);
            slider->setValue(100);
            QCOMPARE(w.grid()->visualRect(w.model().index(1)), QRect(166, 0, 166, 151));
            slider->setValue(170);
            // The session is saved explicitly while the window still exists, with the slider at
            // 170.
            w.window.saveSession();
        }
        // The next start shows the thumbnails at the size they were left at.
        AppContext context{ToPath(data_path)};
        MainWindow again{context};
        // A new context on the same data path restores the saved 170 %.
        QCOMPARE(again.photoGrid()->thumbnailPercent(), 170);
        QDir(data_path).removeRecursively();
    }

    void photosAreListItemsOfTheAccessibilityTree() {
        Window w;
        QTemporaryDir folder;
        WritePicture(folder.filePath(QStringLiteral("first.png")), 8, 6);
        WritePicture(folder.filePath(QStringLiteral("second.png")), 8, 6);
        w.add({folder.path()});
        // The grid reports the List role; its children are list items named by file name.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.grid());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QAccessibleInterface* second = nullptr;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            // The item is found by its name rather than by child index, so the check does not
            // depend on child order.
            if (child && child->text(QAccessible::Name) == QStringLiteral("second.png")) second = child;
        }
        QVERIFY(second);
        QCOMPARE(second->role(), QAccessible::ListItem);
        QVERIFY(!second->state().selected);
        w.grid()->selectRow(1);
        // The same interface pointer reports the new selection, so the item's state follows the
        // grid's current selection.
        QVERIFY(second->state().selected);
    }

    void addFilesOffersUpperCaseCameraNames() {
        const QStringList filters = MainWindow::PhotoFilters();
        QVERIFY(filters.size() >= 15);
        QVERIFY(filters[0].startsWith(QStringLiteral("All Bitmap (*.bmp;*.jpg;")));
        // Each extension appears in both lower and upper case, so a filter that matches
        // case-sensitively still lists camera names such as IMG_0001.JPG.
        QVERIFY(filters[0].contains(QStringLiteral(" *.jpg *.JPG ")));
        const QString jpeg = filters[3];
        // Each filter holds a description that repeats the extensions with semicolons, followed by
        // a trailing group of space-separated patterns.
        QCOMPARE(jpeg, QStringLiteral("JPEG Bitmap (*.jpg;*.jpeg;*.jpe;*.jfif) (*.jpg *.JPG *.jpeg *.JPEG *.jpe *.JPE *.jfif *.JFIF)"));
    }

    void namesAreCutBetweenCharacters() {
        // A 12-character name is kept whole.
        QCOMPARE(ThumbnailCellPainter::ShortName(QStringLiteral("IMG_0001.JPG")), QStringLiteral("IMG_0001.JPG"));
        // A 21-character name keeps its first 13 characters followed by "...".
        QCOMPARE(ThumbnailCellPainter::ShortName(QStringLiteral("DSC_20240101_1234.jpg")), QStringLiteral("DSC_20240101_..."));
        // Thirteen letters each with a combining accent stay whole.
        QString accented;
        for (int i = 0; i < 20; ++i) accented += QStringLiteral("e\u0301");
        // Each letter is two code units, so 13 characters take 26 units. The cut counts characters
        // and never separates a letter from its accent.
        QCOMPARE(ThumbnailCellPainter::ShortName(accented), accented.left(26) + QStringLiteral("..."));
    }
};

// QTEST_MAIN creates the application object and runs each private slot in turn. The moc include
// after it is needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(PhotosTest)
#include "photos_test.moc"
