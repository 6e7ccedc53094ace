// The batch window driven directly: its output against the command line's, the clash question, Stop, a
// damaged photo, the upload; the rename panel's list against the files a run writes; the FTP account window
// against a local server.

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QRadioButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>

#include "fixtures/ftp_scene.h"
#include "fixtures/widgets.h"
#include "app/batch/batch_runner.h"
#include "app/batch/batch_window.h"
#include "app/batch/completion_window.h"
#include "app/batch/format_options.h"
#include "app/batch/ftp_account_window.h"
#include "app/editor/rename_model.h"
#include "app/editor/rename_panel.h"
#include "app/batch/save_copy_window.h"
#include "app/common/app_context.h"
#include "app/common/message_window.h"
#include "core/codecs/encode.h"
#include "core/design/project_file.h"
#include "core/layers/name_layer.h"
#include "core/layers/text_layer.h"
#include "core/platform/credential_store.h"

using namespace lumetra;
using namespace lumetra::app;
using namespace lumetra::app::fixtures;
namespace fs = std::filesystem;

namespace {

// Sample photos in the source tree. The tests only copy from here, so every change below happens
// to a copy in the scratch folder.
const fs::path kPhotos = fs::path(LUMETRA_SOURCE_DIR) / "tests/data/photos";

// Reads the whole file as raw bytes. If the file cannot be opened, the stream yields nothing and
// the result is an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the sorted names of a folder's entries. The error_code overload gives an empty list for
// a missing folder instead of throwing. Sorting removes the unspecified order of directory
// iteration, so results can be compared against fixed lists.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes a picture of the widget to batch_<name>.png in the screenshot folder. The macro and the
// literal join at compile time, and the result of save() is not checked.
void Screenshot(QWidget* w, const QString& name) {
    w->grab().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/batch_") + name + QStringLiteral(".png"));
}

// A scratch folder with a data folder, photos copied in, and a design of one text layer.
struct Scene {
    // Removed together with the Scene, taking everything below root with it.
    QTemporaryDir tmp;
    // Declared after tmp, so tmp is already constructed when its path is read here. Members
    // initialise in declaration order.
    fs::path root = fs::path(tmp.path().toStdString());
    // Created in the constructor body, only after the data folder exists on disk.
    std::unique_ptr<AppContext> context;
    batch::PhotoList photos;
    layers::LayerList stack;

    // The folders come first because the context is pointed at root/data. Sound is switched off so
    // runs stay silent. The text layer is centred at half width and half height, and its line
    // holds the {name} template.
    Scene() {
        fs::create_directories(root / "data");
        fs::create_directories(root / "in");
        context = std::make_unique<AppContext>(root / "data");
        context->settings.SetSound(false);
        layers::TMyTEXT_LAYER t;
        t.opacity = 200;
        t.X = 0.5;
        t.Y = 0.5;
        t.isCenter = true;
        t.FontHeight = 48;
        t.FontColor = 0x00FFFFFF;
        // A single line of text. The font name is set after construction, on the layer itself.
        auto text = std::make_unique<layers::TextLayer>(std::vector<std::string>{"Lumetra {name}"}, t);
        text->Fontname = "Liberation Sans";
        stack.Add(std::move(text));
    }
    // `count` copies of the sample photos, named p01.jpg, p02.jpg, ...
    void AddPhotos(int count) {
        // The samples are used in turn by i % 3. For example, p01 is Canon_40D, p02 is Nikon_D70,
        // p03 is the third sample and p04 is Canon_40D again.
        const std::vector<std::string> samples = {"Canon_40D.jpg", "Nikon_D70.jpg", "exif-org_canon-ixus.jpg"};
        for (int i = 0; i < count; ++i) {
            char name[32];
            // %02d pads to two digits, so p01…p20 sort in numeric order as plain strings.
            std::snprintf(name, sizeof name, "p%02d.jpg", i + 1);
            // copy_file with default options fails when the target exists, so a second AddPhotos
            // call on the same Scene would fail at p01.
            fs::copy_file(kPhotos / samples[size_t(i) % samples.size()], root / "in" / name);
            // In a void helper, a failing QVERIFY records the failure and returns from AddPhotos
            // only. The calling test carries on.
            QVERIFY(photos.AddFile(root / "in" / name));
        }
    }
    // Only a path. The folder is created by a run that actually starts; the upload test relies on
    // out2 staying absent.
    fs::path out() const { return root / "out"; }
};

// findChild returns null if no button has that object name.
QPushButton* RunButton(BatchWindow& w) { return w.findChild<QPushButton*>(QStringLiteral("runButton")); }

// Sets the folder through the window's own edit field, the same way a user would.
void SetOutput(BatchWindow& w, const fs::path& folder) {
    Child<QLineEdit>(&w, "outputFolderEdit")->setText(ToQString(folder));
}

// Presses Run and waits until the run has ended.
bool RunToEnd(BatchWindow& w, int timeout_ms = 120000) {
    // The spy exists before the click. wait() returns false if runFinished does not arrive within
    // timeout_ms, which defaults to two minutes.
    QSignalSpy finished(&w, &BatchWindow::runFinished);
    RunButton(w)->click();
    return finished.wait(timeout_ms);
}

}  // namespace

