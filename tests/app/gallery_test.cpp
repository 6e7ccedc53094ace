// The template gallery: squares drawn on a worker with undecodable pictures skipped, the program's and the
// user's folders together, choosing, and Add's numbered copy shown selected.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/gallery/gallery_dialog.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "core/codecs/decode.h"
#include "core/platform/data_dir.h"
#include "fixtures/widgets.h"
#include "named_pipe.h"

using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

QString WritePng(const QString& path, QColor color, QSize size = {80, 40}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.save(path);
    return path;
}

QStringList MessagesShown() {
    QStringList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MessageWindow*>(w); m && m->isVisible()) shown << m->shownLines();
    return shown;
}

// Adds a picture and waits for the outcome.
bool Added(GalleryDialog& g, const QString& path) {
    // The spy is connected before addPicture so that an addFinished emitted during the call itself
    // is still counted.
    QSignalSpy finished(&g, &GalleryDialog::addFinished);
    g.addPicture(path);
    // Gives false on a five-second timeout as well as on a failed add, since the first argument of
    // the single addFinished emission is the success flag.
    return QTest::qWaitFor([&] { return finished.count() == 1; }, 5000) && finished.first().first().toBool();
}

// A gallery over `program` (read-only) and `user`, shown and drawn.
struct Shown {
    GalleryDialog dialog;
    // The program folder is the only read-only entry and the user folder the writable one. The spy
    // is connected before show() so that a drawing that finishes quickly is still caught. qFatal
    // ends the whole test run rather than just this case.
    Shown(const QString& program, const QString& user)
        : dialog(GalleryFolders{{ToPath(program)}, ToPath(user), false}) {
        QSignalSpy done(&dialog, &GalleryDialog::drawingFinished);
        dialog.show();
        if (!done.wait(5000)) qFatal("the gallery did not finish drawing");
    }
};

}  // namespace

class GalleryTest : public QObject {
    Q_OBJECT
private slots:
    // b.png starts with the PNG signature and then holds garbage, so it looks like a PNG by name
    // and header but cannot be decoded. files() lists only a and c, so such a file is dropped from
    // the listing, not just from the grid.
    void anUndecodablePictureIsSkippedAndTheOthersDrawn() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        WritePng(dir.filePath(QStringLiteral("program/a.png")), Qt::red);
        QFile broken(dir.filePath(QStringLiteral("program/b.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x89PNG\r\n\x1a\nbroken");
        broken.close();
        WritePng(dir.filePath(QStringLiteral("program/c.png")), Qt::blue, {40, 80});

        Shown shown(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("user")));
        GalleryDialog& g = shown.dialog;
        QCOMPARE(g.files(), (QStringList{dir.filePath(QStringLiteral("program/a.png")),
                                         dir.filePath(QStringLiteral("program/c.png"))}));
        GalleryGrid* grid = g.grid();
        QCOMPARE(grid->count(), 2);
        // Each square is the picture fitted and centred on white: 80 × 40 → 66 × 33 at (0, 16).
        const QImage& first = grid->square(0);
        QCOMPARE(first.size(), QSize(66, 66));
        // The 80 × 40 picture fits 66 wide and 33 high. It sits (66 − 33) / 2 = 16 pixels down, so
        // row 10 is white margin and row 33 is red.
        QCOMPARE(first.pixelColor(33, 10), QColor(Qt::white));
        QCOMPARE(first.pixelColor(33, 33), QColor(Qt::red));
        // c.png is 40 × 80, so it fits as 33 × 66 centred from column 16, and column 33 falls
        // inside the blue.
        QCOMPARE(grid->square(1).pixelColor(33, 33), QColor(Qt::blue));
        QVERIFY(grid->showsSelection());
        // A fixed dialog size keeps the screenshot comparable between runs. LUMETRA_SCREENSHOT_DIR
        // is pasted into the string literal at compile time.
        g.resize(474, 550);
        g.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/gallery_two.png"));

        // A click on the second square and OK choose it.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->squareRect(1).center());
        // Clicking the centre of square 1's rectangle moves the selection from its starting index
        // 0 to 1.
        QCOMPARE(grid->selected(), 1);
        Child<QPushButton>(&g, "galleryOkButton")->click();
        QCOMPARE(g.result(), int(QDialog::Accepted));
        // choice() gives the full path of the selected file, not its name or index.
        QCOMPARE(g.choice(), dir.filePath(QStringLiteral("program/c.png")));
    }

