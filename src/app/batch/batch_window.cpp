/*
 * Gathers a run's setup on the window's thread in startRun and hands it to a BatchRunner owned by
 * runner_. The runner's queued signals drive the gauge, the preview and the clash question, and
 * its finished() leads to finishRun, which takes the runner out of runner_, restores the controls
 * and shows a start error, a folder message, the file manager or the completion report. While
 * runner_ is set, the window cannot be closed or rejected and Run turns into Stop. When idle, the
 * first photo's preview is decoded on a pool thread through first_preview_, which the destructor
 * waits for.
 */
#include "app/batch/batch_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSoundEffect>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <thread>

#include "app/batch/batch_runner.h"
#include "app/batch/completion_window.h"
#include "app/batch/format_options.h"
#include "app/batch/ftp_account_window.h"
#include "app/controls/glyph_icon.h"
#include "app/batch/save_copy_window.h"
#include "app/common/app_context.h"
#include "app/common/desktop_open.h"
#include "app/common/message_window.h"
#include "core/batch/batch_assembly.h"
#include "core/batch/run_progress.h"
#include "core/batch/saved_output_options.h"
#include "core/codecs/decode.h"
#include "core/codecs/output_writer.h"
#include "core/platform/data_dir.h"

namespace lumetra::app {

namespace fs = std::filesystem;

void ShowInFileManager(const fs::path& file, const fs::path& folder, QWidget* owner) {
    std::error_code ec;
    // The folder argument is used only when the file path is empty or not a regular file;
    // otherwise the file's own parent folder is the fallback.
    const bool file_there = !file.empty() && fs::is_regular_file(file, ec);
    const QUrl folder_url = QUrl::fromLocalFile(ToQString(file_there ? file.parent_path() : folder));
    if (!file_there) {
        OpenOrTell(owner, folder_url);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(ToQString(file)).toString()} << QString();
    // Asked without waiting; a desktop without that file manager interface gets the folder opened instead.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    // The owner may be destroyed before the reply arrives; the QPointer then reads null, so
    // OpenOrTell is passed null rather than a dangling pointer.
    QPointer<QWidget> guarded(owner);
    auto answered = [watcher, folder_url, guarded] {
        if (watcher->isError()) OpenOrTell(guarded.data(), folder_url);
        // The watcher deletes itself on both paths, whether the reply was already there or came
        // later.
        watcher->deleteLater();
    };
    // Without a session bus the call has failed already, and no finished() follows.
    if (watcher->isFinished())
        answered();
    else
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, answered);
}

BatchWindow* OpenBatchWindowFrom(QWidget* editor, AppContext& context, const batch::PhotoList& photos,
                                 const layers::LayerList& stack) {
    if (!BatchWindow::ReadyToOpen(editor, photos, stack)) return nullptr;
    auto* window = new BatchWindow(context, photos, stack, editor);
    // The returned pointer is deleted when the window closes, so callers must not keep it past
    // that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> owner(editor);
    // The editor is the context and is also guarded, so an editor deleted while the window is open
    // is neither shown nor called.
    QObject::connect(window, &QDialog::finished, editor, [owner] {
        if (owner) owner->show();
    });
    editor->hide();
    window->show();
    return window;
}