// QTest runs each private slot below as a separate test function on this one object.
class BatchTest : public QObject {
    Q_OBJECT
public slots:
    // Public slot because QDesktopServices::setUrlHandler calls it by name. It records each URL
    // instead of launching anything.
    void recordOpened(const QUrl& url) { opened_ << url; }

private:
    // Shared across tests, so it is cleared before each use.
    QList<QUrl> opened_;

private slots:
    void writesTheSameBytesAsTheCommandLine() {
        Scene s;
        s.AddPhotos(3);
        // The window uses two workers here, while the command line below uses --jobs 1. Equal
        // bytes then show the output does not depend on the worker count.
        s.context->settings.ini().WriteInteger("Setup", "Workers", 2);
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        w.show();
        // Both spies are made before the click so neither signal can be missed.
        QSignalSpy started(&w, &BatchWindow::runStarted);
        QSignalSpy finished(&w, &BatchWindow::runFinished);
        RunButton(w)->click();
        // runStarted has already fired by the time click() returns.
        QCOMPARE(started.size(), 1);
        // While it runs, the window cannot be closed and the button stops the run.
        QVERIFY(w.running());
        QCOMPARE(RunButton(w)->text(), QStringLiteral("Stop"));
        // close() returns false when the window refuses to close.
        QVERIFY(!w.close());
        // Escape is refused too while the run is going, so the window stays shown.
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QVERIFY(finished.wait(120000));
        QCOMPARE(RunButton(w)->text(), QStringLiteral("Run"));
        QCOMPARE(FileNames(s.out()), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));
        // After the run, the chosen folder and the format index are stored in the settings. Index
        // 1 is the combo's default, the "jpeg" entry in formatGroupsShowTheirOptions.
        QCOMPARE(s.context->settings.OutputDir(), s.out().string());
        QCOMPARE(s.context->settings.OutputFormat(), 1);
        // Polled, because the report may appear after runFinished.
        QTRY_VERIFY(w.completionWindow()->isVisible());
        QCOMPARE(w.completionWindow()->shownLines(),
                 QStringList{"3 of 3 photos written."});
        QVERIFY(w.completionWindow()->offersOpenFolder());
        Screenshot(w.completionWindow(), QStringLiteral("completion"));
        w.completionWindow()->reject();
        Screenshot(&w, QStringLiteral("window_jpeg"));