    // With three program pictures and two user pictures, the copy is named 06, not 03. The number
    // follows the count across both folders, not the highest number in the user folder.
    void addCopiesIntoTheUserFolderWithTheNextNumber() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        // Five pictures in the two folders together.
        for (const char* name : {"program/p1.png", "program/p2.png", "program/p3.png", "user/01.png", "user/02.png"})
            WritePng(dir.filePath(QLatin1String(name)), Qt::darkGreen);
        const QString chosen = WritePng(dir.filePath(QStringLiteral("sun.png")), Qt::yellow);

        Shown shown(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("user")));
        GalleryDialog& g = shown.dialog;
        QCOMPARE(g.files().size(), 5);
        auto* remove = g.findChild<QPushButton*>(QStringLiteral("galleryDeleteButton"));
        // The first square, index 0, is a program picture, and program pictures cannot be deleted.
        QVERIFY(!remove->isEnabled());  // the first picture is the program's own

        QVERIFY(Added(g, chosen));
        const QString added = dir.filePath(QStringLiteral("user/06.png"));
        QVERIFY(QFile::exists(added));
        QVERIFY(QFile::exists(chosen));
        QCOMPARE(g.files().last(), added);
        QCOMPARE(g.grid()->count(), 6);
        // The new copy is appended as the last entry (index 5) and becomes the selection.
        QCOMPARE(g.grid()->selected(), 5);
        QCOMPARE(g.grid()->square(5).pixelColor(33, 33), QColor(Qt::yellow));
        QVERIFY(remove->isEnabled());  // the user's own picture can be deleted
        // In the sixth column of the first row.
        QCOMPARE(g.grid()->squareRect(5).topLeft(), QPoint(374, 4));
        g.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/gallery_added.png"));

        // Delete asks first, then removes the user's file and lists the rest again.
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) qFatal("no question was asked");
            if (box->text() != QStringLiteral("Delete this logo from the gallery?")) qFatal("another question");
            box->button(QMessageBox::Yes)->click();
        });
        remove->click();
        // This spy is created after the click returns, so it relies on drawingFinished arriving
        // later from the event loop.
        QSignalSpy redrawn(&g, &GalleryDialog::drawingFinished);
        QVERIFY(redrawn.wait(5000));
        QVERIFY(!QFile::exists(added));
        QCOMPARE(g.files().size(), 5);

        // Cancel clears an earlier choice.
        g.reject();
        QCOMPARE(g.choice(), QString());

        // A picture that cannot be read is not copied.
        Shown again(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("user")));
        QFile text(dir.filePath(QStringLiteral("notes.png")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("text");
        text.close();
        QVERIFY(!Added(again.dialog, text.fileName()));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("user/07.png"))));
    }

    // Listing again while the worker draws does not wait for it: the old listing's squares are dropped and
    // only the new one's are shown. Closing mid-drawing does not wait either.
    void aNewListingDropsTheOldOnesSquares() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        for (int i = 0; i < 40; ++i) WritePng(dir.filePath(QStringLiteral("program/%1.png").arg(i, 2, 10, QChar('0'))), Qt::red);
        GalleryDialog g(GalleryFolders{{ToPath(dir.filePath(QStringLiteral("program")))}, {}, false});
        QSignalSpy finished(&g, &GalleryDialog::drawingFinished);
        g.show();
        QVERIFY(g.drawing());
        for (int i = 1; i < 40; ++i)
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("program/%1.png").arg(i, 2, 10, QChar('0')))));
        WritePng(dir.filePath(QStringLiteral("program/00.png")), Qt::blue);
        // Runs while the first drawing is still going. Only 00.png, now blue, is left on disk.
        g.rebuild();
        QVERIFY(finished.wait(5000));
        // The extra 100 ms leaves time for a late drawingFinished from the old listing, which
        // would push the count to 2.
        QTest::qWait(100);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(g.files(), QStringList{dir.filePath(QStringLiteral("program/00.png"))});
        QCOMPARE(g.grid()->count(), 1);
        // Blue proves the square comes from the new listing, because the old 00.png was red.
        QCOMPARE(g.grid()->square(0).pixelColor(33, 33), QColor(Qt::blue));

        // This dialog is destroyed right after show(), while its worker is drawing. The test only
        // passes if destruction returns without hanging.
        auto closing = std::make_unique<GalleryDialog>(GalleryFolders{{ToPath(dir.filePath(QStringLiteral("program")))}, {}, false});
        closing->show();
        closing.reset();
    }

    // An Add whose file hangs leaves the gallery working, and nothing else starts meanwhile; its failure is
    // reported once and nothing is copied. Closing the gallery does not wait for it.
    void aSlowOrFailingAddBlocksNothing() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("program"));
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        WritePng(dir.filePath(QStringLiteral("program/p1.png")), Qt::darkGreen);
        Shown shown(dir.filePath(QStringLiteral("program")), dir.filePath(QStringLiteral("user")));
        GalleryDialog& g = shown.dialog;
        QSignalSpy finished(&g, &GalleryDialog::addFinished);
        // A file from MakePipe makes the read hang until ReleasePipe.
        const QString slow = MakePipe(dir.filePath(QStringLiteral("slow.png")));
        g.addPicture(slow);
        QVERIFY(g.adding());
        // While an add is running, Add and OK are disabled, so no second add or acceptance can
        // start.
        QVERIFY(!g.findChild<QPushButton*>(QStringLiteral("galleryAddButton"))->isEnabled());
        QVERIFY(!g.findChild<QPushButton*>(QStringLiteral("galleryOkButton"))->isEnabled());
        QVERIFY(ReleasePipe(slow));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        // The pause leaves time for a second message, which would make the list longer than one
        // line.
        QTest::qWait(100);
        QCOMPARE(MessagesShown(), QStringList{"The picture cannot be read."});
        QVERIFY(QDir(dir.filePath(QStringLiteral("user"))).isEmpty());
        // OK is enabled again once the failed add has finished.
        QVERIFY(g.findChild<QPushButton*>(QStringLiteral("galleryOkButton"))->isEnabled());

        auto closing = std::make_unique<GalleryDialog>(
            GalleryFolders{{ToPath(dir.filePath(QStringLiteral("program")))}, ToPath(dir.filePath(QStringLiteral("user"))), false});
        QSignalSpy drawn(closing.get(), &GalleryDialog::drawingFinished);
        closing->show();
        QVERIFY(drawn.wait(5000));
        const QString slowAgain = MakePipe(dir.filePath(QStringLiteral("slow-again.png")));
        // The gallery is destroyed while this read is still hanging. The pipe is released only
        // after destruction, so the worker can end with no dialog left to receive its result.
        closing->addPicture(slowAgain);
        closing.reset();
        QVERIFY(ReleasePipe(slowAgain));
        QTest::qWait(100);
    }

    void theStarterPicturesAreOffered() {
        // The program's own logos and pattern frames have transparency; every texture reads.
        const std::filesystem::path data = lumetra::platform::ProgramDataFolder();
        struct Folder {
            const char* name;
            int at_least;
            bool needs_transparency;
        } folders[] = {{"Example", 5, true}, {"Texture", 4, false}, {"Pattern", 4, true}};
        for (const Folder& f : folders) {
            int usable = 0;
            for (const auto& entry : std::filesystem::directory_iterator(data / f.name)) {
                if (!entry.is_regular_file()) continue;
                const auto picture = lumetra::codecs::Decode(entry.path());
                const bool transparent =
                    std::any_of(picture.alpha.begin(), picture.alpha.end(), [](uint8_t a) { return a < 255; });
                QVERIFY2(!f.needs_transparency || transparent, entry.path().c_str());
                // Each regular file counts toward at_least once it has passed the transparency
                // check.
                ++usable;
            }
            QVERIFY2(usable >= f.at_least, f.name);
        }

        QTemporaryDir user;
        // Two program folders are given, Example and its Logos subfolder, so files() draws from
        // both. That is why at least six entries are expected below.
        GalleryDialog g(GalleryFolders{{data / "Example", data / "Example" / "Logos"}, ToPath(user.path()), false});
        QSignalSpy done(&g, &GalleryDialog::drawingFinished);
        g.show();
        QVERIFY(done.wait(5000));
        QVERIFY(g.files().size() >= 6);
        for (int i = 0; i < g.grid()->count(); ++i) QVERIFY(!g.grid()->square(i).isNull());
        g.grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/gallery_logos.png"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(GalleryTest)
#include "gallery_test.moc"