BatchWindow::BatchWindow(AppContext& context, const batch::PhotoList& photos, const layers::LayerList& stack,
                         QWidget* parent)
    : QDialog(parent), context_(context), photos_(photos), stack_(stack) {
    setObjectName(QStringLiteral("batchWindow"));
    setWindowTitle(tr("Run"));
    setModal(true);
    // Column 0 holds the preview across rows 0 to 2; column 1 holds the format panel, the folder
    // row and the checks; row 3 holds the gauge and Run across both columns.
    auto* layout = new QGridLayout(this);

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("batchPreview"));
    preview_->setAccessibleName(tr("Preview"));
    // This is the same box the runner reduces written pictures to, so a preview never changes the
    // window's size.
    preview_->setFixedSize(kPreviewSize);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setAutoFillBackground(true);
    // With auto fill on, the black palette paints the part of the box that a picture of another
    // shape leaves empty.
    QPalette black = preview_->palette();
    black.setColor(QPalette::Window, Qt::black);
    preview_->setPalette(black);
    layout->addWidget(preview_, 0, 0, 3, 1, Qt::AlignTop);

    formats_ = new FormatOptionsPanel(this);
    layout->addWidget(formats_, 0, 1);

    auto* folder_box = new QVBoxLayout;
    auto* folder_label = new QLabel(tr("Output folder:"), this);
    auto* folder_row = new QHBoxLayout;
    output_folder_ = new QLineEdit(this);
    output_folder_->setObjectName(QStringLiteral("outputFolderEdit"));
    output_folder_->setAccessibleName(tr("Output folder"));
    folder_label->setBuddy(output_folder_);
    browse_ = new QToolButton(this);
    browse_->setObjectName(QStringLiteral("browseOutputButton"));
    browse_->setIcon(GlyphIcon(glyphs::Folder));
    browse_->setToolTip(tr("Browse"));
    browse_->setAccessibleName(tr("Browse"));
    open_folder_ = new QPushButton(tr("Open output folder"), this);
    open_folder_->setObjectName(QStringLiteral("openOutputFolderButton"));
    folder_row->addWidget(output_folder_, 1);
    folder_row->addWidget(browse_);
    folder_row->addWidget(open_folder_);
    folder_box->addWidget(folder_label);
    folder_box->addLayout(folder_row);
    layout->addLayout(folder_box, 1, 1);

    auto* checks = new QVBoxLayout;
    show_preview_ = new QCheckBox(tr("Show Preview"), this);
    show_preview_->setObjectName(QStringLiteral("showPreviewCheck"));
    show_preview_->setChecked(true);
    open_when_done_ = new QCheckBox(tr("Open output folder when the process is done"), this);
    open_when_done_->setObjectName(QStringLiteral("openWhenDoneCheck"));
    auto* ftp_row = new QHBoxLayout;
    upload_ = new QCheckBox(tr("When finished, upload the watermarked photos by FTP"), this);
    upload_->setObjectName(QStringLiteral("uploadCheck"));
    ftp_account_ = new QToolButton(this);
    ftp_account_->setObjectName(QStringLiteral("ftpAccountButton"));
    ftp_account_->setText(tr("..."));
    ftp_account_->setToolTip(tr("FTP account"));
    ftp_account_->setAccessibleName(tr("FTP account"));
    ftp_row->addWidget(upload_);
    ftp_row->addWidget(ftp_account_);
    ftp_row->addStretch();
    checks->addWidget(show_preview_);
    checks->addWidget(open_when_done_);
    checks->addLayout(ftp_row);
    checks->addStretch(1);
    layout->addLayout(checks, 2, 1);
    // Room the window has beyond its controls goes under the checks, not into the format's options.
    layout->setRowStretch(2, 1);

    auto* bottom = new QHBoxLayout;
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("runProgress"));
    gauge_->setAccessibleName(tr("Progress..."));
    // The gauge starts as a percentage; photoStarted switches its range to the photo count, and
    // uploadStarted sets it back to 0 to 100.
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    run_ = new QPushButton(tr("Run"), this);
    run_->setObjectName(QStringLiteral("runButton"));
    run_->setDefault(true);
    bottom->addWidget(gauge_, 1);
    bottom->addWidget(run_);
    layout->addLayout(bottom, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    completion_ = new CompletionWindow(this);
    save_copy_ = new SaveCopyWindow(this);

    connect(run_, &QPushButton::clicked, this, &BatchWindow::runOrStop);
    connect(browse_, &QToolButton::clicked, this, &BatchWindow::browseOutputFolder);
    connect(open_folder_, &QPushButton::clicked, this, &BatchWindow::openOutputFolder);
    // During a run the choice goes to the runner, which reads it per photo; when idle the first
    // photo's preview is decoded again, or cleared when the box is off.
    connect(show_preview_, &QCheckBox::toggled, this, [this](bool on) {
        if (runner_) runner_->setPreviewWanted(on);
        if (!runner_) refreshFirstPreview();
    });
    connect(upload_, &QCheckBox::toggled, this, &BatchWindow::ftpToggled);
    connect(ftp_account_, &QToolButton::clicked, this, &BatchWindow::openFtpAccount);
    connect(&first_preview_, &QFutureWatcher<QImage>::finished, this, [this] {
        // A decode that finishes after a run has started, or after preview was turned off, is
        // dropped so it never covers a run's picture.
        if (!runner_ && show_preview_->isChecked()) showPreview(first_preview_.result());
    });

    // The folder, format and options of the last session.
    const fs::path folder = context_.settings.OutputDirOrDefault(platform::DocumentsFolder());
    output_folder_->setText(ToQString(folder));
    formats_->setOptions(batch::ReadSavedOutputOptions(context_.settings));
    // As tall as the controls of the chosen format need (a taller group grows the window when chosen).
    resize(880, sizeHint().height());
}

