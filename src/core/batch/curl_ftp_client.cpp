#include "core/batch/curl_ftp_client.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>

#include "core/batch/ftp_listing.h"
#include "core/platform/http_client.h"

namespace lumetra::batch {

namespace {

// A listing larger than this is not a folder anyone browses by hand; refusing it bounds memory.
constexpr size_t kMaxListing = 8u << 20;

// True for any byte below 0x20 or for DEL, since a CR or LF in a host, user, password or path
// would end the FTP command line early. Bytes of 0x80 and above pass, so UTF-8 names are kept.
bool HasControl(std::string_view s) {
    for (const char c : s) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// Encodes every byte outside A-Z, a-z, 0-9, '-', '.', '_' and '~' (and outside '/' when keep_slash
// is set) as '%' plus two upper-case hex digits. A space becomes "%20" and the UTF-8 bytes 0xC3
// 0xA9 become "%C3%A9". Folder paths keep their slashes, while a '/' inside a file name becomes
// "%2F".
std::string PercentEncode(std::string_view s, bool keep_slash) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || (keep_slash && c == '/');
        if (plain) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// libcurl write callback for listings. Returning fewer bytes than offered (0 here) makes libcurl
// abort with a write error, so a listing larger than kMaxListing fails instead of growing.
size_t CollectListing(char* data, size_t size, size_t count, void* user) {
    auto* out = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (out->size() + n > kMaxListing) return 0;
    out->append(data, n);
    return n;
}

// Accepts and drops any body the server sends during an upload, so nothing reaches libcurl's
// default writer, which is standard output.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

// Static libcurl callbacks. As a friend of CurlFtpClient they reach stop_, sent_ and progress_
// through the PutState that FTPPUT passes as the user pointer.
struct CurlFtpCallbacks {
    struct PutState {
        CurlFtpClient* client;
        std::FILE* file;
    };

    // Fills libcurl's buffer from the local file. Returning 0 at end of file ends the upload,
    // while a stop request or a read error returns CURL_READFUNC_ABORT, which makes
    // curl_easy_perform fail.
    static size_t Read(char* buffer, size_t size, size_t count, void* user) {
        auto* s = static_cast<PutState*>(user);
        if (s->client->stop_.load()) return CURL_READFUNC_ABORT;
        const size_t n = std::fread(buffer, 1, size * count, s->file);
        if (n == 0 && std::ferror(s->file)) return CURL_READFUNC_ABORT;
        return n;
    }

    // Only the upload counter is used. A zero report leaves sent_ as it is. A nonzero return
    // aborts the transfer, so StopFtp takes effect even while the read callback is not being
    // called.
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
        auto* s = static_cast<PutState*>(user);
        if (ulnow > 0) s->client->sent_.store(static_cast<uint64_t>(ulnow));
        if (s->client->progress_) s->client->progress_(s->client->sent_.load());
        return s->client->stop_.load() ? 1 : 0;
    }
};

// Pushes the segments of cwd (skipped when folder is absolute) and then of folder onto a stack.
// start runs up to size() inclusive so the segment after the last '/' is read. Example: cwd "/a/b"
// with folder "../c/" pushes a and b, pops b, pushes c and skips the trailing empty part, giving
// "/a/c". At the root ".." pops nothing, so the result stays "/".
std::string JoinRemotePath(const std::string& cwd, const std::string& folder) {
    std::vector<std::string> parts;
    auto walk = [&parts](std::string_view path) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            const std::string_view part = path.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
    };
    if (folder.empty() || folder.front() != '/') walk(cwd);
    walk(folder);
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// The curl global setup runs before any handle exists; the easy handle itself is created lazily by
// Prepare.
CurlFtpClient::CurlFtpClient(FtpTimeouts timeouts) : timeouts_(timeouts) { platform::EnsureCurlInitialised(); }

// FreeFTP cleans up the handle, which closes the control connection.
CurlFtpClient::~CurlFtpClient() { FreeFTP(); }

// dir must start with '/', which is dropped and replaced by "/%2F". Example: dir "/photos" with
// file "a b.jpg" gives the path "/%2Fphotos/a%20b.jpg". For the root with no file the path is
// "/%2F/", and the trailing '/' makes the URL name a folder.
std::string CurlFtpClient::Url(const std::string& dir, const std::string& file) const {
    // "%2F" makes the path absolute on the server instead of relative to the login folder.
    std::string path = "/%2F" + PercentEncode(dir.substr(1), true);
    if (path.back() != '/') path += '/';
    path += PercentEncode(file, false);
    return ServerUrl(path);
}

// Builds the URL with libcurl's URL API, so host and port are checked rather than pasted into a
// string. An IPv6 literal such as "::1" becomes "[::1]", and a host already in brackets is used as
// it is. Any rejected part throws FtpError naming the host and port.
std::string CurlFtpClient::ServerUrl(const std::string& path) const {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    std::string host = account_.host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    char* url = nullptr;
    if (!u || curl_url_set(u.get(), CURLUPART_SCHEME, "ftp", 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_PORT, account_.port.c_str(), 0) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_PATH, path.c_str(), 0) != CURLUE_OK ||
        curl_url_get(u.get(), CURLUPART_URL, &url, 0) != CURLUE_OK) {
        throw FtpError("Invalid FTP server address \"" + account_.host + ":" + account_.port + "\".");
    }
    std::string out(url);
    curl_free(url);
    return out;
}

void CurlFtpClient::Prepare(const std::string& url) {
    // The handle is created on first use and then kept, so later requests reuse the logged-in
    // control connection.
    if (!curl_) {
        curl_ = curl_easy_init();
        if (!curl_) throw FtpError("Cannot start an FTP session.");
    }
    // A reset keeps the open control connection; only the options of the previous request go.
    curl_easy_reset(curl_);
    CURL* c = curl_;
    // Cleared so Describe never reports a message left by an earlier request.
    error_buffer_[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, account_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account_.password.c_str());
    // One CWD to the whole folder path, then the command on the file name.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeouts_.connect_s);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeouts_.response_s);
    // Together with LOW_SPEED_TIME, a transfer running below 1 byte per second for stall_s seconds
    // is broken off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, timeouts_.stall_s);
    // libcurl then uses no signals for its timeouts, which matters while other threads run
    // alongside.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer_);
    // With TLS the whole session must be encrypted or the request fails, and the certificate must
    // verify and match the host name. ca_file adds trusted certificates.
    if (account_.tls) {
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!account_.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, account_.ca_file.c_str());
    }
}

