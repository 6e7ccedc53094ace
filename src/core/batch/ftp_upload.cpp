/*
 * Carries out the FTP step of a batch run over an FtpClient. FtpUploadStep opens the session and
 * enters the folder in Start, uploads and counts one file per Upload call, and closes the session
 * in Finish or its destructor. During each upload a progress callback relays throttled progress to
 * an UploadObserver and turns its stop request into StopFtp. FtpBatchUpload adds the run's stop
 * flag to that request.
 */
#include "core/batch/ftp_upload.h"

#include <chrono>
#include <system_error>

#include "core/batch/curl_ftp_client.h"
#include "core/platform/credential_store.h"
#include "core/platform/settings.h"

namespace lumetra::batch {

// what() is always the fixed user message; the client's reason is kept in detail_.
FtpConnectionFailed::FtpConnectionFailed(std::string detail)
    : Error(std::string(kMsgFtpConnectionFailed)), detail_(std::move(detail)) {}

// Truncates, so 1 of 3 bytes gives 33. An empty file gives 0, and sent beyond size is capped at
// 100.
int UploadPercent(uint64_t sent, uint64_t size) {
    return size == 0 ? 0 : (sent >= size ? 100 : int(sent * 100 / size));
}

std::string UploadProgressText(uint64_t sent, uint64_t size) {
    return "Uploading... " + std::to_string(UploadPercent(sent, size)) + " % completed";
}

std::string FtpSummaryLine(int uploaded, int failures) {
    return "FTP: " + std::to_string(uploaded) + " image(s) has been uploaded successfully, " +
           std::to_string(failures) + " image(s) failed.";
}

FtpUploadStep::FtpUploadStep(FtpClient& client) : client_(client) {}

FtpUploadStep::~FtpUploadStep() { Finish(); }

// open_ is set before the folder change so that Finish in the catch clause frees the session.
void FtpUploadStep::Start(const FtpAccount& account, const std::string& remote_dir) {
    Finish();
    failures_ = 0;
    uploaded_ = 0;
    if (!client_.InitFTP(account)) throw FtpConnectionFailed(client_.LastError());
    open_ = true;
    if (!remote_dir.empty()) {
        // Uploading into the login folder instead of the chosen one would scatter photos where nobody
        // looks for them: a folder that cannot be entered stops the run like a failed login.
        try {
            client_.ChangeDir(remote_dir);
        } catch (const Error& e) {
            Finish();
            throw FtpConnectionFailed(e.what());
        }
    }
}

bool FtpUploadStep::Upload(const std::filesystem::path& file, UploadObserver* observer) {
    bool ok = false;
    uint64_t size = 0;
    try {
        std::error_code ec;
        size = std::filesystem::file_size(file, ec);
        if (ec) size = 0;
        if (observer) observer->UploadStarted(size);
        auto last = std::chrono::steady_clock::now();
        // Captures observer, size and last by reference, which stays valid because the callback is
        // cleared below before they go out of scope. The stop check runs on every call, while
        // progress goes out at most every 100 ms.
        client_.SetProgressCallback([&](uint64_t sent) {
            if (!observer) return;
            if (observer->StopRequested()) client_.StopFtp();
            const auto now = std::chrono::steady_clock::now();
            if (now - last >= std::chrono::milliseconds(100)) {
                last = now;
                observer->UploadProgress(sent, size);
            }
        });
        // The upload is skipped, and counted as a failure, when Start never opened a session or a
        // stop was already requested.
        ok = open_ && !(observer && observer->StopRequested()) && client_.FTPPUT(file);
    } catch (const std::exception&) {
        ok = false;
    }
    client_.SetProgressCallback(nullptr);
    if (ok) {
        ++uploaded_;
    } else {
        ++failures_;
    }
    if (observer) observer->UploadFinished(size, ok);
    return ok;
}

bool FtpBatchUpload::Upload(const std::filesystem::path& file, const std::atomic<bool>& stop) {
    // Passes everything on to the caller's observer and adds the run's stop flag.
    class StopWatch : public UploadObserver {
    public:
        StopWatch(UploadObserver* inner, const std::atomic<bool>& stop) : inner_(inner), stop_(stop) {}
        void UploadStarted(uint64_t size) override {
            if (inner_) inner_->UploadStarted(size);
        }
        void UploadProgress(uint64_t sent, uint64_t size) override {
            if (inner_) inner_->UploadProgress(sent, size);
        }
        void UploadFinished(uint64_t size, bool ok) override {
            if (inner_) inner_->UploadFinished(size, ok);
        }
        // A stop comes either from the run's flag or from the wrapped observer.
        bool StopRequested() override { return stop_.load() || (inner_ && inner_->StopRequested()); }

    private:
        UploadObserver* inner_;
        const std::atomic<bool>& stop_;
    } watch(observer_, stop);
    return step_.Upload(file, &watch);
}

void FtpUploadStep::Finish() {
    // FreeFTP is called only while a session is open.
    if (open_) client_.FreeFTP();
    open_ = false;
}

FtpAccount LoadStoredFtpAccount(const platform::Settings& settings, platform::CredentialStore& store,
                                std::string* remote_dir) {
    const auto fields = platform::ReadFtpAccountFields(settings);
    FtpAccount a;
    a.host = fields.host;
    a.port = fields.port;
    a.user = fields.user;
    a.tls = fields.tls;
    a.password = platform::ReadFtpPassword(settings, store);
    if (remote_dir) *remote_dir = fields.dir;
    return a;
}

std::unique_ptr<FtpClient> MakeFtpClient() { return std::make_unique<CurlFtpClient>(); }

}  // namespace lumetra::batch