bool BatchWindow::ReadyToOpen(QWidget* editor, const batch::PhotoList& photos, const layers::LayerList& stack) {
    // An empty photo list returns false with no message; only an empty stack is explained to the
    // user.
    if (photos.size() == 0) return false;
    if (stack.empty()) {
        OpenMessage(editor,
                    tr("Nothing has changed yet.\rClick \"Apply\" to use your settings."),
                    MessageButtons::kOkOnly);
        return false;
    }
    return true;
}

BatchWindow::~BatchWindow() {
    // Blocks until a first-preview decode still running on the pool has returned.
    first_preview_.waitForFinished();
}

void BatchWindow::setCredentialStore(std::unique_ptr<platform::CredentialStore> store) {
    credentials_ = std::move(store);
}

platform::CredentialStore& BatchWindow::credentials() {
    // The Secret Service store is made only on first use, so a store given by setCredentialStore
    // before that takes its place.
    if (!credentials_) credentials_ = std::make_unique<platform::SecretServiceStore>();
    return *credentials_;
}

void BatchWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window shown again during a run keeps the run's gauge and preview; when idle, the gauge is
    // reset and the first photo is decoded again.
    if (runner_) return;
    gauge_->setValue(0);
    refreshFirstPreview();
}

void BatchWindow::closeEvent(QCloseEvent* event) {
    // A run is left only through Stop.
    if (runner_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BatchWindow::reject() {
    // Escape leads here in a QDialog, so it is refused during a run just as closing is.
    if (runner_) return;
    QDialog::reject();
}

// Every way the dialog ends passes through done, so the options are saved even without a run; an
// empty folder field leaves the saved folder as it was.
void BatchWindow::done(int result) {
    // The options and folder as the window is left, for the next session.
    batch::SaveOutputOptions(context_.settings, formats_->options());
    if (!output_folder_->text().trimmed().isEmpty()) context_.settings.SetOutputDir(ToPath(output_folder_->text()).string());
    QDialog::done(result);
}

void BatchWindow::showPreview(const QImage& image) {
    if (image.isNull()) {
        preview_->clear();
        return;
    }
    // Pictures arrive at most at the preview's size in device pixels; shown at the preview's size.
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio maps device pixels back to the box. A 778×582 picture gives max(2.0, 2.0) = 2 and
    // is drawn at 389×291; a 200×100 picture gives max(0.51, 0.34), raised to 1.0, and is drawn at
    // its own size, centred.
    pixmap.setDevicePixelRatio(std::max<qreal>(
        1.0, std::max(image.width() / qreal(kPreviewSize.width()), image.height() / qreal(kPreviewSize.height()))));
    preview_->setPixmap(pixmap);
}

void BatchWindow::refreshFirstPreview() {
    preview_->clear();
    if (!show_preview_->isChecked() || photos_.size() == 0) return;
    // While a decode is running, no second one is started; the running one's result is shown when
    // it finishes.
    if (first_preview_.isRunning()) return;
    const fs::path path = photos_.entries().front().path;
    // The ratio is read here on the window's thread; the decode target is in device pixels, e.g.
    // ratio 2 asks for 778×582.
    const qreal ratio = devicePixelRatioF();
    // Decoded reduced, on a worker: a large photo never holds the window up.
    first_preview_.setFuture(QtConcurrent::run([path, ratio]() -> QImage {
        try {
            codecs::DecodeOptions options;
            options.target_width = int(kPreviewSize.width() * ratio);
            options.target_height = int(kPreviewSize.height() * ratio);
            options.upright = true;
            const codecs::DecodedImage decoded = codecs::Decode(path, options);
            return ReducedPreview(decoded.bitmap, kPreviewSize * ratio);
        } catch (const std::exception&) {
            return QImage();
        }
    }));
}

void BatchWindow::browseOutputFolder() {
    auto* dialog = new QFileDialog(this, tr("Choose the output folder"), output_folder_->text());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    // The chosen folder is saved to settings at once, before any run; an empty selection changes
    // nothing.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (folder.isEmpty()) return;
        output_folder_->setText(folder);
        context_.settings.SetOutputDir(ToPath(folder).string());
    });
    dialog->open();
}

