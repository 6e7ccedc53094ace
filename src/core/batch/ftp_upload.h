#pragma once
// The upload step of a batch run: one FTP session per run, opened before the first photo (a run whose
// session cannot be opened does not start), every written file uploaded into the account's folder, failures
// counted, the session closed at the end, and the summary line of the completion window.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/batch/batch_run.h"
#include "core/batch/ftp_client.h"
#include "core/base/error.h"

namespace lumetra::platform {
class Settings;
class CredentialStore;
}  // namespace lumetra::platform

namespace lumetra::batch {

inline constexpr std::string_view kMsgFtpConnectionFailed = "FTP service connection failed.";

// The session could not be opened (or its folder entered): the run must not start. what() is the message
// for the user; detail() the reason, for a log or the command line.
class FtpConnectionFailed : public Error {
public:
    explicit FtpConnectionFailed(std::string detail);
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

// What a batch window shows of one upload. All calls come on the thread that runs Upload.
class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    virtual void UploadStarted(uint64_t /*size*/) {}
    // At most every 100 ms while the upload runs.
    virtual void UploadProgress(uint64_t /*sent*/, uint64_t /*size*/) {}
    virtual void UploadFinished(uint64_t /*size*/, bool /*ok*/) {}
    // Polled while the upload runs; true abandons it (the photo then counts as a failure).
    virtual bool StopRequested() { return false; }
};

// The share of the file sent in whole percent, truncated (0 for an empty file, at most 100), and the line
// that shows it: "Uploading... 42 % completed".
int UploadPercent(uint64_t sent, uint64_t size);
std::string UploadProgressText(uint64_t sent, uint64_t size);

// "FTP: 3 image(s) has been uploaded successfully, 2 image(s) failed."
std::string FtpSummaryLine(int uploaded, int failures);

class FtpUploadStep {
public:
    explicit FtpUploadStep(FtpClient& client);
    ~FtpUploadStep();
    FtpUploadStep(const FtpUploadStep&) = delete;
    FtpUploadStep& operator=(const FtpUploadStep&) = delete;

    // Start of the run: counters to 0, session opened, `remote_dir` entered when not empty. Throws
    // FtpConnectionFailed, after which the run must not touch a photo.
    void Start(const FtpAccount& account, const std::string& remote_dir);
    // After a photo is written: uploads it; any failure, error or stop counts in UploadFailures.
    bool Upload(const std::filesystem::path& file, UploadObserver* observer = nullptr);
    // End of the run: the session is closed. Also done by the destructor.
    void Finish();

    int UploadFailures() const { return failures_; }
    int Uploaded() const { return uploaded_; }
    std::string SummaryLine() const { return FtpSummaryLine(uploaded_, failures_); }

private:
    FtpClient& client_;
    bool open_ = false;
    int failures_ = 0;
    int uploaded_ = 0;
};

// The upload step of a batch run over an FtpUploadStep: the run's stop flag abandons an upload in progress.
// `observer` (may be null) sees the progress; its own StopRequested stops the upload too.
class FtpBatchUpload : public UploadStep {
public:
    explicit FtpBatchUpload(FtpUploadStep& step, UploadObserver* observer = nullptr)
        : step_(step), observer_(observer) {}
    bool Upload(const std::filesystem::path& file, const std::atomic<bool>& stop) override;

private:
    FtpUploadStep& step_;
    UploadObserver* observer_;
};

// The account a run uploads with: host, port, user, folder and FTPS choice from the settings, the password
// from the keyring (or an older settings file's scrambled one).
FtpAccount LoadStoredFtpAccount(const platform::Settings& settings, platform::CredentialStore& store,
                                std::string* remote_dir);

std::unique_ptr<FtpClient> MakeFtpClient();

}  // namespace lumetra::batch
