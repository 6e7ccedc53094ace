// The shared windows: message lines and results, the progress window's cancel token, the splash timing,
// the settings window's reading and writing, the single-instance hand-over.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTest>
#include <QTimer>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/controls/picture_button.h"
#include "app/common/app_context.h"
#include "app/common/help_window.h"
#include "app/shell/main_window.h"
#include "app/common/message_window.h"
#include "app/common/progress_window.h"
#include "app/program/settings_window.h"
#include "app/startup/single_instance.h"
#include "app/startup/splash_fade.h"
#include "app/program/update_checker.h"
#include "fixtures/dark_palette.h"
#include "fixtures/scratch_folders.h"
#include "fixtures/widgets.h"

using namespace lumetra::app;
using namespace lumetra::app::fixtures;

namespace {

// Reads a whole file for substring checks; a file that is missing or cannot be opened gives an
// empty array, so a "does not contain" check on a file that was never written still passes.
QByteArray ReadText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// QTEST_MAIN runs each private slot as one test case, and a slot ending in _data supplies the rows
// for the slot of the same name. Each case that touches settings builds its own DataFolder, so no
// case sees a file saved by another.
class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    // Only a carriage return splits: a trailing CR gives an empty last line, and a line feed stays
    // inside its line.
    void messageLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two words") << "Hello\rworld" << QStringList{"Hello", "world"};
        QTest::newRow("one line") << "Hello world" << QStringList{"Hello world"};
        QTest::newRow("trailing CR") << "Hello\r" << QStringList{"Hello", ""};
        QTest::newRow("LF is not a break") << "a\nb" << QStringList{"a\nb"};
    }
    // QFETCH binds the current row's columns to locals of the same names; the slot runs once for
    // each row.
    void messageLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(MessageLines(text), lines);
    }

    // One window runs exec three times, so each run's result must replace the last: a close after
    // an earlier Cancel reports kClosed, not kCancel.
    void messageWindowTellsTheThreeWaysOut() {
        MessageWindow window;
        window.setMessage(QStringLiteral("Sure?\rReally"), MessageButtons::kOkCancel);
        auto* ok = window.findChild<QPushButton*>(QStringLiteral("okButton"));
        auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancelButton"));
        // The CR in the message gives two shown lines, the same split as MessageLines.
        QCOMPARE(window.shownLines(), (QStringList{"Sure?", "Really"}));

        // The zero-delay timer fires only inside exec's own event loop, so the click ends that
        // loop and exec returns; a click made before exec would have no loop to end.
        QTimer::singleShot(0, ok, &QPushButton::click);
        window.exec();
        QCOMPARE(window.result(), MessageResult::kOk);

        QTimer::singleShot(0, cancel, &QPushButton::click);
        window.exec();
        QCOMPARE(window.result(), MessageResult::kCancel);

        // The close button after an earlier Cancel: neither.
        QTimer::singleShot(0, &window, &QWidget::close);
        window.exec();
        QCOMPARE(window.result(), MessageResult::kClosed);

        // The button set changes on a window that is not shown, so isVisibleTo is used; isVisible
        // would be false for every child here.
        window.setMessage(QStringLiteral("Done"), MessageButtons::kOkOnly);
        QVERIFY(ok->isVisibleTo(&window));
        QVERIFY(!cancel->isVisibleTo(&window));
        window.setMessage(QStringLiteral("Done"), MessageButtons::kCloseOnly);
        QVERIFY(!ok->isVisibleTo(&window));
        QVERIFY(!cancel->isVisibleTo(&window));
    }

    // The token returned by start is shared with a worker thread; Stop must set it, emit
    // stopRequested once and hide the window.
    void progressStopSetsTheTokenTheWorkerReads() {
        ProgressWindow window;
        auto token = window.start(QStringLiteral("Loading"), 10);
        QVERIFY(!token->requested());
        QSignalSpy stop(&window, &ProgressWindow::stopRequested);
        std::atomic<int> done{0};
        // The worker polls the token every millisecond. The one-million cap only keeps the loop
        // finite, so done < 1000000 afterwards shows that the token ended it.
        auto worker = std::async(std::launch::async, [token, &done] {
            while (!token->requested() && done < 1000000) {
                ++done;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // Stop is clicked on the main thread while the worker runs; worker.get() then waits until
        // the loop has seen the flag.
        Child<QPushButton>(&window, "stopButton")->click();
        worker.get();
        QVERIFY(token->requested());
        QVERIFY(done < 1000000);
        QCOMPARE(stop.count(), 1);
        QVERIFY(!window.isVisible());

        // A new start hands out a fresh token; finishing the work sets nothing.
        auto second = window.start(QString(), 3);
        QVERIFY(!second->requested());
        // setDone(3) reaches the total of 3 given to start, and finishing normally must leave this
        // token clear.
        window.setDone(3);
        window.finish();
        QVERIFY(!second->requested());

        // The window's own close button stops like Stop.
        auto third = window.start(QString(), 3);
        // Closing the window must set the token, just as Stop does.
        window.close();
        QVERIFY(third->requested());
    }

    // SplashFade is stepped by hand with Tick instead of a timer, so the sequence is checked
    // without waiting. The fade-in draws 18 alphas, from 0 to 255 in steps of 15, since 17 × 15 =
    // 255.
    void splashFadesInHoldsAndFadesOut() {
        SplashFade fade;
        fade.Start();
        QList<int> shown;
        SplashFade::Effect e;
        // Only ticks that set draw are recorded, so a tick that draws nothing does not count
        // towards the 18.
        while (fade.fadeRunning()) {
            e = fade.Tick();
            if (e.draw) shown << e.alpha;
        }
        QCOMPARE(shown.size(), 18);  // 0, 15, … 255
        QCOMPARE(shown.first(), 0);
        QCOMPARE(shown.last(), 255);
        QVERIFY(fade.holdRunning());
        // HoldElapsed ends the hold directly, and the next ticks fade out.
        fade.HoldElapsed();
        shown.clear();
        while (fade.fadeRunning()) {
            e = fade.Tick();
            if (e.draw) shown << e.alpha;
        }
        // e keeps the effect of the final tick, and that tick asks for the window to close.
        QVERIFY(e.close);
        // 26 steps of 10 from 255: 255 − 25 × 10 = 5, so the last drawn alpha is 5 and never
        // reaches 0.
        QCOMPARE(shown.size(), 26);  // 255, 245, … 5
        QCOMPARE(shown.first(), 255);
        QCOMPARE(shown.last(), 5);
        // Total time: 18 + 1 ticks in, 2 s, 26 ticks out — under 3.4 s.
        QVERIFY((18 + 1 + 26) * SplashFade::kTickMs + SplashFade::kHoldMs < 3400);
    }

    void splashClicks() {
        SplashFade fade;
        fade.Start();
        // After two ticks the alpha is only part-way, so the jump to 255 below comes from the
        // click.
        fade.Tick();
        fade.Tick();
        // Press during the fade-in: full strength and hold; release during the hold: fade-out.
        SplashFade::Effect e = fade.Click();
        QVERIFY(e.draw);
        QCOMPARE(e.alpha, 255);
        QVERIFY(fade.holdRunning());
        // A second click during the hold starts the fade-out at once, without waiting for
        // HoldElapsed.
        fade.Click();
        QVERIFY(fade.fadeRunning());
        QVERIFY(!fade.fadingIn());
        // During the fade-out a click changes nothing.
        fade.Tick();
        // The alpha is taken after one fade-out tick, so the two clicks that follow can be
        // compared against it.
        const int alpha = fade.alpha();
        fade.Click();
        fade.Click();
        QCOMPARE(fade.alpha(), alpha);
        QVERIFY(fade.fadeRunning());
        QVERIFY(!fade.fadingIn());
    }

    // A fresh data folder has no saved values, so each control shows the default from the
    // settings.
    void settingsWindowShowsDefaultsOfAFreshFolder() {
        DataFolder data;
        SettingsWindow window(data.context);
        window.show();
        QVERIFY(Child<QRadioButton>(&window, "adaptivePaletteRadio")->isChecked());
        // The default worker count comes from Settings::DefaultWorkers rather than a fixed number,
        // so it is compared against that call.
        QCOMPARE(Child<QSpinBox>(&window, "workersSpin")->value(), lumetra::platform::Settings::DefaultWorkers());
        QCOMPARE(Child<QSlider>(&window, "displayTextSizeSlider")->value(), 12);
        QCOMPARE(Child<QLineEdit>(&window, "displayTextSizeEdit")->text(), QStringLiteral("12"));
        QVERIFY(!Child<QCheckBox>(&window, "exifTextCheck")->isChecked());
        // The program's own completion sound: "Play sound" stays on.
        QVERIFY(Child<QCheckBox>(&window, "soundCheck")->isChecked());
        QVERIFY(Child<QLineEdit>(&window, "soundFileEdit")->text().endsWith(QStringLiteral("Complete.wav")));
        // The description box starts empty; the placeholder is only a hint drawn in the empty box,
        // not its text.
        auto* memo = window.findChild<QLineEdit*>(QStringLiteral("exifTextEdit"));
        QCOMPARE(memo->text(), QString());
        QCOMPARE(memo->placeholderText(), QStringLiteral("Enter image description here..."));
        QVERIFY(window.reducePreviews());
        // The sample shows the text box's size, and follows the slider.
        auto* sample = window.findChild<QLabel*>(QStringLiteral("displayTextSizeSample"));
        QCOMPARE(sample->font().pointSize(), 12);
        // Moving the slider must update both the sample's font and the number box.
        Child<QSlider>(&window, "displayTextSizeSlider")->setValue(30);
        QCOMPARE(sample->font().pointSize(), 30);
        QCOMPARE(Child<QLineEdit>(&window, "displayTextSizeEdit")->text(), QStringLiteral("30"));
    }

    // One window runs exec three times: Cancel and the close button must write nothing and leave
    // reducePreviews as it was, while OK saves every edited value.
    void settingsOkWritesCancelDiscards() {
        DataFolder data;
        SettingsWindow window(data.context);
        const QString ini = data.path(QStringLiteral("Setup.ini"));

        // Moves five controls away from their defaults; it is reused so that each run starts from
        // the same edits.
        auto edit = [&window] {
            Child<QSlider>(&window, "displayTextSizeSlider")->setValue(40);
            Child<QRadioButton>(&window, "colorJitterRadio")->setChecked(true);
            Child<QCheckBox>(&window, "exifTextCheck")->setChecked(true);
            Child<QCheckBox>(&window, "soundCheck")->setChecked(false);
            Child<QCheckBox>(&window, "reducePreviewCheck")->setChecked(false);
        };
        QTimer::singleShot(0, &window, [&] {
            edit();
            Child<QPushButton>(&window, "cancelButton")->click();
        });
        window.exec();
        // The file's absence shows that Cancel wrote nothing at all, not merely that it left the
        // values unchanged.
        QVERIFY(!QFile::exists(ini));
        QVERIFY(window.reducePreviews());

        // Shown again: what the file says, not what was left in the controls.
        QTimer::singleShot(0, &window, [&] {
            // Runs after the window opens again: the controls are reloaded from the settings, so
            // the edits left by the cancelled run are gone.
            QCOMPARE(Child<QSlider>(&window, "displayTextSizeSlider")->value(), 12);
            QVERIFY(Child<QCheckBox>(&window, "soundCheck")->isChecked());
            QVERIFY(Child<QCheckBox>(&window, "reducePreviewCheck")->isChecked());
            edit();
            window.close();  // the close button discards as well
        });
        window.exec();
        QVERIFY(!QFile::exists(ini));

        QTimer::singleShot(0, &window, [&] {
            edit();
            Child<QPushButton>(&window, "okButton")->click();
        });
        window.exec();
        // After OK the context's settings hold the edits: the slider's 40, the colorJitterRadio
        // choice as option 2, the memo check on and the sound off.
        QCOMPARE(data.context.settings.DisplayTextSize(), 40);
        QCOMPARE(data.context.settings.GifAnimationOption(), 2);
        QVERIFY(data.context.settings.ImageMemoCheck());
        QVERIFY(!data.context.settings.Sound());
        QCOMPARE(data.context.settings.ImageMemo(), std::string());  // the empty box stays empty
        QVERIFY(!window.reducePreviews());
        // Even with the memo check on, the placeholder hint is never written into the file.
        QVERIFY(!ReadText(ini).contains("Enter image description here"));
    }

    // The JPEG turn choice is written only once the user changes it, so older files keep their bytes.
    void settingsJpegTurnChoiceIsWrittenOnlyWhenChanged() {
        DataFolder data;
        SettingsWindow window(data.context);
        const QString ini = data.path(QStringLiteral("Setup.ini"));
        // Each call queues a click on the named radio and then OK, and runs exec. When the radio
        // asked for is encodeAgainRadio, it must already be the checked one, so that OK changes
        // nothing.
        auto ok = [&](const char* radio) {
            QTimer::singleShot(0, &window, [&window, radio] {
                QVERIFY(Child<QRadioButton>(&window, "encodeAgainRadio")->isChecked() ||
                        QString::fromLatin1(radio) != QStringLiteral("encodeAgainRadio"));
                window.findChild<QRadioButton*>(QString::fromLatin1(radio))->setChecked(true);
                Child<QPushButton>(&window, "okButton")->click();
            });
            window.exec();
        };
        ok("encodeAgainRadio");
        // OK with the default still chosen writes no JpegPartialBlocks key, and the untouched
        // worker count writes no Workers key.
        QVERIFY(!ReadText(ini).contains("JpegPartialBlocks"));
        QVERIFY(!ReadText(ini).contains("Workers"));  // the same holds for the number of photos at once
        // Once the choice differs from the default the key is written: trimEdgesRadio saves 2 and
        // orientationOnlyRadio saves 1.
        ok("trimEdgesRadio");
        QCOMPARE(data.context.settings.JpegPartialBlocks(), 2);
        ok("orientationOnlyRadio");
        QCOMPARE(data.context.settings.JpegPartialBlocks(), 1);
        auto* workers = window.findChild<QSpinBox*>(QStringLiteral("workersSpin"));
        QCOMPARE(workers->value(), lumetra::platform::Settings::DefaultWorkers());
        QTimer::singleShot(0, &window, [&window, workers] {
            // A value one above kMaxWorkers is clamped by the spin box, so OK saves exactly
            // kMaxWorkers.
            workers->setValue(lumetra::platform::Settings::kMaxWorkers + 1);  // the spin box keeps to the limit
            Child<QPushButton>(&window, "okButton")->click();
        });
        window.exec();
        QCOMPARE(data.context.settings.Workers(), lumetra::platform::Settings::kMaxWorkers);
    }

    void settingsDamagedNumbersFallBackToDefaults() {
        // "big" and "x" are not numbers and 999 is above the worker limit, so each falls back to
        // its default; the file uses CRLF line ends.
        DataFolder data("[Setup]\r\nDisplayTextSize=big\r\nGifAniOption=x\r\nWorkers=999\r\n"
                        "ImageMemo=Enter image description here...\r\n");
        // Without this check, the defaults could simply come from a missing file, and the test
        // would prove nothing about damaged values.
        QVERIFY(data.setupWritten);
        SettingsWindow window(data.context);
        window.show();
        QCOMPARE(Child<QSlider>(&window, "displayTextSizeSlider")->value(), 12);
        QVERIFY(Child<QRadioButton>(&window, "adaptivePaletteRadio")->isChecked());
        QCOMPARE(Child<QSpinBox>(&window, "workersSpin")->value(), lumetra::platform::Settings::DefaultWorkers());
        // The placeholder saved by older versions is not a description.
        QCOMPARE(Child<QLineEdit>(&window, "exifTextEdit")->text(), QString());
    }

    // Typing the path of a file that does not exist unchecks Play sound straight away, before any
    // OK.
    void soundFileThatIsGoneSwitchesTheSoundOff() {
        DataFolder data;
        SettingsWindow window(data.context);
        window.show();
        auto* sound = window.findChild<QCheckBox*>(QStringLiteral("soundCheck"));
        QVERIFY(sound->isChecked());
        Child<QLineEdit>(&window, "soundFileEdit")->setText(data.path(QStringLiteral("gone.wav")));
        QVERIFY(!sound->isChecked());
    }

    // GuidePage must return built-in text for every topic; on failure QVERIFY2 prints the topic's
    // page.
    void everyHelpTopicHasItsGuidePageBuiltIn() {
        for (const HelpTopic& topic : kHelpTopics) {
            const QString page = HelpWindow::GuidePage(topic);
            QVERIFY2(page.startsWith(QStringLiteral("# ")), topic.page);  // a page, with its title first
        }
    }

    // The screenshots on the guide's pages come from the program's resources, so they show offline; the
    // pages of the main window, the editor and the batch window each have one.
    void guidePicturesLoadFromTheResources() {
        DataFolder data;
        QStringList pages_with_pictures;
        for (const HelpTopic& topic : kHelpTopics) {
            // Drops the last three characters of topic.page; the result is the bare page name that
            // is later matched against the names below.
            const QString page = QString::fromLatin1(topic.page).chopped(3);
            HelpWindow window(data.context, nullptr, page);
            auto* browser = window.findChild<QTextBrowser*>(QStringLiteral("helpPage"));
            // Walks every fragment of every block; an image fragment carries its source name in
            // its image format.
            for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextCharFormat format = it.fragment().charFormat();
                    if (!format.isImageFormat()) continue;
                    const QString name = format.toImageFormat().name();
                    // loadResource resolves the name the same way the browser does when it shows
                    // the page, and the bytes must decode as an image. A failure names both the
                    // page and the picture.
                    const QVariant picture = browser->loadResource(QTextDocument::ImageResource, QUrl(name));
                    QVERIFY2(!picture.isNull() && !QImage::fromData(picture.toByteArray()).isNull(),
                             qPrintable(page + QStringLiteral(": ") + name));
                    if (!pages_with_pictures.contains(page)) pages_with_pictures << page;
                }
            }
        }
        // Each of these pages must have yielded at least one picture in the loop above.
        for (const char* page : {"photo-list", "layers", "batch"})
            QVERIFY2(pages_with_pictures.contains(QString::fromLatin1(page)), page);
    }

    void updateMessagesOfTheManualCheckOnly() {
        using lumetra::platform::UpdateOutcome;
        // With false, three outcomes give text and kNoDownloadMarker gives none; with true, each
        // of the three listed outcomes gives no message.
        QCOMPARE(UpdateChecker::MessageFor(UpdateOutcome::kNoConnection, false),
                 QStringLiteral("Cannot check for updates. Please check your network connection."));
        // The up-to-date text holds a CR, so MessageLines splits it into two lines.
        QCOMPARE(MessageLines(UpdateChecker::MessageFor(UpdateOutcome::kUpToDate, false)),
                 (QStringList{"You have the latest version.", "No update is available."}));
        QCOMPARE(UpdateChecker::MessageFor(UpdateOutcome::kUnreadable, false),
                 QStringLiteral("The update server is unavailable. Please try again later."));
        QVERIFY(UpdateChecker::MessageFor(UpdateOutcome::kNoDownloadMarker, false).isEmpty());
        for (auto outcome : {UpdateOutcome::kNoConnection, UpdateOutcome::kUpToDate, UpdateOutcome::kUnreadable})
            QVERIFY(UpdateChecker::MessageFor(outcome, true).isEmpty());
    }

    void webAddressesFromSettingsAreOnlyWebPages() {
        // The context keeps only addresses it accepts. A file-scheme site and a mail address with
        // extra query parts are replaced by built-in ones, an https page is kept, and a plain-http
        // download server gives no address.
        DataFolder data("[Setup]\nWebSite=file:///etc/passwd\nSocialPage=https://example.org/page\n"
                        "SupportMail=a@b.c?attach=/etc/passwd\nDownloadServer=http://example.org\n");
        QVERIFY(data.setupWritten);
        AppContext& context = data.context;
        QCOMPARE(context.webSite(), QUrl(QStringLiteral("https://www.fennicphoto.com")));
        // webPage joins the given path onto the built-in site.
        QCOMPARE(context.webPage(QStringLiteral("/layer.html")), QUrl(QStringLiteral("https://www.fennicphoto.com/layer.html")));
        QCOMPARE(context.socialPage(), QUrl(QStringLiteral("https://example.org/page")));
        QCOMPARE(context.supportMail(), QUrl(QStringLiteral("mailto:support@fennicphoto.com")));
        QVERIFY(context.downloadAddress().isEmpty());  // the installer only over https
        // OpenWebAddress refuses a file URL and returns false.
        QVERIFY(!OpenWebAddress(QUrl(QStringLiteral("file:///bin/sh"))));
    }

    // The first instance listens on a socket path inside a temporary folder, and a second instance
    // hands two paths to it.
    void secondStartHandsItsPathsOver() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("s"));
        SingleInstance first(name);
        QVERIFY(first.Listen());
        QSignalSpy received(&first, &SingleInstance::pathsReceived);
        // A file name that is not UTF-8 keeps its bytes; a relative one is made absolute.
        auto second = std::async(std::launch::async, [name] {
            // HandOver runs off the main thread so that the main thread stays free. There,
            // QTRY_COMPARE spins the event loop in which the first instance receives the paths.
            return SingleInstance(name).HandOver({QByteArray("/tmp/caf\xe9.jpg"), QByteArray("b.png")});
        });
        QTRY_COMPARE(received.count(), 1);
        QVERIFY(second.get());
        // The signal's first argument carries the paths as a QByteArrayList.
        const auto paths = received.first().first().value<QByteArrayList>();
        QCOMPARE(paths.size(), 2);
        QCOMPARE(paths[0], QByteArray("/tmp/caf\xe9.jpg"));
        // The relative b.png is joined to the current directory, in encoded file-name bytes.
        QCOMPARE(paths[1], QFile::encodeName(QDir::currentPath()) + "/b.png");

        // Nobody listening: no hand-over.
        QVERIFY(!SingleInstance(dir.filePath(QStringLiteral("none"))).HandOver({}, 200));
        // Damaged data is refused.
        bool ok = true;
        // ok starts as true, so the check shows that Decode itself set it to false.
        SingleInstance::Decode(QByteArray("junk"), &ok);
        QVERIFY(!ok);
    }

    void mainWindowFollowsTheSystemPalette() {
        DataFolder data;
        MainWindow window(data.context);
        window.resize(870, 580);
        auto* add_files = window.findChild<PictureButton*>(QStringLiteral("addFilesButton"));
        auto* next = window.findChild<PictureButton*>(QStringLiteral("nextButton"));
        // Before any photo is added, Next, Clear and EXIF all start disabled.
        QVERIFY(add_files && next);
        QVERIFY(!next->isEnabled());
        QVERIFY(!Child<PictureButton>(&window, "clearButton")->isEnabled());
        QVERIFY(!Child<PictureButton>(&window, "exifButton")->isEnabled());
        const QPalette light = window.palette();
        const QPalette dark = DarkPalette();
        // The two palettes must differ in their Button colour, or the pixel checks below could
        // pass without any redraw.
        QVERIFY(dark.color(QPalette::Button) != light.color(QPalette::Button));
        window.setPalette(dark);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The button pictures are drawn again from the dark palette.
        QCOMPARE(add_files->frame(0).pixelColor(add_files->frame(0).width() / 2, 3), dark.color(QPalette::Button));
        const QImage shot = window.grab().toImage();
        // Screenshots go to a folder set when the program is built; a failed save fails the test.
        QVERIFY(shot.save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/main-window-dark.png")));
        window.setPalette(light);
        QVERIFY(window.grab().toImage().save(QStringLiteral(LUMETRA_SCREENSHOT_DIR "/main-window-light.png")));
        QCOMPARE(add_files->frame(0).pixelColor(add_files->frame(0).width() / 2, 3), light.color(QPalette::Button));

        // Next with an empty list: the tip, OK only.
        QTimer::singleShot(0, [] {
            // The timer is queued before next(), which opens the tip modally. The timer fires in
            // the tip's loop, checks its single line and presses OK, so next() returns.
            auto* tip = qobject_cast<MessageWindow*>(QApplication::activeModalWidget());
            QVERIFY(tip);
            QCOMPARE(tip->shownLines(), QStringList{QStringLiteral("Add photos first.")});
            Child<QPushButton>(tip, "okButton")->click();
        });
        window.next();
        // Adding enables Next, Clear and EXIF; Clear empties the list, and Next stays enabled.
        const QString photo = data.path(QStringLiteral("a.png"));
        QImage picture(4, 3, QImage::Format_RGB888);
        picture.fill(Qt::red);
        QVERIFY(picture.save(photo));
        // The missing file is dropped. QTRY_COMPARE runs the event loop until only the existing
        // photo is listed.
        window.addPaths({photo, data.path(QStringLiteral("missing.jpg"))});
        QTRY_COMPARE(window.photos(), QStringList{photo});
        QTRY_VERIFY(next->isEnabled());
        QVERIFY(next->isEnabled());
        // After Clear, Next stays enabled, while Clear and EXIF switch off again.
        Child<PictureButton>(&window, "clearButton")->click();
        QVERIFY(window.photos().isEmpty());
        QVERIFY(next->isEnabled());
        QVERIFY(!Child<PictureButton>(&window, "clearButton")->isEnabled());
        QVERIFY(!Child<PictureButton>(&window, "exifButton")->isEnabled());
    }

    // A socket file that was bound but never listened on must be removed by Listen, while a name
    // that is still being served is refused.
    void staleSocketIsRemoved() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("stale"));
        // A socket file left by a program that crashed: bound, never listened on, never removed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        // addr was zero-initialised, so the byte after the copied path is already zero.
        std::memcpy(addr.sun_path, path.constData(), path.size());
        // bind creates the socket file on disk, and closing without unlinking leaves it there.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFile::exists(name));
        SingleInstance instance(name);
        QVERIFY(instance.Listen());

        // A live one is not taken over.
        SingleInstance other(name);
        // While the first instance still listens on the name, a second Listen returns false.
        QVERIFY(!other.Listen());
    }
};

// QTEST_MAIN creates the application object and runs every slot; the moc include supplies the
// meta-object code for this Q_OBJECT class, which is defined in a .cpp file.
QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
