// The photo windows: the full-screen viewer (stepping and its ends, shrink to fit, GIF frames, delete), the
// EXIF window (only the edited tag changes, refusals keep the window and the file) and turning a source
// photo on the worker.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

#include <filesystem>

#include "../support/hand_built_gif.h"
#include "../support/oriented_pictures.h"
#include "app/controls/picture_button.h"
#include "app/photos/exif_window.h"
#include "app/photos/photo_actions.h"
#include "app/photos/photo_viewer.h"
#include "app/photos/source_transform.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "core/batch/photo_list.h"
#include "core/codecs/decode.h"
#include "core/codecs/encode.h"
#include "core/codecs/gif_playback.h"
#include "core/source_edit/exif_editor.h"
#include "fixtures/scratch_folders.h"
#include "fixtures/widgets.h"

using namespace lumetra;
using namespace lumetra::app;
using namespace lumetra::app::fixtures;
using batch::PhotoId;

namespace {

void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<uint8_t> Png(int w, int h, Bgr color) {
    Bitmap p(w, h);
    p.Fill(color);
    return codecs::EncodePng(p, codecs::Depth::TrueColor, 72, 72);
}

// A JPEG of four flat quarters (red, green / blue, white) with an EXIF block holding Orientation 1 and a
// camera model.
void WriteCameraJpeg(const QString& path, int w, int h, const std::string& model) {
    WriteBytes(path, testing::JpegWithExif(testing::FourQuarters(w, h), testing::OrientationExif(1)));
    source_edit::ExifParameters p = source_edit::ReadParameters(ToPath(path));
    p.find("Model")->value = model;
    source_edit::WriteParameters(p);
}

// The compressed picture of a JPEG: everything from the first start-of-scan marker on.
QByteArray ScanData(const QByteArray& jpeg) { return jpeg.mid(jpeg.indexOf(QByteArray("\xFF\xDA", 2))); }

QImage PlayerFrame(const codecs::GifPlayer& player) {
    const Bitmap& b = player.picture();
    return QImage(b.Bits, b.Width, b.Height, b.RowInc, QImage::Format_BGR888).convertToFormat(QImage::Format_RGB32);
}

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

// A list area with the viewer over it, as in the main window.
struct ViewerFixture {
    batch::PhotoList list;
    QWidget area;
    PhotoViewer* viewer;
    ViewerFixture() : viewer(new PhotoViewer(list, &area)) {
        area.resize(869, 480);
        area.show();
    }
    PhotoId add(const QString& path) {
        const bool added = list.AddFile(ToPath(path));
        return added ? list.entries().back().id : 0;
    }
    // Opens or steps and waits until the picture of `id` is on the screen.
    bool waitShown(PhotoId id) {
        return QTest::qWaitFor([&] { return viewer->shownPhoto() == id && !viewer->shownImage().isNull(); }, 5000);
    }
};

}  // namespace

// The list window's side of the photo commands, as the main window offers it.
class FakeListWindow : public QWidget {
    Q_OBJECT
public:
    batch::PhotoList list;
    QStringListModel model;  // one row per photo, as the grid's model
    QMenu menu;
    std::vector<PhotoId> refreshed, selected;
    QWidget* area = new QWidget(this);
    FakeListWindow() {
        resize(869, 540);
        area->setGeometry(0, 30, 869, 480);
        menu.addAction(QStringLiteral("Full Screen"));
    }
    batch::PhotoList& photoList() { return list; }
    QAbstractItemModel& photoModel() { return model; }
    QMenu* photoMenu() { return &menu; }
    bool add(const QString& path) {
        if (!list.AddFile(ToPath(path))) return false;
        model.insertRows(model.rowCount(), 1);
        return true;
    }
    void refreshPhoto(PhotoId id) {
        list.Refresh(id);
        refreshed.push_back(id);
    }
    void removePhotos(const std::vector<PhotoId>& ids) {
        const size_t gone = list.Remove(ids);
        model.removeRows(0, static_cast<int>(gone));
    }
    void selectPhoto(PhotoId id) { selected.push_back(id); }
signals:
    void viewerRequested(PhotoId id);
    void transformRequested(PhotoId id, source_edit::Transform turn);
    void exifRequested(const QString& path);
};