        // The same design exported and run by the command line with one job gives the same bytes.
        const fs::path design = s.root / "design.wtl";
        // Writes the layer stack as a design file that the command line can load.
        QVERIFY(design::ExportProject(s.stack, design));
        const fs::path cli_out = s.root / "cli";
        // Same photos folder, same program data folder, one job. The tool's output is discarded,
        // and std::system returns 0 only for a zero exit status.
        const std::string command = std::string(LUMETRA_CLI) + " run --jobs 1 --project " + design.string() +
                                    " -o " + cli_out.string() + " --program-folder " LUMETRA_SOURCE_DIR "/data " +
                                    (s.root / "in").string() + " >/dev/null 2>&1";
        QCOMPARE(std::system(command.c_str()), 0);
        for (const char* name : {"p01.jpg", "p02.jpg", "p03.jpg"}) {
            const std::string ours = ReadBytes(s.out() / name);
            // Rejects a near-empty output, so two failed reads (both empty) cannot pass the
            // comparison below as equal.
            QVERIFY(ours.size() > 1000);
            QVERIFY2(ours == ReadBytes(cli_out / name), name);
        }
    }

    void automaticAnchorAndColorAgreeWithTheCommandLine() {
        // Each camera photo chooses its own corner and colour; the window's workers and the command line choose
        // alike.
        Scene s;
        s.AddPhotos(3);
        s.context->settings.ini().WriteInteger("Setup", "Workers", 2);
        // A second layer sits at the bottom-right corner with offsets 3.0 and 6.0. It may move to
        // any anchor and picks its own colour, so each photo can differ.
        layers::TMyTEXT_LAYER t;
        t.opacity = 255;
        t.FontColor = 0x000000FF;
        auto text = std::make_unique<layers::TextLayer>(std::vector<std::string>{"\xC2\xA9 Lumetra"}, t);
        text->Fontname = "Liberation Sans";
        // auto_anchors and auto_color are set on the optional placement just assigned here, so it
        // is engaged when dereferenced.
        text->anchored = layers::AnchoredPlacement{layers::Anchor::kBottomRight, 3.0, 6.0};
        text->anchored->auto_anchors = layers::kAllAnchors;
        text->anchored->auto_color = layers::AutoColor{};
        s.stack.Add(std::move(text));
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        w.show();
        QVERIFY(RunToEnd(w));
        QCOMPARE(FileNames(s.out()), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));

        const fs::path design = s.root / "design.wtl";
        QVERIFY(design::ExportProject(s.stack, design));
        const fs::path cli_out = s.root / "cli";
        // --jobs 2 here, so both sides are parallel. The per-photo choices must not depend on
        // which worker handles which photo.
        const std::string command = std::string(LUMETRA_CLI) + " run --jobs 2 --project " + design.string() +
                                    " -o " + cli_out.string() + " --program-folder " LUMETRA_SOURCE_DIR "/data " +
                                    (s.root / "in").string() + " >/dev/null 2>&1";
        QCOMPARE(std::system(command.c_str()), 0);
        for (const char* name : {"p01.jpg", "p02.jpg", "p03.jpg"}) {
            const std::string ours = ReadBytes(s.out() / name);
            QVERIFY(ours.size() > 1000);
            QVERIFY2(ours == ReadBytes(cli_out / name), name);
        }
    }

    // "Open output folder when the process is done": with no file manager on the bus, the folder of the last
    // written file is opened through the desktop's opener.
    void openWhenDoneOpensTheOutputFolder() {
        Scene s;
        s.AddPhotos(2);
        // file: URLs are routed to recordOpened instead of a real program.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpened");
        // The session bus points at a socket that does not exist, so no file manager can be
        // reached over the bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        Child<QCheckBox>(&w, "openWhenDoneCheck")->setChecked(true);
        opened_.clear();
        QVERIFY(RunToEnd(w));
        // Expects the folder's URL, not the last file's. The check is polled for up to ten
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(opened_, QList<QUrl>{QUrl::fromLocalFile(ToQString(s.out()))}, 10000);
        // When the folder is opened this way, the completion report is not shown.
        QVERIFY(!w.completionWindow()->isVisible());
        // Removed so later tests get the default handling of file URLs again.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    // The report says what was written and what failed, failures first, and offers the folder only when
    // there is something in it; it is the main button only when this run wrote something.
    void completionReportTellsWhatHappened() {
        // One input report and everything the window should show for it.
        struct Case {
            CompletionReport report;
            QStringList lines;
            bool offersFolder;
            bool openIsDefault;
        };
        const QPair<QString, QString> broken{QStringLiteral("a.jpg"), QStringLiteral("cannot be read")};
        // Lines run as: failure header, one line per failure, the written line, then the stopped
        // line. In the last case the total is 1 written + 1 failed + 2 not processed = 4, hence "1
        // of 4".
        const Case cases[] = {
            {{.written = 3, .folderHasFiles = true}, {"3 of 3 photos written."}, true, true},
            {{.written = 0, .failures = {broken}, .folderHasFiles = false},
             {"1 photo failed:", "a.jpg: cannot be read", "No photo was written."}, false, false},
            // Nothing new, but older files are there to look at.
            {{.written = 0, .failures = {broken, broken}, .folderHasFiles = true},
             {"2 photos failed:", "a.jpg: cannot be read", "a.jpg: cannot be read", "No photo was written."}, true,
             false},
            {{.written = 1, .failures = {broken}, .notProcessed = 2, .folderHasFiles = true},
             {"1 photo failed:", "a.jpg: cannot be read", "1 of 4 photos written.",
              "2 photos were not processed: the run was stopped."},
             true, true},
        };
        // One window for every case, so setReport must replace all state left by the previous
        // report.
        CompletionWindow window;
        for (const Case& c : cases) {
            window.setReport(c.report);
            QCOMPARE(window.shownLines(), c.lines);
            QCOMPARE(window.offersOpenFolder(), c.offersFolder);
            auto* open = window.findChild<QPushButton*>(QStringLiteral("openOutputFolderButton"));
            auto* close = window.findChild<QPushButton*>(QStringLiteral("closeButton"));
            // Exactly one of Open and Close is the default button in every case.
            QCOMPARE(open->isDefault(), c.openIsDefault);
            QCOMPARE(close->isDefault(), !c.openIsDefault);
        }
    }

    // With no file manager on the bus and no opener on the system, Open Output Folder says so.
    void openOutputFolderWithNothingToOpenItSaysSo() {
        Scene s;
        s.AddPhotos(1);
        // Saved so both variables can be put back at the end of the test.
        const QByteArray path = qgetenv("PATH"), bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        // PATH names a folder under root that is never created, so no opener program can be found
        // by name.
        qputenv("PATH", QFile::encodeName(ToQString(s.root / "no programs")));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        w.show();
        QVERIFY(RunToEnd(w));
        QTRY_VERIFY(w.completionWindow()->isVisible());
        w.completionWindow()->findChild<QPushButton*>(QStringLiteral("openOutputFolderButton"))->click();
        // Null means no modal message appeared, which the next line treats as a failure.
        MessageWindow* message = WaitForModalMessage();
        QVERIFY(message);
        QVERIFY2(message->shownLines().first().startsWith(QStringLiteral("Nothing on this computer could open ")),
                 qPrintable(message->shownLines().join('|')));
        // The message names the output folder it failed to open.
        QVERIFY(message->shownLines().first().contains(ToQString(s.out())));
        message->close();
        qputenv("PATH", path);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }

    void clashAsksForEachFileUntilCancelled() {
        Scene s;
        s.AddPhotos(3);
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        w.show();
        QVERIFY(RunToEnd(w));
        QTRY_VERIFY(w.completionWindow()->isVisible());
        w.completionWindow()->reject();

        // Second run into the same folder: every file clashes.
        QSignalSpy finished(&w, &BatchWindow::runFinished);
        RunButton(w)->click();
        // The same clash window object is reused for every question and every run.
        SaveCopyWindow* ask = w.saveCopyWindow();
        QTRY_VERIFY(ask->isVisible());
        QCOMPARE(ask->fileName(), QStringLiteral("p01.jpg"));
        Screenshot(ask, QStringLiteral("clash"));
        // Keeps the existing p01.jpg and writes the new one as p01_Copy1.jpg.
        Child<QPushButton>(ask, "saveAsCopyButton")->click();
        // The next clash is asked again.
        QTRY_VERIFY(ask->isVisible() && ask->fileName() == QStringLiteral("p02.jpg"));
        // Cancel at p02 ends the run. p02 and p03 keep the bytes from the first run.
        Child<QPushButton>(ask, "cancelRunButton")->click();
        QVERIFY(finished.wait(60000));
        QCOMPARE(FileNames(s.out()), (std::vector<std::string>{"p01.jpg", "p01_Copy1.jpg", "p02.jpg", "p03.jpg"}));
        QTRY_VERIFY(w.completionWindow()->isVisible());
        QCOMPARE(w.completionWindow()->shownLines(),
                 (QStringList{"1 of 3 photos written.", "2 photos were not processed: the run was stopped."}));
        w.completionWindow()->reject();

        // Overwrite answers every clash of the run at once.
        const auto before = fs::last_write_time(s.out() / "p03.jpg");
        RunButton(w)->click();
        QTRY_VERIFY(ask->isVisible());
        // One press answers this clash and every later clash of the run.
        Child<QPushButton>(ask, "overwriteAllButton")->click();
        QVERIFY(finished.wait(60000));
        QVERIFY(!ask->isVisible());
        // Overwriting adds no names, and p01_Copy1.jpg from the second run remains, so there are
        // still four files.
        QCOMPARE(FileNames(s.out()).size(), size_t(4));
        QVERIFY(fs::last_write_time(s.out() / "p03.jpg") >= before);
        QCOMPARE(w.completionWindow()->shownLines().first(),
                 QStringLiteral("3 of 3 photos written."));
    }

    void stopEndsTheRunAfterThePhotoInHand() {
        Scene s;
        // Twenty photos, so that many remain unprocessed once the stop is requested.
        s.AddPhotos(20);
        s.context->settings.ini().WriteInteger("Setup", "Workers", 2);
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        w.show();
        // Stop while the 5th photo is being processed.
        connect(&w, &BatchWindow::runStarted, this, [](BatchRunner* runner) {
            // DirectConnection runs the lambda on the emitting thread at the moment of emission.
            // The stop request therefore lands while index 4, the fifth photo, is in hand, not
            // after a queued delivery. Using runner as the context object ends the connection when
            // the runner is destroyed.
            connect(runner, &BatchRunner::photoStarted, runner, [runner](int index) {
                if (index == 4) runner->requestStop();
            }, Qt::DirectConnection);
        });
        QVERIFY(RunToEnd(w));
        // The photo in hand is still finished, and despite the second worker nothing after p05 is
        // written.
        QCOMPARE(FileNames(s.out()).size(), size_t(5));
        QVERIFY(fs::exists(s.out() / "p05.jpg"));
        QTRY_VERIFY(w.completionWindow()->isVisible());
        QCOMPARE(w.completionWindow()->shownLines(),
                 (QStringList{"5 of 20 photos written.", "15 photos were not processed: the run was stopped."}));
        QCOMPARE(w.lastOutputPath(), s.out() / "p05.jpg");
    }

    void damagedPhotoIsReportedWhileTheOthersAreWritten() {
        Scene s;
        s.AddPhotos(3);
        // p02 loses the second half of its picture data after it was added.
        const fs::path damaged = s.root / "in" / "p02.jpg";
        const std::string bytes = ReadBytes(damaged);
        // Integer division keeps the first half; for example, a 10001-byte file keeps 5000 bytes.
        // trunc drops the old contents before writing.
        std::ofstream(damaged, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size() / 2));
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        w.show();
        QVERIFY(RunToEnd(w));
        // The damaged p02 is missing from the output, while p01 and p03 are still written.
        QCOMPARE(FileNames(s.out()), (std::vector<std::string>{"p01.jpg", "p03.jpg"}));
        QTRY_VERIFY(w.completionWindow()->isVisible());
        const QStringList lines = w.completionWindow()->shownLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("1 photo failed:"));
        // "p02.jpg: " is 9 characters, so a length above 12 demands at least 4 characters of
        // reason after it.
        QVERIFY2(lines[1].startsWith(QStringLiteral("p02.jpg: ")) && lines[1].size() > 12, qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("2 of 3 photos written."));
        Screenshot(w.completionWindow(), QStringLiteral("completion_failed"));
    }

    void uploadsEveryWrittenFile() {
        Scene s;
        s.AddPhotos(3);
        // A local FTP server rooted under the scratch folder, with that password and an inbox
        // folder.
        FtpServer server(s.root / "server", "s3cret", {"inbox"});
        QVERIFY(server.ready());
        auto& settings = s.context->settings;
        // Writes the server's address and login into the settings, with /inbox as the remote
        // folder.
        server.useIn(settings, "/inbox");
        BatchWindow w(*s.context, s.photos, s.stack);
        // An in-memory keyring holding the server's password, so the run never reaches a desktop
        // keyring. The window takes ownership through the unique_ptr.
        auto keyring = std::make_unique<MemoryKeyring>();
        keyring->password = server.password;
        w.setCredentialStore(std::move(keyring));
        SetOutput(w, s.out());
        Child<QCheckBox>(&w, "uploadCheck")->setChecked(true);
        w.show();
        QVERIFY(RunToEnd(w));
        for (const char* name : {"p01.jpg", "p02.jpg", "p03.jpg"})
            QVERIFY2(ReadBytes(server.root / "inbox" / name) == ReadBytes(s.out() / name), name);
        QTRY_VERIFY(w.completionWindow()->isVisible());
        // value(1) is the second report line. It returns an empty string when there is no second
        // line, so a missing line fails the comparison instead of indexing out of range.
        QCOMPARE(w.completionWindow()->shownLines().value(1),
                 QStringLiteral("FTP: 3 image(s) has been uploaded successfully, 0 image(s) failed."));
        w.completionWindow()->reject();

        // A server that cannot be reached: the run does not start.
        settings.SetFtpPort("9");
        SetOutput(w, s.root / "out2");
        // runFinished is emitted even for a run that never starts, so RunToEnd still returns true.
        QVERIFY(RunToEnd(w));
        QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeModalWidget()->windowTitle() == "Tips");
        QApplication::activeModalWidget()->close();
        // No photo was processed, so the output folder was never created.
        QVERIFY(!fs::exists(s.root / "out2"));
    }

    void uploadShowsItsProgressAndStopAbandonsIt() {
        Scene s;
        s.AddPhotos(3);
        // The first photo becomes one whose output takes seconds to send: grain compresses badly.
        Bitmap grain(1500, 1000);
        uint32_t seed = 1;
        // Each row holds 3 × Width bytes, three per pixel. Each byte is the top 8 bits of a 32-bit
        // linear congruential step that wraps modulo 2^32 as unsigned arithmetic. The fixed seed
        // gives the same picture every time.
        for (int y = 0; y < grain.Height; ++y)
            for (int i = 0; i < 3 * grain.Width; ++i) grain.row(y)[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
        const std::vector<uint8_t> jpeg = codecs::EncodeJpeg(grain, {});
        // Overwrites the copied p01.jpg in place; the photo list still refers to that path.
        std::ofstream(s.root / "in" / "p01.jpg", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
        // No folders this time. The extra arguments passed to the server process slow its
        // transfers.
        FtpServer server(s.root / "server", "s3cret", {}, {"--throttle", "400000"});
        QVERIFY(server.ready());
        // Without a remote folder argument this time.
        server.useIn(s.context->settings);
        BatchWindow w(*s.context, s.photos, s.stack);
        auto keyring = std::make_unique<MemoryKeyring>();
        keyring->password = server.password;
        w.setCredentialStore(std::move(keyring));
        SetOutput(w, s.out());
        Child<QCheckBox>(&w, "uploadCheck")->setChecked(true);
        w.show();
        auto* gauge = w.findChild<QProgressBar*>(QStringLiteral("runProgress"));
        QStringList shown;
        // Records the bar's label at each value change while text is shown, giving the sequence of
        // messages the user saw.
        connect(gauge, &QProgressBar::valueChanged, this, [&] {
            if (gauge->isTextVisible()) shown << gauge->text();
        });
        // Stop is pressed while the first file is being sent.
        connect(&w, &BatchWindow::runStarted, this, [&](BatchRunner* runner) {
            // The first report of bytes sent presses Stop through runOrStop, the same action as
            // the button.
            connect(runner, &BatchRunner::uploadProgress, this, [&w](qint64 sent) {
                if (sent > 0) w.runOrStop();
            });
        });
        QVERIFY(RunToEnd(w));
        // The photo's own line comes first, then the upload's.
        QVERIFY(!shown.isEmpty());
        // The first label names the photo's position, the total and its file name.
        QVERIFY2(shown.first().startsWith(QStringLiteral("Photo 1 of 3: p01.jpg")), qPrintable(shown.first()));
        const auto upload = std::find_if(shown.begin(), shown.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Uploading... ")) && t.endsWith(QStringLiteral(" % completed"));
        });
        QVERIFY2(upload != shown.end(), qPrintable(shown.join(QStringLiteral(" | "))));
        // Stop ends the run after p01, so it is the only local file.
        QCOMPARE(FileNames(s.out()), std::vector<std::string>{"p01.jpg"});
        QTRY_VERIFY(w.completionWindow()->isVisible());
        // The abandoned upload counts as one failed upload, and the two untouched photos as not
        // processed.
        QCOMPARE(w.completionWindow()->shownLines(),
                 (QStringList{"1 of 3 photos written.",
                              "FTP: 0 image(s) has been uploaded successfully, 1 image(s) failed.",
                              "2 photos were not processed: the run was stopped."}));
    }

    void openedFromTheEditorInItsPlace() {
        Scene s;
        // A plain widget plays the editor's role: the batch window opens in its place.
        QWidget editor;
        editor.show();
        layers::LayerList empty;
        // With no photos, OpenBatchWindowFrom returns null without opening anything.
        QVERIFY(!OpenBatchWindowFrom(&editor, *s.context, s.photos, s.stack));  // no photos: nothing
        s.AddPhotos(1);
        // Photos but an empty layer stack returns null and shows the message checked below.
        QVERIFY(!OpenBatchWindowFrom(&editor, *s.context, s.photos, empty));
        MessageWindow* message = WaitForModalMessage();
        QVERIFY(message);
        QCOMPARE(message->shownLines(), (QStringList{"Nothing has changed yet.", "Click \"Apply\" to use your settings."}));
        message->close();
        // QPointer becomes null once the window is destroyed, which the last check relies on.
        QPointer<BatchWindow> w = OpenBatchWindowFrom(&editor, *s.context, s.photos, s.stack);
        QVERIFY(w && w->isVisible());
        // The editor is hidden while the batch window is open.
        QVERIFY(!editor.isVisible());
        w->close();
        // Both checks are polled, because the editor reappears and the window is destroyed only
        // after close() returns.
        QTRY_VERIFY(editor.isVisible());
        QTRY_VERIFY(!w);
    }

    void uploadWithoutAnAccountAsksForOne() {
        Scene s;
        s.AddPhotos(1);
        BatchWindow w(*s.context, s.photos, s.stack);
        // An empty keyring, so no saved account is available when upload is ticked.
        w.setCredentialStore(std::make_unique<MemoryKeyring>());
        w.show();
        auto* upload = w.findChild<QCheckBox*>(QStringLiteral("uploadCheck"));
        upload->setChecked(true);
        FtpAccountWindow* account = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated on every try
        // until the window exists and is visible.
        QTRY_VERIFY((account = w.findChild<FtpAccountWindow*>()) && account->isVisible());
        Child<QPushButton>(account, "cancelButton")->click();
        // Cancelling the account window unticks upload again.
        QTRY_VERIFY(!upload->isChecked());
    }

    void renamePanelListsTheNamesTheRunWrites() {
        Scene s;
        s.AddPhotos(3);
        RenamePanel panel(s.photos);
        auto* pattern = panel.findChild<QLineEdit*>(QStringLiteral("renamePatternEdit"));
        auto* start = panel.findChild<QLineEdit*>(QStringLiteral("counterStartEdit"));
        auto* letters = panel.findChild<QRadioButton*>(QStringLiteral("letterCounterRadio"));
        auto* numeric = panel.findChild<QRadioButton*>(QStringLiteral("numericCounterRadio"));
        auto* kase = panel.findChild<QComboBox*>(QStringLiteral("renameCaseCombo"));
        // Reads the new name of each row from the panel's model, in photo order.
        auto new_names = [&] {
            QStringList names;
            for (const auto& row : panel.model()->rows()) names << QString::fromStdString(row.new_name);
            return names;
        };
        // The default pattern's ### is a three-digit counter starting at 0, so the names are
        // p01000, p01001, p01002.
        QCOMPARE(pattern->text(), QStringLiteral("p01###"));
        QCOMPARE(new_names(), (QStringList{"p01000.jpg", "p01001.jpg", "p01002.jpg"}));

        QSignalSpy edited(&panel, &LayerPanel::edited);
        // setText emits textChanged but not textEdited, so the start field's textEdited is emitted
        // by hand, as typing would do.
        pattern->setText(QStringLiteral("Photo_###"));
        start->setText(QStringLiteral("7"));
        emit start->textEdited(start->text());
        // Starting at 7 with three digits gives 007, 008, 009.
        QCOMPARE(new_names(), (QStringList{"Photo_007.jpg", "Photo_008.jpg", "Photo_009.jpg"}));
        // Both changes raised edited, so at least two emissions are counted.
        QVERIFY(edited.size() >= 2);

        // An empty pattern is refused where it is typed: said why, not offered for adding, not taken.
        auto* problem = panel.findChild<QLabel*>(QStringLiteral("renamePatternProblem"));
        auto* add = panel.findChild<QPushButton*>(QStringLiteral("renameAddButton"));
        QVERIFY(problem && add);
        // Taken before the empty pattern, so the next check shows it added no edit.
        const qsizetype edits_before = edited.size();
        pattern->setText(QString());
        panel.resize(520, 520);
        panel.show();
        Screenshot(&panel, QStringLiteral("rename_panel_empty_pattern"));
        // isHidden reflects an explicit hide, so this checks the label was actually un-hidden, not
        // merely that it is shown.
        QVERIFY(!problem->isHidden());
        QVERIFY(problem->text().contains(QStringLiteral("empty")));
        QVERIFY(!add->isEnabled());
        QCOMPARE(edited.size(), edits_before);
        layers::RenameLayer kept;
        kept.name = "Photo_###";
        // With an empty pattern, applyTo leaves the layer's existing name untouched.
        panel.applyTo(kept);
        QCOMPARE(kept.name, std::string("Photo_###"));
        pattern->setText(QStringLiteral("Photo_###"));
        QVERIFY(problem->isHidden());
        QVERIFY(add->isEnabled());
        // Returning to a valid pattern hides the problem label, enables Add and counts exactly one
        // new edit.
        QCOMPARE(edited.size(), edits_before + 1);

        // With letters, A is the zero digit and * stands for the photo's own name. Starting at Z
        // (25), the next values are 26 → BA and 27 → BB, one letter position per #.
        letters->setChecked(true);
        pattern->setText(QStringLiteral("*_#"));
        start->setText(QStringLiteral("Z"));
        emit start->textEdited(start->text());
        QCOMPARE(new_names(), (QStringList{"p01_Z.jpg", "p02_BA.jpg", "p03_BB.jpg"}));
        // A wrong letter is answered with the message and the start goes back to "A".
        start->setText(QStringLiteral("A1"));
        emit start->editingFinished();
        QCOMPARE(start->text(), QStringLiteral("A"));
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        QApplication::activeModalWidget()->close();

        numeric->setChecked(true);
        kase->setCurrentIndex(batch::kAllUpper);
        pattern->setText(QStringLiteral("trip/*"));
        QCOMPARE(new_names(), (QStringList{"TRIP_P01.JPG", "TRIP_P02.JPG", "TRIP_P03.JPG"}));
        panel.resize(520, 520);
        panel.show();
        Screenshot(&panel, QStringLiteral("rename_panel"));

        // The run writes exactly these names (with the output extension), and a hidden layer means the
        // photos' own names.
        s.stack.Add(panel.makeLayer());
        {
            // Scoped so this window is destroyed before the second one is made.
            BatchWindow w(*s.context, s.photos, s.stack);
            SetOutput(w, s.out());
            QVERIFY(RunToEnd(w));
        }
        // The names follow the pattern, but the extension comes from the output format, so it
        // stays lower-case .jpg even though the panel's rows read .JPG.
        QCOMPARE(FileNames(s.out()), (std::vector<std::string>{"TRIP_P01.jpg", "TRIP_P02.jpg", "TRIP_P03.jpg"}));
        // stack[1] is the rename layer. Once hidden, the run keeps the photos' own names.
        s.stack[1].Visible = false;
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.root / "out2");
        QVERIFY(RunToEnd(w));
        QCOMPARE(FileNames(s.root / "out2"), (std::vector<std::string>{"p01.jpg", "p02.jpg", "p03.jpg"}));

        // Loading the layer back shows its settings without editing anything.
        RenamePanel other(s.photos);
        QSignalSpy other_edited(&other, &LayerPanel::edited);
        other.loadLayer(s.stack[1]);
        QCOMPARE(Child<QLineEdit>(&other, "renamePatternEdit")->text(), QStringLiteral("trip/*"));
        // Loading a layer fills the fields without raising edited.
        QCOMPARE(other_edited.size(), 0);
        QCOMPARE(other.model()->rows().back().new_name, std::string("TRIP_P03.JPG"));
    }

    void ftpAccountWindowBrowsesAndSaves() {
        Scene s;
        // The server has two top-level folders, with a 2026 folder inside inbox.
        FtpServer server(s.root / "server", "s3cret", {"inbox/2026", "public"});
        QVERIFY(server.ready());
        MemoryKeyring keyring;
        FtpAccountWindow w(*s.context, keyring);
        auto* tls = w.findChild<QCheckBox*>(QStringLiteral("ftpTlsCheck"));
        auto* warning = w.findChild<QWidget*>(QStringLiteral("clearTextWarning"));
        QVERIFY(tls->isChecked());  // a new account starts encrypted
        w.show();
        // isVisible needs the window shown, which is why show() comes first. The warning is hidden
        // while TLS is ticked.
        QVERIFY(!warning->isVisible());
        tls->setChecked(false);
        QVERIFY(warning->isVisible());
        server.typeInto(w);
        auto* password = w.findChild<QLineEdit*>(QStringLiteral("ftpPasswordEdit"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // idle fires when a connection or listing has ended; each wait below waits for the next
        // one.
        QSignalSpy idle(&w, &FtpAccountWindow::idle);
        Child<QPushButton>(&w, "verifyButton")->click();
        QVERIFY(idle.wait(30000));
        QStringList items = w.folderItems();
        items.sort();
        // Folders are shown in angle brackets. Their order is not fixed, so the list is sorted
        // first.
        QCOMPARE(items, (QStringList{"<inbox>", "<public>"}));
        QCOMPARE(w.remoteFolder(), QStringLiteral("/"));
        auto* list = w.findChild<QListWidget*>(QStringLiteral("remoteFolderList"));
        // Emitted by hand, as a double-click or Enter would. value(0) gives null if the item is
        // missing.
        emit list->itemActivated(list->findItems(QStringLiteral("<inbox>"), Qt::MatchExactly).value(0));
        QVERIFY(idle.wait(30000));
        QCOMPARE(w.remoteFolder(), QStringLiteral("/inbox"));
        QCOMPARE(w.folderItems(), QStringList{"<2026>"});
        Screenshot(&w, QStringLiteral("ftp_account"));
        // The parent button goes back up from /inbox to /.
        Child<QPushButton>(&w, "parentFolderButton")->click();
        QVERIFY(idle.wait(30000));
        QCOMPARE(w.remoteFolder(), QStringLiteral("/"));
        // Enters inbox again so that OK saves /inbox as the folder.
        emit list->itemActivated(list->findItems(QStringLiteral("<inbox>"), Qt::MatchExactly).value(0));
        QVERIFY(idle.wait(30000));

        Child<QPushButton>(&w, "okButton")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(s.context->settings.FtpHostname(), std::string("127.0.0.1"));
        QCOMPARE(s.context->settings.FtpDir(), std::string("/inbox"));
        // The unticked TLS choice is what gets stored.
        QVERIFY(!s.context->settings.FtpTls());
        // The password lands in the keyring and nowhere in the settings file on disk.
        QCOMPARE(keyring.password.value_or(""), std::string("s3cret"));
        QVERIFY(ReadBytes(s.context->settings.path()).find("s3cret") == std::string::npos);

        // A wrong password: the connection message, and the window stays usable.
        password->setText(QStringLiteral("wrong"));
        w.show();
        Child<QPushButton>(&w, "verifyButton")->click();
        // Waits for a modal other than the account window itself: the connection message.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() && QApplication::activeModalWidget() != &w, 30000);
        QCOMPARE(QApplication::activeModalWidget()->windowTitle(), QStringLiteral("Tips"));
        QApplication::activeModalWidget()->close();
        QTRY_VERIFY(!w.busy());
        // A failed verify leaves the folder list empty.
        QVERIFY(w.folderItems().isEmpty());
    }

    void verifyCanBeCancelledWhileTheServerIsSilent() {
        Scene s;
        QTcpServer silent;  // takes connections and never says a word
        // listen() picks a free port; serverPort() reports it below. The server accepts
        // connections and never sends a greeting.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        MemoryKeyring keyring;
        FtpAccountWindow w(*s.context, keyring);
        Child<QLineEdit>(&w, "ftpHostEdit")->setText(QStringLiteral("127.0.0.1"));
        Child<QLineEdit>(&w, "ftpPortEdit")->setText(QString::number(silent.serverPort()));
        w.show();
        auto* verify = w.findChild<QPushButton*>(QStringLiteral("verifyButton"));
        verify->click();
        // Busy at once after the click, with the Verify button relabelled to cancel.
        QVERIFY(w.busy());
        QCOMPARE(verify->text(), QStringLiteral("Cancel"));
        // A single placeholder row while the window waits for the server.
        QCOMPARE(w.folderItems(), QStringList{"Loading..."});
        QVERIFY(!Child<QPushButton>(&w, "okButton")->isEnabled());
        // Gives the connection time to be made and stall on the silent server.
        QTest::qWait(300);
        // The same button cancels; the window is idle again, the list is empty and OK works.
        verify->click();
        QVERIFY(!w.busy());
        QCOMPARE(verify->text(), QStringLiteral("Verify FTP Account"));
        QVERIFY(w.folderItems().isEmpty());
        QVERIFY(Child<QPushButton>(&w, "okButton")->isEnabled());
        silent.close();
    }

    void ftpPasswordNotSavedWithoutKeyringIsSaid() {
        Scene s;
        // A keyring constructed with false; the window reports that it could not be reached.
        MemoryKeyring keyring(false);
        FtpAccountWindow w(*s.context, keyring);
        Child<QLineEdit>(&w, "ftpHostEdit")->setText(QStringLiteral("ftp.example.org"));
        Child<QLineEdit>(&w, "ftpPasswordEdit")->setText(QStringLiteral("s3cret"));
        w.show();
        QStringList said;
        // The account is saved and a message is shown before the window closes.
        Child<QPushButton>(&w, "okButton")->click();
        MessageWindow* message = WaitForModalMessage();
        QVERIFY(message);
        // The lines are copied before the message is dismissed.
        said = message->shownLines();
        Child<QPushButton>(message, "okButton")->click();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(s.context->settings.FtpHostname(), std::string("ftp.example.org"));
        QCOMPARE(said.value(0), QStringLiteral("The account was saved, but not its password: no keyring could be reached."));
        // The refused password must not end up in the settings file either.
        QVERIFY(ReadBytes(s.context->settings.path()).find("s3cret") == std::string::npos);
    }

    void previewsAreReducedToFit() {
        Bitmap picture(6000, 1000);
        picture.Fill(Bgr{10, 200, 40});
        // The width shrinks from 6000 to 389, a ratio of about 0.0648. The same ratio takes the
        // height from 1000 to 64.8, shown as 64.
        const QImage preview = ReducedPreview(picture);
        QCOMPARE(preview.size(), QSize(389, 64));
        // Bgr lists blue, green, red, so Bgr{10, 200, 40} becomes QColor(40, 200, 10).
        QCOMPARE(preview.pixelColor(200, 30), QColor(40, 200, 10));
        // Already small enough, so it keeps its size.
        QCOMPARE(ReducedPreview(Bitmap(100, 50)).size(), QSize(100, 50));  // never enlarged
    }

    // The whole way through the desktop's keyring (a private one): the account saved by the account window is
    // what the run logs in with.
    void accountSavedInTheKeyringIsUsedByTheRun() {
        // Both programs are needed to start a keyring on a bus of its own.
        if (!fs::exists("/usr/bin/gnome-keyring-daemon") || !fs::exists("/usr/bin/dbus-run-session"))
            QSKIP("no private keyring can be started");
        Scene s;
        // Runs the keyring script with a keyring folder under root. Its first output line is the
        // bus address.
        testing::ServerProcess keyring_session(
            {"/bin/sh", LUMETRA_SOURCE_DIR "/tests/platform/keyring_session.sh", (s.root / "keyring").string()});
        // rfind(…, 0) looks for a match only at position 0, so this holds unless the line starts
        // with unix:.
        if (!keyring_session.ready() || keyring_session.first_line().rfind("unix:", 0) != 0)
            QSKIP("the private keyring did not start");
        // Points the session bus at the private keyring, so SecretServiceStore saves into it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(keyring_session.first_line()));
        s.AddPhotos(2);
        FtpServer server(s.root / "server", "k3yring", {"inbox"});
        QVERIFY(server.ready());

        platform::SecretServiceStore store;
        FtpAccountWindow account(*s.context, store);
        server.typeInto(account);
        Child<QCheckBox>(&account, "ftpTlsCheck")->setChecked(false);
        account.show();
        Child<QPushButton>(&account, "okButton")->click();
        QVERIFY(!account.isVisible());
        // The password went to the keyring, not into the settings file.
        QVERIFY(ReadBytes(s.context->settings.path()).find("k3yring") == std::string::npos);
        // The remote folder is set directly instead of being browsed.
        s.context->settings.SetFtpDir("/inbox");

        // No credential store is set on this window. The upload must log in with the password
        // saved above.
        BatchWindow w(*s.context, s.photos, s.stack);
        SetOutput(w, s.out());
        Child<QCheckBox>(&w, "uploadCheck")->setChecked(true);
        QVERIFY(RunToEnd(w));
        for (const char* name : {"p01.jpg", "p02.jpg"})
            QVERIFY2(ReadBytes(server.root / "inbox" / name) == ReadBytes(s.out() / name), name);
        QTRY_VERIFY(w.completionWindow()->isVisible());
        QCOMPARE(w.completionWindow()->shownLines().value(1),
                 QStringLiteral("FTP: 2 image(s) has been uploaded successfully, 0 image(s) failed."));
        // Removes the password from the private keyring.
        store.ClearFtpPassword();
    }

    void formatGroupsShowTheirOptions() {
        Scene s;
        s.AddPhotos(1);
        BatchWindow w(*s.context, s.photos, s.stack);
        w.show();
        // The first photo appears in the preview, reduced.
        auto* preview = w.findChild<QLabel*>(QStringLiteral("batchPreview"));
        // The preview loads after the window is shown, hence the polling.
        QTRY_VERIFY(!preview->pixmap().isNull());
        // 389 is the width ReducedPreview gives the wide picture; the extra half allows for
        // rounding of the device-independent size.
        QVERIFY(preview->pixmap().deviceIndependentSize().width() <= 389.5);
        FormatOptionsPanel* formats = w.formatOptions();
        auto* combo = formats->findChild<QComboBox*>(QStringLiteral("formatCombo"));
        // Twelve formats. The combo index equals the OutputFormat value, as the loop below checks.
        QCOMPARE(combo->count(), 12);
        QCOMPARE(combo->currentIndex(), 1);
        const codecs::OutputOptions defaults = formats->options();
        QCOMPARE(defaults.jpeg_quality, 98);
        QCOMPARE(defaults.ico_size, 32);
        QVERIFY(defaults.bmp_black_white == codecs::BmpBlackWhite::Off);
        const char* names[] = {"keep", "jpeg", "gif", "bmp", "tga", "tiff", "pcx", "png", "ico", "webp", "avif", "jxl"};
        for (int i = 0; i < 12; ++i) {
            combo->setCurrentIndex(i);
            // Each index maps to the same-numbered format, with 0 being "keep".
            QCOMPARE(int(formats->options().format), i);
            Screenshot(&w, QStringLiteral("format_") + names[i]);
        }
        // The web formats' groups, and the metadata and colour choices that apply to every format.
        QVERIFY(defaults.metadata == codecs::MetadataChoice::Keep);
        QVERIFY(defaults.color == codecs::ColorChoice::Keep);
        combo->setCurrentIndex(int(codecs::OutputFormat::Webp));
        auto* webp_quality = formats->findChild<QSpinBox*>(QStringLiteral("webpQualitySpin"));
        // Choosing WebP shows its own group of options.
        QVERIFY(webp_quality->isVisible());
        webp_quality->setValue(70);
        Child<QCheckBox>(formats, "webpLosslessCheck")->setChecked(true);
        // Lossless disables the quality spin box; its value of 70 is still kept.
        QVERIFY(!webp_quality->isEnabled());
        combo->setCurrentIndex(int(codecs::OutputFormat::Jxl));
        Child<QSpinBox>(formats, "jxlEffortSpin")->setValue(3);
        // Index 1 of the metadata combo is the "no GPS" choice, as checked below.
        Child<QComboBox>(formats, "metadataCombo")->setCurrentIndex(1);
        Child<QCheckBox>(formats, "convertToSrgbCheck")->setChecked(true);
        const codecs::OutputOptions web = formats->options();
        // The WebP values survive switching to JXL; each group keeps its own settings.
        QCOMPARE(web.webp_quality, 70);
        QVERIFY(web.webp_lossless);
        QCOMPARE(web.jxl_effort, 3);
        QVERIFY(web.metadata == codecs::MetadataChoice::NoGps);
        QVERIFY(web.color == codecs::ColorChoice::Srgb);
        Screenshot(&w, QStringLiteral("format_jxl_choices"));

        // A cancelled colour dialog leaves the swatch as it was.
        combo->setCurrentIndex(2);
        Child<QCheckBox>(formats, "gifTransparentCheck")->setChecked(true);
        auto* swatch = formats->findChild<ColorSwatch*>(QStringLiteral("gifColorButton"));
        // RGBColor(10, 20, 30) is stored as Color 0x001E140A: 30 = 0x1E in bits 16–23, 20 = 0x14
        // in bits 8–15, and 10 = 0x0A in the low byte.
        swatch->setColor(RGBColor(10, 20, 30));
        swatch->click();
        // Clicking the swatch opens the dialog; the check is polled until it exists.
        QTRY_VERIFY(swatch->dialog());
        swatch->dialog()->reject();
        QCOMPARE(swatch->color(), RGBColor(10, 20, 30));
        QCOMPARE(formats->options().gif_color, codecs::Color(0x001E140A));

        // Closed and opened again (a new session reads the same settings): every choice comes back.
        Child<QSlider>(formats, "jpegQualitySlider")->setValue(61);
        const codecs::OutputOptions chosen = formats->options();
        // Closing stores the choices. The new window below reads them back from the same context's
        // settings.
        w.close();
        BatchWindow again(*s.context, s.photos, s.stack);
        const codecs::OutputOptions back = again.formatOptions()->options();
        // GIF was the last format chosen, so it comes back as the selected format.
        QCOMPARE(int(back.format), int(codecs::OutputFormat::Gif));
        QCOMPARE(back.jpeg_quality, 61);
        QVERIFY(back.gif_transparent);
        QCOMPARE(back.gif_color, chosen.gif_color);
        QCOMPARE(back.webp_quality, 70);
        QVERIFY(back.webp_lossless);
        QCOMPARE(back.jxl_effort, 3);
        QVERIFY(back.metadata == codecs::MetadataChoice::NoGps);
        QVERIFY(back.color == codecs::ColorChoice::Srgb);
        QVERIFY(back.bmp_black_white == codecs::BmpBlackWhite::Off);
    }
};

QTEST_MAIN(BatchTest)
#include "batch_test.moc"
