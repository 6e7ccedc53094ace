#pragma once
// The batch window: output format and its options, output folder, preview, the run with its progress and
// Run/Stop button, the clash question, the completion report, the optional FTP upload.
//
// The run composes a copy of the editor's stack taken when Run is pressed, on a thread of its own (see
// BatchRunner); the window only shows what the run reports and answers its questions.

#include <QDialog>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QPointer>

#include <filesystem>
#include <memory>

#include "core/batch/photo_list.h"
#include "core/layers/layer_list.h"
#include "core/platform/credential_store.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSoundEffect;
class QToolButton;

namespace lumetra::app {

struct AppContext;
class BatchRunner;
class CompletionWindow;
class FormatOptionsPanel;
class SaveCopyWindow;


// Asks the desktop's file manager to show `file` selected in its folder (org.freedesktop.FileManager1 over
// D-Bus); opens the folder itself when no file manager answers or the file is gone. When nothing can open
// the folder either, `owner` says so in a message.
void ShowInFileManager(const std::filesystem::path& file, const std::filesystem::path& folder, QWidget* owner);

class BatchWindow;

// What the editor's Run does: nothing without photos; the message for an empty stack; otherwise the editor
// hides, the batch window opens over the whole program and the editor comes back when it closes. Returns the
// window (deleted when closed), or null.
BatchWindow* OpenBatchWindowFrom(QWidget* editor, AppContext& context, const batch::PhotoList& photos,
                                 const layers::LayerList& stack);

class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(AppContext& context, const batch::PhotoList& photos, const layers::LayerList& stack,
                QWidget* parent = nullptr);
    ~BatchWindow() override;

    // What the editor's Run checks before it opens the window: nothing happens without photos, and an empty
    // stack gets its message (OK only, on `editor`). True when the window may open.
    static bool ReadyToOpen(QWidget* editor, const batch::PhotoList& photos, const layers::LayerList& stack);

    bool running() const { return runner_ != nullptr; }
    // The run in progress (null when idle), for tests that need to act at an exact photo.
    BatchRunner* runner() const { return runner_.get(); }
    // The keyring the FTP password is read from; the desktop's Secret Service unless a test gives another.
    void setCredentialStore(std::unique_ptr<platform::CredentialStore> store);
    // The output path of the last photo the last run reached; empty before the first run.
    const std::filesystem::path& lastOutputPath() const { return last_output_; }
    CompletionWindow* completionWindow() const { return completion_; }
    SaveCopyWindow* saveCopyWindow() const { return save_copy_; }
    FormatOptionsPanel* formatOptions() const { return formats_; }

public slots:
    // What the Run button does: starts a run, or during a run asks it to stop after the photo in hand.
    void runOrStop();

signals:
    // A run is about to start (its thread not yet running).
    void runStarted(lumetra::app::BatchRunner* runner);
    // A run ended and its report (or the file manager) was shown.
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    void startRun();
    void setRunning(bool on);
    void finishRun();
    void browseOutputFolder();
    void openOutputFolder();
    void refreshFirstPreview();
    void ftpToggled(bool on);
    void openFtpAccount();
    void askClash(const QString& target);
    void showPreview(const QImage& image);
    void playCompletionSound();
    platform::CredentialStore& credentials();

    AppContext& context_;
    const batch::PhotoList& photos_;
    const layers::LayerList& stack_;
    std::unique_ptr<platform::CredentialStore> credentials_;

    FormatOptionsPanel* formats_;
    QLineEdit* output_folder_;
    QToolButton* browse_;
    QPushButton* open_folder_;
    QLabel* preview_;
    QCheckBox* show_preview_;
    QCheckBox* open_when_done_;
    QCheckBox* upload_;
    QToolButton* ftp_account_;
    QProgressBar* gauge_;
    QPushButton* run_;
    CompletionWindow* completion_;
    SaveCopyWindow* save_copy_;
    QSoundEffect* sound_ = nullptr;

    std::unique_ptr<BatchRunner> runner_;
    std::filesystem::path last_output_;
    int photo_count_ = 0;
    QElapsedTimer run_clock_;  // since the run started, for the time left
    QFutureWatcher<QImage> first_preview_;
};

}  // namespace lumetra::app