void BatchWindow::openOutputFolder() {
    std::error_code ec;
    fs::path folder = ToPath(output_folder_->text());
    // An empty or missing folder falls back to the data folder's OutputPic; with no last output,
    // ShowInFileManager opens that folder directly.
    if (folder.empty() || !fs::is_directory(folder, ec)) folder = context_.dataDir / "OutputPic";
    ShowInFileManager(last_output_, folder, this);
}

void BatchWindow::ftpToggled(bool on) {
    // Turning upload on opens the account window only when no host name is saved yet.
    if (!on || !context_.settings.FtpHostname().empty()) return;
    openFtpAccount();
}

void BatchWindow::openFtpAccount() {
    auto* window = new FtpAccountWindow(context_, credentials(), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QDialog::finished, this, [this] {
        // The box stays checked only when a host name was saved by the time the account window
        // closed.
        if (upload_->isChecked() && context_.settings.FtpHostname().empty()) upload_->setChecked(false);
    });
    window->open();
}

void BatchWindow::runOrStop() {
    // A disabled Run (while stopping) ignores clicks and outside calls to this public slot.
    if (!run_->isEnabled() || photos_.size() == 0) return;
    if (runner_) {
        runner_->requestStop();
        run_->setEnabled(false);  // back to Run when the photo in hand is finished
        run_->setText(tr("Stopping..."));
        return;
    }
    startRun();
}