class ViewerTest : public QObject {
    Q_OBJECT
private slots:
    void stepsThroughTheListWithTheEndsDisabled() {
        QTemporaryDir dir;
        ViewerFixture f;
        std::vector<PhotoId> ids;
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            WriteBytes(path, Png(40 + i, 30, Bgr{0, 0, static_cast<uint8_t>(80 * i)}));
            ids.push_back(f.add(path));
        }
        PhotoViewer& v = *f.viewer;
        QSignalSpy current(&v, &PhotoViewer::currentPhotoChanged);

        v.openPhoto(ids[0]);
        QVERIFY(f.waitShown(ids[0]));
        QTRY_COMPARE(v.width(), f.area.width());  // grown to cover the list
        QVERIFY(!v.previousButton()->isEnabled());
        QVERIFY(v.nextButton()->isEnabled());
        QVERIFY(v.deleteButton()->isEnabled());
        QCOMPARE(v.shownImage().size(), QSize(40, 30));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);  // at the first photo: nothing
        QCOMPARE(v.shownPhoto(), ids[0]);
        // The neighbour was read ahead: stepping shows it at once.
        QTRY_VERIFY(v.pictureReady(ids[1]));
        QVERIFY(!v.pictureReady(ids[2]));  // not a neighbour of the first photo
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(v.shownPhoto(), ids[1]);
        QCOMPARE(v.shownImage().size(), QSize(41, 30));
        QVERIFY(v.previousButton()->isEnabled() && v.nextButton()->isEnabled());
        v.nextButton()->click();
        QVERIFY(f.waitShown(ids[2]));
        QVERIFY(v.previousButton()->isEnabled());
        QVERIFY(!v.nextButton()->isEnabled());
        QCOMPARE(v.shownImage().size(), QSize(42, 30));
        v.showNext();  // at the last photo: nothing
        QCOMPARE(v.shownPhoto(), ids[2]);
        QCOMPARE(current.size(), 2);
        QCOMPARE(current.last().at(0).value<PhotoId>(), ids[2]);

        // Escape leaves; the panel shrinks away.
        QSignalSpy closed(&v, &PhotoViewer::closed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(closed.wait(2000));
        QVERIFY(!v.isVisible());

        // The only photo: neither direction.
        f.list.Remove(std::vector<PhotoId>{ids[0], ids[1]});
        v.openPhoto(ids[2]);
        QVERIFY(f.waitShown(ids[2]));
        QVERIFY(!v.previousButton()->isEnabled());
        QVERIFY(!v.nextButton()->isEnabled());
        QVERIFY(v.deleteButton()->isEnabled());

        QTRY_COMPARE(v.width(), f.area.width());
        QVERIFY(QDir().mkpath(QStringLiteral(LUMETRA_SCREENSHOT_DIR)));
        QVERIFY(f.area.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/viewer-small-photo.png")));

        // A photo whose file went bad after it was added: black, with the reader's message.
        QFile::resize(dir.filePath(QStringLiteral("p2.png")), 20);
        v.photoChanged(ids[2]);
        QTRY_VERIFY(v.shownImage().isNull());
        QVERIFY(!v.shownError().isEmpty());
    }

    void shrinksLargePhotosToFitAndNeverEnlarges() {
        QTemporaryDir dir;
        ViewerFixture f;
        const QString big = dir.filePath(QStringLiteral("big.jpg"));
        WriteCameraJpeg(big, 4000, 3000, "Big");
        const PhotoId id = f.add(big);
        f.viewer->openPhoto(id);
        QVERIFY(f.waitShown(id));
        const QWidget* picture = f.viewer->findChild<QWidget*>(QStringLiteral("viewerPicture"));
        QVERIFY(picture);
        const QSize view = picture->size();
        // The height decides for a 4 : 3 photo in a wide view; the picture touches the top and bottom.
        QCOMPARE(f.viewer->shownImage().height(), view.height());
        QCOMPARE(f.viewer->shownImage().width(), qRound(4000.0 * view.height() / 3000));
        const QImage shown = Rgb(f.viewer->shownImage());
        const QRgb top_left = shown.pixel(5, 5);  // upright: red top left
        QVERIFY(qRed(top_left) > 240 && qBlue(top_left) < 16 && qGreen(top_left) < 16);
        QTRY_COMPARE(f.viewer->width(), f.area.width());
        QVERIFY(f.area.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/viewer-large-photo.png")));
    }

    void playsGifFramesComposedByTheEngine() {
        QTemporaryDir dir;
        ViewerFixture f;
        using testing::GifFrameSpec;
        std::vector<GifFrameSpec> frames;
        frames.push_back({0, 0, 60, 40, std::vector<uint8_t>(2400, 3), true, 10, 1, -1});
        frames.push_back({10, 5, 20, 10, std::vector<uint8_t>(200, 1), true, 40, 3, -1});  // restore previous
        frames.push_back({30, 20, 10, 10, std::vector<uint8_t>(100, 2), true, 40, 2, -1});  // restore background
        std::vector<uint8_t> holes(300, 5);
        for (size_t i = 0; i < holes.size(); i += 2) holes[i] = 0;
        frames.push_back({0, 0, 30, 10, holes, true, 40, 1, 0});                             // transparent holes
        frames.push_back({50, 30, 10, 10, std::vector<uint8_t>(100, 6), true, 40, 0, -1});
        const QString path = dir.filePath(QStringLiteral("anim.gif"));
        WriteBytes(path, testing::HandBuiltGif(60, 40, frames));
        const PhotoId id = f.add(path);

        QSignalSpy shown(f.viewer, &PhotoViewer::frameShown);
        f.viewer->openPhoto(id);
        QVERIFY(f.waitShown(id));
        QCOMPARE(f.viewer->frameCount(), 5);
        QCOMPARE(f.viewer->animationInterval(), 100);  // frame 0's delay for every frame
        QVERIFY(f.viewer->animating());

        codecs::GifPlayer player = codecs::OpenGifPlayer(ToPath(path));
        QCOMPARE(Rgb(f.viewer->shownImage()), PlayerFrame(player));
        // Frames 1, 2, 3, 4, then 0 again, each what the engine composes, the counter showing the index.
        for (int step = 1; step <= 6; ++step) {
            QVERIFY(shown.wait(2000));
            player.Advance();
            const int index = step % 5;
            QCOMPARE(shown.last().at(0).toInt(), index);
            QCOMPARE(f.viewer->frameLabel()->text(), QString::number(index));
            QCOMPARE(Rgb(f.viewer->shownImage()), PlayerFrame(player));
        }
        f.viewer->closeViewer();
        QVERIFY(!f.viewer->animating());
    }

    void deleteTakesThePhotoOutOfTheListOnly() {
        QTemporaryDir dir;
        ViewerFixture f;
        std::vector<PhotoId> ids;
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << dir.filePath(QStringLiteral("d%1.png").arg(i));
            WriteBytes(paths.last(), Png(20 + i, 20, Bgr{0, 200, 0}));
            ids.push_back(f.add(paths.last()));
        }
        // The main window's part: the photo leaves the list.
        QObject::connect(f.viewer, &PhotoViewer::removeRequested, [&](PhotoId id) {
            f.list.Remove(std::vector<PhotoId>{id});
        });
        QSignalSpy current(f.viewer, &PhotoViewer::currentPhotoChanged);
        // The list window's own Delete shortcut does not fire while the viewer has the keyboard.
        QAction list_delete(&f.area);
        list_delete.setShortcut(QKeySequence(Qt::Key_Delete));
        f.area.addAction(&list_delete);
        QSignalSpy list_deletes(&list_delete, &QAction::triggered);

        f.viewer->openPhoto(ids[2]);
        QVERIFY(f.waitShown(ids[2]));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);  // the last of three
        QVERIFY(f.waitShown(ids[1]));                                  // the new last one
        QCOMPARE(f.list.size(), size_t{2});
        QCOMPARE(list_deletes.size(), 0);
        QCOMPARE(current.last().at(0).value<PhotoId>(), ids[1]);
        QVERIFY(!f.viewer->nextButton()->isEnabled());

        f.viewer->previousButton()->click();
        QVERIFY(f.waitShown(ids[0]));
        f.viewer->deleteButton()->click();  // the first: the one after it takes its place
        QVERIFY(f.waitShown(ids[1]));
        QSignalSpy closed(f.viewer, &PhotoViewer::closed);
        f.viewer->deleteButton()->click();  // the only one: the viewer closes
        QVERIFY(closed.wait(2000));
        QCOMPARE(f.list.size(), size_t{0});
        QVERIFY(!f.viewer->deleteButton()->isEnabled());
        for (const QString& p : paths) QVERIFY2(QFile::exists(p), qPrintable(p));  // files stay on disk
    }

    void rotatesTheFileOnTheWorkerAndTheViewerFollows() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("IMG_0001.JPG"));
        WriteCameraJpeg(path, 4000, 3000, "Turned Camera");
        ViewerFixture f;
        const PhotoId id = f.add(path);
        f.viewer->openPhoto(id);
        QVERIFY(f.waitShown(id));
        QVERIFY(f.viewer->shownImage().width() > f.viewer->shownImage().height());

        QObject context;
        bool done = false, ok = false;
        QString message;
        TransformSource(&context, path, source_edit::Transform::RotateClockwise, {}, [&](bool success, QString text) {
            QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
            done = true;
            ok = success;
            message = text;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY2(ok, qPrintable(message));

        const codecs::DecodedImage turned = codecs::Decode(ToPath(path));
        QCOMPARE(turned.bitmap.Width, 3000);
        QCOMPARE(turned.bitmap.Height, 4000);
        const Bgr top_left = turned.bitmap.at(10, 10), top_right = turned.bitmap.at(2990, 10);
        QVERIFY(top_left.b > 200 && top_left.r < 60);    // blue: it came from the bottom left
        QVERIFY(top_right.r > 200 && top_right.b < 60);  // red: from the top left
        QCOMPARE(QString::fromStdString(source_edit::ReadParameters(ToPath(path)).find("Model")->value),
                 QStringLiteral("Turned Camera"));

        // The viewer reads the file again and shows it turned.
        f.viewer->photoChanged(id);
        QTRY_VERIFY_WITH_TIMEOUT(f.viewer->shownImage().height() > f.viewer->shownImage().width(), 5000);

        // A read-only file: the engine's message, the file untouched.
        const QByteArray before = ReadBytes(path);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        done = false;
        TransformSource(&context, path, source_edit::Transform::FlipVertical, {}, [&](bool success, QString text) {
            done = true;
            ok = success;
            message = text;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        QVERIFY(!ok);
        QVERIFY(!message.isEmpty());
        QCOMPARE(ReadBytes(path), before);

        // A context that is gone before the worker ends hears nothing.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        bool called = false;
        {
            QObject shortLived;
            TransformSource(&shortLived, path, source_edit::Transform::RotateCounterClockwise, {},
                            [&](bool, QString) { called = true; });
        }
        SourceEditPool().waitForDone();
        QTest::qWait(50);
        QVERIFY(!called);
    }

    void exifWindowWritesOnlyTheEditedTag() {
        QTemporaryDir dir;
        const QString path = CopyTestPhoto(QStringLiteral("Canon_40D.jpg"), dir.path(), QStringLiteral("camera.jpg"));
        QVERIFY(!path.isEmpty());
        const QByteArray before = ReadBytes(path);
        const source_edit::ExifParameters read_before = source_edit::ReadParameters(ToPath(path));

        ExifWindow window;
        QSignalSpy loaded(&window, &ExifWindow::loaded);
        window.readPhoto(path);
        QVERIFY(loaded.wait(5000));
        window.show();
        QTableWidget* table = window.table();
        // The editor's rows (the header row is the table's header), then the entries they leave out.
        QVERIFY(table->rowCount() > source_edit::kRowsWithExif - 1);
        QCOMPARE(window.windowTitle(), QStringLiteral("camera.jpg \u2014 EXIF"));

        int model_row = -1;
        QMap<QString, QString> values;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString name = table->item(row, 0)->text();
            const bool marked = name.endsWith(QLatin1String("*"));
            QCOMPARE(bool(table->item(row, 1)->flags() & Qt::ItemIsEditable), !marked);
            if (name == QLatin1String("Model")) model_row = row;
            values.insert(name, table->item(row, 1)->text());
        }
        QVERIFY(model_row >= 0);
        // Meanings in the editor's rows and in the added ones, ISO among them.
        QCOMPARE(values.value(QStringLiteral("Flash   *")), QStringLiteral("On, fired"));
        QCOMPARE(values.value(QStringLiteral("ExposureTime   *")), QStringLiteral("1/160 s"));
        QCOMPARE(values.value(QStringLiteral("ExposureProgram")), QStringLiteral("Manual"));
        QCOMPARE(values.value(QStringLiteral("ISO Speed Ratings   *")), QStringLiteral("100"));
        // Every row fits across: no sideways scrolling.
        QVERIFY(!table->horizontalScrollBar()->isVisible() || table->horizontalScrollBar()->maximum() == 0);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Resolution   *"));
        QVERIFY(window.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/exif-window.png")));
        table->scrollToBottom();
        QVERIFY(window.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/exif-window-end.png")));
        table->scrollToTop();

        table->item(model_row, 1)->setText(QStringLiteral("Edited Model"));
        QSignalSpy written(&window, &ExifWindow::written);
        window.okButton()->click();
        QVERIFY(written.wait(5000));
        QCOMPARE(written.first().at(0).toString(), path);
        QVERIFY(!window.isVisible());

        const source_edit::ExifParameters read_after = source_edit::ReadParameters(ToPath(path));
        for (size_t i = source_edit::kRowsWithoutExif; i < read_after.rows.size(); ++i) {
            const auto& row = read_after.rows[i];
            if (row.name == "Model") QCOMPARE(QString::fromStdString(row.value), QStringLiteral("Edited Model"));
            else QCOMPARE(QString::fromStdString(row.value), QString::fromStdString(read_before.rows[i].value));
        }
        QCOMPARE(ScanData(ReadBytes(path)), ScanData(before));
        QVERIFY(ReadBytes(path) != before);

        // A phone photo's position in decimal degrees, in the editor's GPS rows.
        ExifWindow gps;
        QSignalSpy gps_loaded(&gps, &ExifWindow::loaded);
        gps.readPhoto(QStringLiteral(LUMETRA_TEST_DATA "/photos/gps_samsung.jpg"));
        QVERIFY(gps_loaded.wait(5000));
        QStringList gps_rows;
        for (int row = 0; row < gps.table()->rowCount(); ++row)
            gps_rows << gps.table()->item(row, 0)->text() + QStringLiteral(" = ") + gps.table()->item(row, 1)->text();
        QVERIFY2(gps_rows.contains(QStringLiteral("GPS Latitude   * = 51.025000\u00B0 N")), qPrintable(gps_rows.join('\n')));
        QVERIFY(gps_rows.contains(QStringLiteral("GPS Longitude   * = 7.591944\u00B0 E")));

        // A picture without EXIF data: the nine file rows, none of them editable.
        const QString png = dir.filePath(QStringLiteral("plain.png"));
        WriteBytes(png, Png(30, 20, Bgr{9, 9, 9}));
        ExifWindow plain;
        QSignalSpy plain_loaded(&plain, &ExifWindow::loaded);
        plain.readPhoto(png);
        QVERIFY(plain_loaded.wait(5000));
        QCOMPARE(plain.table()->rowCount(), source_edit::kRowsWithoutExif - 1);
        for (int row = 0; row < plain.table()->rowCount(); ++row)
            QVERIFY(!(plain.table()->item(row, 1)->flags() & Qt::ItemIsEditable));
        QCOMPARE(plain.table()->item(0, 1)->text(), QStringLiteral("30 x 20 Pixels"));
    }

    void exifWindowKeepsRefusedWritesOpen_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("said");
        QTest::newRow("read-only file") << "Model" << "Other" << true << "";
        QTest::newRow("not a number") << "FNumber" << "f/2.8" << false << "FNumber";
    }
    void exifWindowKeepsRefusedWritesOpen() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, readOnly);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = CopyTestPhoto(QStringLiteral("Canon_40D.jpg"), dir.path(), QStringLiteral("camera.jpg"));
        QVERIFY(!path.isEmpty());
        if (readOnly) QFile::setPermissions(path, QFile::ReadOwner);
        const QByteArray before = ReadBytes(path);

        QWidget owner;
        owner.resize(600, 500);
        owner.show();
        ExifWindow* window = OpenExifWindow(&owner, path);
        QSignalSpy loaded(window, &ExifWindow::loaded);
        QVERIFY(loaded.wait(5000));
        QTableWidget* table = window->table();
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == field) table->item(row, 1)->setText(value);
        QSignalSpy failed(window, &ExifWindow::writeFailed);
        window->okButton()->click();
        QVERIFY(failed.wait(5000));
        QVERIFY(failed.first().at(0).toString().contains(said));
        QVERIFY(window->isVisible());
        MessageWindow* message = OpenMessageWindow();
        QVERIFY(message);
        QVERIFY(message->shownLines().join(' ').contains(said));
        message->close();
        QCOMPARE(ReadBytes(path), before);
        window->close();
    }
    void commandsFromTheListWindow() {
        QTemporaryDir dir;
        FakeListWindow window;
        window.show();
        PhotoActions* actions = AttachPhotoActions(window, window.area);
        const QString path = dir.filePath(QStringLiteral("turn.jpg"));
        WriteCameraJpeg(path, 64, 32, "List Camera");
        QVERIFY(window.add(path));
        const PhotoId id = window.list.entries().back().id;
        QCOMPARE(QString::fromStdString(window.list.Find(id)->size_text), QStringLiteral("64 x 32"));

        emit window.viewerRequested(id);
        QTRY_VERIFY(actions->viewer()->shownPhoto() == id && !actions->viewer()->shownImage().isNull());

        // A refused turn: the engine's message, nothing refreshed.
        QSignalSpy finished(actions, &PhotoActions::transformFinished);
        QFile::setPermissions(path, QFile::ReadOwner);
        emit window.transformRequested(id, source_edit::Transform::RotateClockwise);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), false);
        MessageWindow* message = OpenMessageWindow();
        QVERIFY(message);
        message->close();
        QVERIFY(window.refreshed.empty());

        // A turn that works: the entry is read again and the viewer shows the turned file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        emit window.transformRequested(id, source_edit::Transform::RotateClockwise);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), true);
        QCOMPARE(window.refreshed, std::vector<PhotoId>{id});
        QCOMPARE(QString::fromStdString(window.list.Find(id)->size_text), QStringLiteral("32 x 64"));
        QTRY_COMPARE(actions->viewer()->shownImage().size(), QSize(32, 64));

        // An EXIF write refreshes the entry, so placeholders see the new value.
        emit window.exifRequested(path);
        ExifWindow* exif = window.findChild<ExifWindow*>();
        QVERIFY(exif);
        QSignalSpy loaded(exif, &ExifWindow::loaded);
        QVERIFY(loaded.wait(5000));
        for (int row = 0; row < exif->table()->rowCount(); ++row)
            if (exif->table()->item(row, 0)->text() == QLatin1String("Model"))
                exif->table()->item(row, 1)->setText(QStringLiteral("Renamed Camera"));
        QSignalSpy written(actions, &PhotoActions::exifWritten);
        exif->okButton()->click();
        QVERIFY(written.wait(5000));
        QCOMPARE(window.refreshed.size(), size_t{2});
        QCOMPARE(QString::fromStdString(window.list.Find(id)->exif.exif_model), QStringLiteral("Renamed Camera"));

        // The right button on the picture opens the list's menu for the shown photo.
        QWidget* picture = actions->viewer()->findChild<QWidget*>(QStringLiteral("viewerPicture"));
        QTest::mouseClick(picture, Qt::RightButton);
        QTRY_VERIFY(window.menu.isVisible());
        QCOMPARE(window.selected.back(), id);
        window.menu.close();

        // A photo taken out by the window (not by the viewer): the viewer shows the one at its place.
        const QString second = dir.filePath(QStringLiteral("second.png"));
        WriteBytes(second, Png(12, 10, Bgr{0, 0, 255}));
        QVERIFY(window.add(second));
        const PhotoId second_id = window.list.entries().back().id;
        QTRY_VERIFY(actions->viewer()->nextButton()->isEnabled());  // the list grew behind the viewer
        window.removePhotos({id});
        QTRY_VERIFY(actions->viewer()->shownPhoto() == second_id && !actions->viewer()->shownImage().isNull());
        QCOMPARE(window.selected.back(), second_id);

        // The viewer's delete goes through the window's list; the last photo closes the viewer.
        actions->viewer()->deleteButton()->click();
        QCOMPARE(window.list.size(), size_t{0});
        QTRY_VERIFY(!actions->viewer()->isVisible());
    }
};

QTEST_MAIN(ViewerTest)
#include "viewer_test.moc"