// Prefers the detailed text libcurl wrote into the error buffer and falls back to the generic text
// for the code.
static std::string Describe(CURLcode rc, const char* buffer) {
    return buffer && buffer[0] ? std::string(buffer) : std::string(curl_easy_strerror(rc));
}

// Guards every operation that needs a logged-in session.
void CurlFtpClient::RequireSession() const {
    if (!open_) throw FtpError("No FTP session is open.");
}

// Closes any earlier session, then validates the account before touching the network. An Error is
// reported by returning false, with its text in last_error_, and the account stays stored.
bool CurlFtpClient::InitFTP(const FtpAccount& account) {
    FreeFTP();
    account_ = account;
    last_error_.clear();
    try {
        if (account_.host.empty() || HasControl(account_.host) || HasControl(account_.user) ||
            HasControl(account_.password))
            throw FtpError("Invalid FTP account.");
        // The port must be a plain decimal number from 1 to 65535. "21" passes; "21x" fails on the
        // leftover 'x', and "0" and "" also fail.
        char* end = nullptr;
        const long port = std::strtol(account_.port.c_str(), &end, 10);
        if (account_.port.empty() || *end != 0 || port < 1 || port > 65535)
            throw FtpError("Invalid FTP port \"" + account_.port + "\".");
        // Logging in without a transfer; the server's answer to PWD is the login folder.
        Prepare(ServerUrl("/"));
        // NOBODY on the server root connects and logs in without transferring anything.
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        const CURLcode rc = curl_easy_perform(curl_);
        if (rc != CURLE_OK) throw FtpError(Describe(rc, error_buffer_));
        char* entry = nullptr;
        curl_easy_getinfo(curl_, CURLINFO_FTP_ENTRY_PATH, &entry);
        // Normalises the reported login folder, so "/home/u/" becomes "/home/u"; a missing entry
        // path means the root.
        cwd_ = JoinRemotePath("/", entry ? std::string(entry) : std::string("/"));
        open_ = true;
        listed_ = false;
        return true;
    } catch (const Error& e) {
        last_error_ = e.what();
        FreeFTP();
        account_ = account;
        return false;
    }
}

// NOBODY on the folder's URL makes libcurl CWD into it without a transfer. cwd_ changes only on
// success, so a refused folder leaves the session where it was. The cached listing is dropped, and
// GetFTPDirName returns nullopt until the new folder is listed.
void CurlFtpClient::EnterDir(const std::string& dir) {
    RequireSession();
    if (HasControl(dir)) throw FtpError("Invalid remote folder name.");
    Prepare(Url(dir));
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) {
        last_error_ = Describe(rc, error_buffer_);
        throw FtpError("Cannot open the remote folder \"" + dir + "\": " + last_error_);
    }
    cwd_ = dir;
    listed_ = false;
    folders_.clear();
}