void BatchWindow::startRun() {
    // The stack is checked again, as stack_ refers to the editor's list rather than a copy.
    if (stack_.empty()) {
        OpenMessage(this, tr("The design does not change the photos yet.\rAdd a layer or change a setting first."), MessageButtons::kOkOnly);
        return;
    }
    BatchRunSetup setup;
    try {
        setup.makeWorker = batch::MakeWorkerFactory(stack_, batch::WorkerOptionsFor(formats_->options()));
    } catch (const std::exception& e) {
        // A factory that throws ends here with its message; no runner is made.
        OpenMessage(this, QString::fromStdString(e.what()), MessageButtons::kOkOnly);
        return;
    }
    // The job holds its own path and facts for each photo.
    for (const auto& e : photos_.entries()) setup.job.photos.push_back({e.path, e.Facts()});
    setup.job.output_folder = ToPath(output_folder_->text()).string();
    setup.options = formats_->options();
    setup.options.exif_text_enabled = context_.settings.ImageMemoCheck();
    setup.options.exif_text = context_.settings.ImageMemo();
    // The saved GIF choice is clamped before the cast, so a stored 7 becomes 2.
    setup.options.gif_ani_option = codecs::GifAnimationOption(std::clamp(context_.settings.GifAnimationOption(), 0, 2));
    const codecs::OutputFormat format = setup.options.format;
    // The lambda captures the format by value because setup, options included, is moved into the
    // runner below.
    setup.job.output_extension = [format](const fs::path& source) { return codecs::OutputExtension(format, source); };
    setup.job.jobs = context_.settings.Workers();
    if (upload_->isChecked()) {
        setup.ftpSettings.emplace(context_.settings);
        // The runner keeps a pointer to the window's keyring; runner_ is declared after
        // credentials_, so the runner is destroyed first.
        setup.ftpKeyring = &credentials();
    }
    // Kept for the report, which counts photos not processed against it.
    photo_count_ = int(setup.job.photos.size());

    // The runner has no Qt parent; runner_ owns it until finishRun takes it out.
    runner_ = std::make_unique<BatchRunner>(std::move(setup));
    runner_->setPreviewWanted(show_preview_->isChecked());
    BatchRunner* r = runner_.get();
    run_clock_.start();
    connect(r, &BatchRunner::photoStarted, this, [this](int index, int progress, int count) {
        gauge_->setRange(0, count);
        gauge_->setValue(progress);
        const auto& entries = photos_.entries();
        const std::string name =
            index >= 0 && size_t(index) < entries.size() ? entries[size_t(index)].path.filename().string() : std::string();
        const QString text = QString::fromStdString(batch::RunProgressText(
            size_t(progress), size_t(count), name, size_t(std::max(progress - 1, 0)), run_clock_.elapsed() / 1000.0));
        gauge_->setFormat(text);
        gauge_->setAccessibleDescription(text);
        gauge_->setTextVisible(true);
    });
    connect(r, &BatchRunner::photoWritten, this, [this](int, const QString&, const QImage& preview) {
        // A null picture, sent when no preview is wanted, leaves the last one shown.
        if (show_preview_->isChecked() && !preview.isNull()) showPreview(preview);
    });
    connect(r, &BatchRunner::clashAsked, this, &BatchWindow::askClash);
    connect(r, &BatchRunner::uploadStarted, this, [this](qint64) {
        gauge_->setRange(0, 100);
        gauge_->setValue(0);
        gauge_->setFormat(QString::fromStdString(batch::UploadProgressText(0, 1)));
        gauge_->setTextVisible(true);
    });
    connect(r, &BatchRunner::uploadProgress, this, [this](qint64 sent, qint64 size) {
        const QString text = QString::fromStdString(batch::UploadProgressText(uint64_t(sent), uint64_t(size)));
        // The percent is computed in qint64 before dividing: 3 000 000 of 12 000 000 bytes gives
        // 25; a size of zero gives 0 rather than a division by zero.
        gauge_->setValue(size > 0 ? int(sent * 100 / size) : 0);
        gauge_->setFormat(text);
    });
    connect(r, &BatchRunner::uploadFinished, this, [this](bool) {
        gauge_->setValue(100);
        gauge_->setTextVisible(false);
    });
    // QThread::finished is emitted on the runner's thread; with the window as context it is
    // queued, so finishRun runs on the window's thread after run() has returned.
    connect(r, &QThread::finished, this, &BatchWindow::finishRun);
    setRunning(true);
    // Emitted before start(), so a receiver can connect to the runner before its first photo.
    emit runStarted(r);
    r->start();
}

void BatchWindow::askClash(const QString& target) {
    save_copy_->setFileName(QFileInfo(target).fileName());
    // The run waits for the answer; the window goes on painting meanwhile.
    disconnect(save_copy_, &SaveCopyWindow::answered, nullptr, nullptr);
    connect(save_copy_, &SaveCopyWindow::answered, this, [this](batch::ClashAnswer answer) {
        // An answer that arrives after the run has ended is dropped.
        if (runner_) runner_->answerClash(answer);
    });
    save_copy_->open();
}

