#pragma once
// FtpClient over libcurl: passive mode, binary transfers, one control connection kept for the session
// (libcurl reconnects by itself when a server dropped it), timeouts on connecting, on answers and on stalled
// transfers, and FTPS with verified certificates when the account asks for it.

#include <atomic>
#include <string>
#include <vector>

#include "core/batch/ftp_client.h"

typedef void CURL;

namespace lumetra::batch {

struct FtpTimeouts {
    long connect_s = 20;   // reaching the server and logging in
    long response_s = 60;  // waiting for any one answer
    long stall_s = 60;     // a transfer moving no byte for this long is broken off
};

class CurlFtpClient final : public FtpClient {
public:
    explicit CurlFtpClient(FtpTimeouts timeouts = {});
    ~CurlFtpClient() override;
    CurlFtpClient(const CurlFtpClient&) = delete;
    CurlFtpClient& operator=(const CurlFtpClient&) = delete;

    bool InitFTP(const FtpAccount& account) override;
    void ChangeDir(const std::string& folder) override;
    void ChangeDirUp() override;
    std::string RetrieveCurrentDir() override;
    int GetFTPDirCount() override;
    std::optional<std::string> GetFTPDirName(int index) override;
    bool FTPPUT(const std::filesystem::path& local_file) override;
    uint64_t GetJD() const override;
    void StopFtp() override;
    void FreeFTP() override;
    void SetProgressCallback(std::function<void(uint64_t sent)> callback) override;
    std::string LastError() const override;

private:
    friend struct CurlFtpCallbacks;
    void Prepare(const std::string& url);
    // The address of a file in an absolute remote folder (or of the folder itself).
    std::string Url(const std::string& dir, const std::string& file = {}) const;
    // The server's address with an already encoded path ("/" is the login folder).
    std::string ServerUrl(const std::string& path) const;
    void RequireSession() const;
    void EnterDir(const std::string& dir);
    // DELE of a file in the current folder; false when the server refuses it.
    bool RemoveRemoteFile(const std::string& name);
    // A name for an upload in progress, unlikely to be taken in any folder: ".lumetra-upload-XXXXXXXXXX.tmp".
    static std::string RemoteTempName();
    // The size the server reports for a file of the current folder (SIZE); nullopt when it cannot tell.
    // Throws FtpError when the file is not there.
    std::optional<uint64_t> RemoteSize(const std::string& name);
    // RNFR/RNTO within the current folder, replacing a file of the new name. Throws FtpError.
    void RenameRemoteFile(const std::string& from, const std::string& to);

    FtpTimeouts timeouts_;
    CURL* curl_ = nullptr;
    FtpAccount account_;
    bool open_ = false;
    std::string cwd_ = "/";
    bool listed_ = false;
    std::vector<std::string> folders_;
    std::atomic<uint64_t> sent_{0};
    std::atomic<bool> stop_{false};
    std::function<void(uint64_t)> progress_;
    std::string last_error_;
    char error_buffer_[256] = {};
};

// `folder` applied to the absolute remote path `cwd`: an absolute folder replaces it, ".." goes up (never
// above the root), "." and empty parts are skipped. The result starts with '/' and has no trailing '/'
// unless it is the root.
std::string JoinRemotePath(const std::string& cwd, const std::string& folder);

}  // namespace lumetra::batch