// Resolves against cwd_ first: from "/a", "b/../c" enters "/a/c" and "/x" enters "/x".
void CurlFtpClient::ChangeDir(const std::string& folder) { EnterDir(JoinRemotePath(cwd_, folder)); }

// At the root ".." resolves to "/" again, so this re-enters the root.
void CurlFtpClient::ChangeDirUp() { EnterDir(JoinRemotePath(cwd_, "..")); }

std::string CurlFtpClient::RetrieveCurrentDir() {
    RequireSession();
    return cwd_;
}

// Each attempt calls Prepare, so the MLSD custom command does not carry over into the LIST retry.
// A listing larger than kMaxListing fails both attempts and throws, leaving folders_ and listed_
// as they were.
int CurlFtpClient::GetFTPDirCount() {
    RequireSession();
    std::string listing;
    auto list = [&](bool mlsd) {
        listing.clear();
        Prepare(Url(cwd_));
        if (mlsd) curl_easy_setopt(curl_, CURLOPT_CUSTOMREQUEST, "MLSD");
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &CollectListing);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &listing);
        return curl_easy_perform(curl_);
    };
    CURLcode rc = list(true);
    if (rc == CURLE_OK) {
        folders_ = ParseMlsdFolders(listing);
    } else {
        // Servers without MLSD answer it with an error; LIST is what every server has.
        rc = list(false);
        if (rc != CURLE_OK) {
            last_error_ = Describe(rc, error_buffer_);
            throw FtpError("Cannot list the remote folder \"" + cwd_ + "\": " + last_error_);
        }
        folders_ = ParseListFolders(listing);
    }
    listed_ = true;
    return static_cast<int>(folders_.size());
}

// Reads only the cache from the last successful GetFTPDirCount, with no network request; valid
// indexes run from 0 to count-1.
std::optional<std::string> CurlFtpClient::GetFTPDirName(int index) {
    if (!listed_ || index < 0 || static_cast<size_t>(index) >= folders_.size()) return std::nullopt;
    return folders_[static_cast<size_t>(index)];
}

// sent_ and stop_ are reset first so GetJD and StopFtp refer to this upload. Any Error becomes
// false, with its text in last_error_.
bool CurlFtpClient::FTPPUT(const std::filesystem::path& local_file) {
    sent_.store(0);
    stop_.store(false);
    try {
        RequireSession();
        const std::string name = local_file.filename().string();
        if (name.empty() || HasControl(name)) throw FtpError("Invalid file name for upload.");
        std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(local_file.c_str(), "rb"), &std::fclose);
        std::error_code ec;
        // The size is read once here; it is the length announced to the server and the figure both
        // later checks compare against.
        const auto size = std::filesystem::file_size(local_file, ec);
        if (!file || ec) throw FtpError("Cannot read \"" + local_file.string() + "\".");

        // The file goes up under a temporary name in the same folder and takes its own name only once the
        // server holds all of it: a broken upload never leaves half a picture, or destroys a good copy,
        // under the real name.
        const std::string temp = RemoteTempName();
        // Its destructor runs on every exit from the try block, including exceptions, before the
        // catch clause runs. temp is declared earlier, so it outlives this reference.
        struct Leftover {
            CurlFtpClient& client;
            const std::string& temp;
            bool placed = false;
            // Removed where the server lets us; a server that is gone keeps it under the temporary name.
            ~Leftover() {
                if (!placed) client.RemoveRemoteFile(temp);
            }
        } leftover{*this, temp};

        Prepare(Url(cwd_, temp));
        // state lives on this stack frame, and libcurl uses it only inside the curl_easy_perform
        // below.
        CurlFtpCallbacks::PutState state{this, file.get()};
        curl_easy_setopt(curl_, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
        curl_easy_setopt(curl_, CURLOPT_READFUNCTION, &CurlFtpCallbacks::Read);
        curl_easy_setopt(curl_, CURLOPT_READDATA, &state);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Discard);
        // Clearing NOPROGRESS turns on the transfer-info callback; without it StopFtp and progress
        // reports would never run during the transfer.
        curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, &CurlFtpCallbacks::Progress);
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &state);
        const CURLcode rc = curl_easy_perform(curl_);
        // Checked before rc because a stop aborts the transfer with an error code, and this
        // reports it as a stop instead.
        if (stop_.load()) throw FtpError("The upload was stopped.");
        if (rc != CURLE_OK) throw FtpError(Describe(rc, error_buffer_));
        curl_off_t uploaded = 0;
        // libcurl's own count is compared with the local size, so a read that ended early counts
        // as a failure.
        curl_easy_getinfo(curl_, CURLINFO_SIZE_UPLOAD_T, &uploaded);
        sent_.store(static_cast<uint64_t>(uploaded));
        if (static_cast<uint64_t>(uploaded) != size) throw FtpError("The upload was incomplete.");

        // What the server stored, as it reports it (SIZE); a server that cannot tell is trusted on the
        // transfer's own count.
        const std::optional<uint64_t> stored = RemoteSize(temp);
        if (stored && *stored != size)
            throw FtpError("The upload was incomplete: the server holds " + std::to_string(*stored) + " of " +
                           std::to_string(size) + " bytes.");
        // RNTO replaces any existing file of that name, so a good copy is only ever overwritten by
        // a complete one. placed is set only after the rename succeeds.
        RenameRemoteFile(temp, name);
        leftover.placed = true;
        return true;
    } catch (const Error& e) {
        last_error_ = e.what();
        return false;
    }
}