void BatchWindow::setRunning(bool on) {
    formats_->setRunning(on);
    output_folder_->setEnabled(!on);
    browse_->setEnabled(!on);
    open_folder_->setEnabled(!on);
    // The upload session is opened at the start of a run, so the choice holds for the whole run.
    upload_->setEnabled(!on);
    ftp_account_->setEnabled(!on);
    // Run is enabled both ways, which undoes the disabled Stopping state.
    run_->setEnabled(true);
    run_->setText(on ? tr("Stop") : tr("Run"));
    run_->setAccessibleName(run_->text());
}

void BatchWindow::finishRun() {
    // Moving the runner out makes running() false at once, and the runner is deleted when this
    // returns; its thread has already ended.
    std::unique_ptr<BatchRunner> runner = std::move(runner_);
    setRunning(false);
    gauge_->setValue(0);
    gauge_->setTextVisible(false);
    if (!runner->startError().isEmpty()) {
        // A session failure gets a short tip; any other start error is shown as its text.
        if (runner->sessionFailed())
            ShowTips(this, tr("FTP service connection failed."));
        else
            OpenMessage(this, runner->startError(), MessageButtons::kOkOnly);
        emit runFinished();
        return;
    }
    const batch::BatchResult& result = runner->result();
    // A missing or unusable output folder is reported on its own, and the settings below are not
    // saved.
    switch (result.outcome) {
        case batch::BatchOutcome::NoOutputFolder:
            OpenMessage(this, tr(batch::kNoOutputFolderMessage), MessageButtons::kOkOnly);
            emit runFinished();
            return;
        case batch::BatchOutcome::OutputFolderUnusable:
            OpenMessage(this, tr(batch::kOutputFolderUnusableMessage), MessageButtons::kOkOnly);
            emit runFinished();
            return;
        default: break;
    }
    // Kept for Open output folder and for the report's Open button.
    last_output_ = result.last_target;
    context_.settings.SetOutputDir(ToPath(output_folder_->text()).string());
    context_.settings.SetOutputOption("1");
    batch::SaveOutputOptions(context_.settings, formats_->options());
    playCompletionSound();

    // With Open when done checked, the file manager is shown instead of the report.
    if (open_when_done_->isChecked()) {
        ShowInFileManager(last_output_, ToPath(output_folder_->text()), this);
    } else if (result.task_count != 0 || !result.failures.empty()) {
        CompletionReport report;
        report.written = int(result.written.size());
        report.skipped = int(result.skipped.size());
        for (const auto& f : result.failures)
            report.failures.append({ToQString(photos_.entries()[f.index].path.filename()),
                                    QString::fromStdString(f.reason)});
        if (result.outcome != batch::BatchOutcome::Completed)
            report.notProcessed = photo_count_ - int(result.task_count);
        if (runner->uploading())
            report.uploadLine = QString::fromStdString(batch::FtpSummaryLine(runner->uploaded(), runner->uploadFailures()));
        std::error_code ec;
        const fs::path folder = ToPath(output_folder_->text());
        report.folderHasFiles = report.written > 0 ||
                                (fs::is_directory(folder, ec) && fs::directory_iterator(folder, ec) != fs::directory_iterator());
        completion_->setReport(report);
        // completion_ is reused across runs, so the previous run's accepted connection is dropped
        // first.
        disconnect(completion_, &QDialog::accepted, nullptr, nullptr);
        connect(completion_, &QDialog::accepted, this,
                [this] { ShowInFileManager(last_output_, ToPath(output_folder_->text()), this); });
        completion_->open();
    }
    emit runFinished();
}

void BatchWindow::playCompletionSound() {
    if (!context_.settings.Sound()) return;
    const QString file = context_.defaultSoundFile();
    if (file.isEmpty() || !QFileInfo::exists(file)) return;
    // The effect is made once and reused for later runs.
    if (!sound_) sound_ = new QSoundEffect(this);
    // Without an audio device the effect stays silent.
    sound_->setSource(QUrl::fromLocalFile(file));
    sound_->play();
}

}  // namespace lumetra::app
