/*
 * Performs one bounded HTTP(S) GET through libcurl, loaded on demand via Curl(). HttpGet sets up
 * one easy handle per call and hands OnBody a Transfer record that holds the handle, the options
 * and the flags OnBody sets when it stops the stream. After curl_easy_perform returns, HttpGet
 * reads those flags to choose the NetworkError to throw. EnsureCurlInitialised runs
 * curl_global_init once per process, before any handle is made.
 */
#include "core/platform/http_client.h"

#include <memory>
#include <mutex>

#include "core/platform/curl_library.h"
#include "core/platform/data_dir.h"

namespace lumetra::platform {

void EnsureCurlInitialised() {
    static std::once_flag once;
    // call_once makes concurrent first requests wait for a single curl_global_init; its result
    // code is not checked.
    std::call_once(once, [] { Curl().curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string ProgramAgentName() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to "lumetra" when /proc/self/exe cannot be read.
    if (ec || exe.filename().empty()) return "lumetra";
    return exe.filename().string();
}

namespace {

// Lives on HttpGet's stack for the whole of curl_easy_perform, which is the only time OnBody
// touches it.
struct Transfer {
    CURL* curl = nullptr;
    const HttpOptions* options = nullptr;
    std::string body;
    bool complete = false;  // Content-Length bytes arrived; the rest of the stream is not wanted
    bool too_large = false;
    bool no_length = false;
};

// libcurl aborts the transfer with CURLE_WRITE_ERROR when this returns less than size*count, which
// is how every limit below ends the stream.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    curl_off_t announced = -1;
    // Asked on each chunk; libcurl reports -1 while no Content-Length is known.
    Curl().curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced < 0 && t->options->require_content_length) {
        t->no_length = true;
        return 0;
    }
    uint64_t limit = t->options->max_body;
    if (announced >= 0) {
        if (static_cast<uint64_t>(announced) > limit) {
            t->too_large = true;
            return 0;
        }
        limit = static_cast<uint64_t>(announced);
    }
    // The body never grows past limit, so room cannot wrap. Example: announced 100, max_body 1000,
    // 90 bytes held, a 20-byte chunk: room is 10, ten bytes are kept, complete is set and the rest
    // is refused.
    const uint64_t room = limit - t->body.size();
    if (n > room) {
        t->body.append(data, static_cast<size_t>(room));
        if (announced < 0) {
            t->too_large = true;
        } else {
            t->complete = true;
        }
        return 0;  // stops the transfer
    }
    t->body.append(data, n);
    // Reaching the announced size exactly marks the body whole, so a later surplus chunk is not
    // mistaken for a failure.
    if (announced >= 0 && t->body.size() == static_cast<uint64_t>(announced)) t->complete = true;
    return n;
}

}  // namespace

HttpResponse HttpGet(const std::string& url, const HttpOptions& options) {
    EnsureCurlInitialised();
    // The unique_ptr frees the handle on every exit, the throws below included.
    std::unique_ptr<CURL, decltype(&::curl_easy_cleanup)> curl(Curl().curl_easy_init(), Curl().curl_easy_cleanup);
    if (!curl) throw NetworkError("Cannot start a network request.");
    Transfer t;
    t.curl = curl.get();
    t.options = &options;
    const std::string agent = options.agent.empty() ? ProgramAgentName() : options.agent;
    CURL* c = curl.get();
    Curl().curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Limits both the first request and every redirect target to http and https.
    Curl().curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    Curl().curl_easy_setopt(c, CURLOPT_USERAGENT, agent.c_str());
    Curl().curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_s);
    Curl().curl_easy_setopt(c, CURLOPT_TIMEOUT, options.timeout_s);
    // Keeps libcurl's timeouts from using signals, which a threaded program cannot share.
    Curl().curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above makes curl_easy_perform fail, so it ends in the NetworkError below.
    Curl().curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    Curl().curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
    Curl().curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    char error[CURL_ERROR_SIZE] = {};
    Curl().curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

    const CURLcode rc = Curl().curl_easy_perform(c);
    // The flags come before rc because OnBody's stop shows up only as CURLE_WRITE_ERROR, which
    // does not say why.
    if (t.too_large) throw NetworkError("The server sent more data than expected.");
    if (t.no_length) throw NetworkError("The server did not announce the size of its answer.");
    // A write error after complete only means bytes past Content-Length were refused; the body is
    // whole.
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && t.complete))
        throw NetworkError(std::string("Network request failed: ") + (error[0] ? error : Curl().curl_easy_strerror(rc)));

    HttpResponse r;
    Curl().curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t announced = -1;
    Curl().curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (announced >= 0) {
        r.content_length = static_cast<uint64_t>(announced);
    } else if (options.require_content_length) {
        throw NetworkError("The server did not announce the size of its answer.");
    }
    r.body = std::move(t.body);
    return r;
}

}  // namespace lumetra::platform
