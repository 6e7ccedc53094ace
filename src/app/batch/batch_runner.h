#pragma once
// The worker side of the batch window: runs the engine's batch on a thread of its own and reports back by
// queued signals. The run never touches a widget. When a file clash needs an answer it asks the window by
// a signal and waits until answerClash() is called on the window's thread; the window never waits for the
// run.

#include <QImage>
#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/batch/batch_run.h"
#include "core/batch/ftp_upload.h"
#include "core/codecs/output_options.h"
#include "core/platform/credential_store.h"
#include "core/platform/settings.h"

namespace lumetra::app {

// Everything one run needs, gathered on the window's thread before the run starts.
struct BatchRunSetup {
    batch::BatchJob job;
    batch::WorkerFactory makeWorker;
    codecs::OutputOptions options;
    // Set when the written files are to be uploaded: the account is read from these settings and keyring on
    // the runner's thread (a keyring may take its time to answer), the session opened before the first photo,
    // and a session that cannot be opened ends the run before any photo.
    std::optional<platform::Settings> ftpSettings;
    platform::CredentialStore* ftpKeyring = nullptr;
    // Tests hand in their own client; the run makes a libcurl one otherwise.
    std::unique_ptr<batch::FtpClient> ftpClient;
};

// The largest preview the window shows; written pictures reach the window reduced to fit it.
inline constexpr QSize kPreviewSize(389, 291);

// A picture reduced to fit `box` (never enlarged), as an independent QImage.
QImage ReducedPreview(const Bitmap& picture, QSize box = kPreviewSize);

class BatchRunner : public QThread {
    Q_OBJECT
public:
    explicit BatchRunner(BatchRunSetup setup, QObject* parent = nullptr);
    ~BatchRunner() override;

    // Asks the run to end after the photo in hand; an upload in progress is abandoned. Any thread.
    void requestStop();
    // The answer to the last clashAsked(). Called on the window's thread.
    void answerClash(batch::ClashAnswer answer);
    // Whether the written pictures are sent as previews (read per photo, so it may change during a run).
    void setPreviewWanted(bool on) { preview_wanted_ = on; }

    // Valid once finished() was emitted.
    const batch::BatchResult& result() const { return result_; }
    // The run ended before any photo: the upload session did not open (sessionFailed), or the run could not be
    // set up. Empty otherwise.
    const QString& startError() const { return start_error_; }
    bool sessionFailed() const { return session_failed_; }
    int uploaded() const { return uploaded_; }
    int uploadFailures() const { return upload_failures_; }
    bool uploading() const { return setup_.ftpSettings.has_value(); }

signals:
    void photoStarted(int index, int progress, int count);
    void photoWritten(int index, const QString& target, const QImage& preview);
    void photoFailed(int index, const QString& reason);
    void clashAsked(const QString& target);
    void uploadStarted(qint64 size);
    void uploadProgress(qint64 sent, qint64 size);
    void uploadFinished(bool ok);

protected:
    void run() override;

private:
    class Events;
    class Observer;
    friend class Events;
    friend class Observer;

    batch::ClashAnswer waitForAnswer(const std::filesystem::path& target);
    batch::Encoder previewingEncoder();

    BatchRunSetup setup_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> preview_wanted_{true};
    batch::BatchResult result_;
    QString start_error_;
    bool session_failed_ = false;
    int uploaded_ = 0;
    int upload_failures_ = 0;

    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<batch::ClashAnswer> answer_;
    // Reduced pictures made while encoding, by source path, taken when the photo is reported written.
    std::mutex previews_mutex_;
    std::vector<std::pair<std::filesystem::path, QImage>> previews_;
};

}  // namespace lumetra::app