// Draws ten characters from 36 letters and digits. The static counter is XORed into the seed so
// two names in one process differ even if random_device repeats a value.
std::string CurlFtpClient::RemoteTempName() {
    static std::atomic<unsigned> counter{0};
    std::mt19937 rng(std::random_device{}() ^ counter.fetch_add(1));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".lumetra-upload-";
    for (int i = 0; i < 10; ++i) name += letters[rng() % 36];
    return name + ".tmp";
}

// NOBODY on the file's URL queries the file without downloading it. A content length of -1 means
// the server gave no size.
std::optional<uint64_t> CurlFtpClient::RemoteSize(const std::string& name) {
    Prepare(Url(cwd_, name));
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) {
        last_error_ = Describe(rc, error_buffer_);
        throw FtpError("The uploaded file cannot be found on the server: " + last_error_);
    }
    curl_off_t length = -1;
    curl_easy_getinfo(curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length < 0) return std::nullopt;
    return static_cast<uint64_t>(length);
}

// The QUOTE commands run on the folder URL with NOBODY, so nothing is transferred. The unique_ptr
// owns the list from the first append on, so it is freed on every path, including when the second
// append fails.
void CurlFtpClient::RenameRemoteFile(const std::string& from, const std::string& to) {
    // Absolute paths, as the commands go before any change of folder.
    Prepare(Url(cwd_));
    curl_slist* list = curl_slist_append(nullptr, ("RNFR " + JoinRemotePath(cwd_, from)).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> commands(list, &curl_slist_free_all);
    if (!list || !curl_slist_append(list, ("RNTO " + JoinRemotePath(cwd_, to)).c_str()))
        throw FtpError("Cannot rename the uploaded file.");
    curl_easy_setopt(curl_, CURLOPT_QUOTE, commands.get());
    curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) {
        last_error_ = Describe(rc, error_buffer_);
        throw FtpError("The server refused to give the uploaded file its name \"" + to + "\": " + last_error_);
    }
}

// Never throws an Error: one raised while building the URL becomes false. It leaves last_error_
// untouched, so the upload's own reason survives when this runs from Leftover's destructor.
bool CurlFtpClient::RemoveRemoteFile(const std::string& name) {
    // The command goes before any change of folder, so it names the file by its absolute path.
    try {
        Prepare(Url(cwd_));
        std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> commands(
            curl_slist_append(nullptr, ("DELE " + JoinRemotePath(cwd_, name)).c_str()), &curl_slist_free_all);
        if (!commands) return false;
        curl_easy_setopt(curl_, CURLOPT_QUOTE, commands.get());
        curl_easy_setopt(curl_, CURLOPT_NOBODY, 1L);
        return curl_easy_perform(curl_) == CURLE_OK;
    } catch (const Error&) {
        return false;
    }
}

// Reads the counter written by the progress callback and by FTPPUT; it may be called from any
// thread.
uint64_t CurlFtpClient::GetJD() const { return sent_.load(); }

// Only sets the flag; the read and progress callbacks act on it during the transfer.
void CurlFtpClient::StopFtp() { stop_.store(true); }

// Drops the handle and the cached listing. account_ and cwd_ are left as they are until a later
// InitFTP overwrites them.
void CurlFtpClient::FreeFTP() {
    if (curl_) {
        curl_easy_cleanup(curl_);  // says QUIT on an open control connection
        curl_ = nullptr;
    }
    open_ = false;
    listed_ = false;
    folders_.clear();
}

// Called from the progress callback on FTPPUT's thread; FtpUploadStep sets it before each upload
// and clears it afterwards.
void CurlFtpClient::SetProgressCallback(std::function<void(uint64_t sent)> callback) {
    progress_ = std::move(callback);
}

// Returns a copy, so the caller keeps the text past the next request.
std::string CurlFtpClient::LastError() const { return last_error_; }

}  // namespace lumetra::batch
