/*
 * Runs a batch job on its own thread and turns the job's callbacks into Qt signals. The job
 * reaches the runner through Events, for photo reports and name clashes, and through Observer, for
 * upload progress. Both share the stop_ flag with RunBatch. A clash blocks the job thread in
 * waitForAnswer until answerClash supplies a value. The encoder wrapper stores a reduced preview
 * per source path in previews_, and PhotoWritten takes that entry out when it reports the photo.
 * When FTP settings are present, an upload session is started before the job and finished after
 * it.
 */
#include "app/batch/batch_runner.h"

#include <algorithm>

#include "app/common/qt_interop.h"
#include "core/batch/batch_assembly.h"
#include "core/imaging/sampled_shrink.h"

namespace lumetra::app {

namespace fs = std::filesystem;

QImage ReducedPreview(const Bitmap& picture, QSize box) {
    if (picture.empty() || box.isEmpty()) return {};
    const ShrunkSize size = FitWithin(picture.Width, picture.Height, box.width(), box.height());
    return ToQImage(SampledShrink(picture, size.width, size.height));
}

// The run's questions and reports, turned into signals. Called on the runner's thread.
class BatchRunner::Events final : public batch::BatchEvents {
public:
    explicit Events(BatchRunner& runner) : runner_(runner) {}
    batch::ClashAnswer AskClash(const fs::path& target) override { return runner_.waitForAnswer(target); }
    void PhotoStarted(size_t index, size_t progress, size_t count) override {
        emit runner_.photoStarted(int(index), int(progress), int(count));
    }
    void PhotoWritten(size_t index, const fs::path& target) override {
        QImage preview;
        {
            // The job's photo list is indexed by the same index the job reports, and its source
            // path is the key the encoder wrapper used in previews_.
            const fs::path& source = runner_.setup_.job.photos[index].path;
            std::lock_guard lock(runner_.previews_mutex_);
            auto& list = runner_.previews_;
            // The entry is moved out and erased, so each preview is emitted once; if none was
            // stored (GIF output or previews off), the signal carries a null QImage.
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == source; });
            if (it != list.end()) {
                preview = std::move(it->second);
                list.erase(it);
            }
        }
        emit runner_.photoWritten(int(index), QString::fromStdString(target.string()), preview);
    }
    void PhotoFailed(size_t index, const std::string& reason) override {
        emit runner_.photoFailed(int(index), QString::fromStdString(reason));
    }

private:
    BatchRunner& runner_;
};

// The upload's progress as signals; the run's stop flag abandons the upload.
class BatchRunner::Observer final : public batch::UploadObserver {
public:
    explicit Observer(BatchRunner& runner) : runner_(runner) {}
    void UploadStarted(uint64_t size) override { emit runner_.uploadStarted(qint64(size)); }
    void UploadProgress(uint64_t sent, uint64_t size) override {
        emit runner_.uploadProgress(qint64(sent), qint64(size));
    }
    void UploadFinished(uint64_t, bool ok) override { emit runner_.uploadFinished(ok); }
    // Reads the same flag that RunBatch watches, so one requestStop ends both the job and a
    // running upload.
    bool StopRequested() override { return runner_.stop_; }

private:
    BatchRunner& runner_;
};

BatchRunner::BatchRunner(BatchRunSetup setup, QObject* parent) : QThread(parent), setup_(std::move(setup)) {}

BatchRunner::~BatchRunner() {
    // The order matters: stop first, then Cancel wakes a thread parked in waitForAnswer, since
    // otherwise wait() would block forever on it.
    requestStop();
    answerClash(batch::ClashAnswer::Cancel);
    wait();
}

void BatchRunner::requestStop() { stop_ = true; }

void BatchRunner::answerClash(batch::ClashAnswer answer) {
    {
        std::lock_guard lock(mutex_);
        answer_ = answer;
    }
    answered_.notify_all();
}

batch::ClashAnswer BatchRunner::waitForAnswer(const fs::path& target) {
    {
        std::lock_guard lock(mutex_);
        // Clearing first keeps an answer left from an earlier clash from being taken for this one.
        answer_.reset();
    }
    // Emitted without holding mutex_, so a slot that calls answerClash directly does not deadlock.
    emit clashAsked(QString::fromStdString(target.string()));
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and an answer that arrives before the wait begins.
    answered_.wait(lock, [&] { return answer_.has_value(); });
    return *answer_;
}

batch::Encoder BatchRunner::previewingEncoder() {
    batch::Encoder encode = batch::MakeEncoder(setup_.options);
    // Captures the built encoder by value, so the wrapper stays usable for the whole run.
    return [this, encode](const batch::EncodeInput& in) {
        std::vector<uint8_t> bytes = encode(in);
        // GIF output shows no preview: its frames are reduced to a palette of their own.
        if (preview_wanted_ && in.target.extension() != ".gif") {
            QImage preview = ReducedPreview(in.composed);
            std::lock_guard lock(previews_mutex_);
            previews_.emplace_back(in.photo.path, std::move(preview));
        }
        return bytes;
    };
}

void BatchRunner::run() {
    // Declared before observer and upload, so it is destroyed after them: upload holds a reference
    // to *step and a pointer to observer.
    std::unique_ptr<batch::FtpUploadStep> step;
    std::unique_ptr<Observer> observer;
    std::unique_ptr<batch::FtpBatchUpload> upload;
    if (setup_.ftpSettings) {
        if (!setup_.ftpClient) setup_.ftpClient = batch::MakeFtpClient();
        step = std::make_unique<batch::FtpUploadStep>(*setup_.ftpClient);
        try {
            std::string folder;
            const batch::FtpAccount account = batch::LoadStoredFtpAccount(*setup_.ftpSettings, *setup_.ftpKeyring, &folder);
            step->Start(account, folder);
        } catch (const std::exception& e) {
            start_error_ = QString::fromStdString(e.what());
            session_failed_ = true;
            // The job never starts when the FTP session cannot open, so no photo is processed and
            // result_ stays unset.
            return;
        }
        observer = std::make_unique<Observer>(*this);
        upload = std::make_unique<batch::FtpBatchUpload>(*step, observer.get());
    }
    Events events(*this);
    try {
        // upload is null without FTP settings, which RunBatch receives as no upload step.
        result_ = batch::RunBatch(setup_.job, setup_.makeWorker, previewingEncoder(), events, upload.get(), stop_);
    } catch (const std::exception& e) {
        start_error_ = QString::fromStdString(e.what());
    }
    if (step) {
        // The counts are read before Finish ends the session.
        uploaded_ = step->Uploaded();
        upload_failures_ = step->UploadFailures();
        step->Finish();
    }
}

}  // namespace lumetra::app
