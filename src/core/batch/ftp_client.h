#pragma once
// The FTP client the program talks to: a session with a current remote folder, its sub-folders, and
// uploads into it. GetJD and StopFtp may be called while FTPPUT runs, from another thread or from the
// progress callback, so a window can show the progress and a stop button can abandon the upload.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/base/error.h"

namespace lumetra::batch {

// A folder change or listing that the server refused or that broke off.
class FtpError : public Error {
public:
    using Error::Error;
};

struct FtpAccount {
    std::string host;
    std::string port = "21";  // as text, the way the settings and the account window hold it
    std::string user;
    std::string password;
    // FTP over explicit TLS (AUTH TLS), with the server's certificate verified. Without it the password
    // crosses the network in clear; plain FTP stays for servers that offer nothing else.
    bool tls = false;
    std::string ca_file;  // extra trusted certificates (PEM); empty: the system's store
};

class FtpClient {
public:
    virtual ~FtpClient() = default;

    // Opens a session and logs in; the current folder becomes the login folder. False when the server
    // cannot be reached or refuses the login (LastError says why).
    virtual bool InitFTP(const FtpAccount& account) = 0;
    // Into `folder`: a name relative to the current folder, or an absolute path. Throws FtpError.
    virtual void ChangeDir(const std::string& folder) = 0;
    // To the parent of the current folder (the root stays the root). Throws FtpError.
    virtual void ChangeDirUp() = 0;
    virtual std::string RetrieveCurrentDir() = 0;
    // Sub-folders of the current folder; the count lists the folder, the names read that listing.
    virtual int GetFTPDirCount() = 0;
    virtual std::optional<std::string> GetFTPDirName(int index) = 0;
    // Uploads a local file into the current folder under its own file name; false on any failure or stop.
    // A failed upload leaves any file of that name on the server as it was.
    virtual bool FTPPUT(const std::filesystem::path& local_file) = 0;
    // Bytes of the running (or last) upload sent so far.
    virtual uint64_t GetJD() const = 0;
    // Abandons the running upload, which then returns false.
    virtual void StopFtp() = 0;
    virtual void FreeFTP() = 0;

    // Called on FTPPUT's thread while it runs, with the bytes sent so far.
    virtual void SetProgressCallback(std::function<void(uint64_t sent)> callback) = 0;
    // The reason of the last failure, for logs and the command line.
    virtual std::string LastError() const = 0;
};

}  // namespace lumetra::batch
