#pragma once
// A small HTTP(S) GET over libcurl: the program's agent name, the proxy environment (http_proxy,
// https_proxy, no_proxy, as libcurl reads them), verified certificates, bounded time and size.

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/error.h"

namespace lumetra::platform {

// The server could not be reached, refused the request or broke off the transfer.
class NetworkError : public Error {
public:
    using Error::Error;
};

struct HttpOptions {
    std::string agent;             // empty: ProgramAgentName()
    long connect_timeout_s = 15;
    long timeout_s = 60;
    uint64_t max_body = 1u << 20;  // a larger announced or received body is refused
    bool require_content_length = false;
};

struct HttpResponse {
    long status = 0;
    std::optional<uint64_t> content_length;
    // At most Content-Length bytes: a server that sends more than it announced is cut at its announcement.
    std::string body;
};

// GET `url` (http or https only; redirects followed within those). Throws NetworkError on a transport
// failure, an HTTP error status, a missing Content-Length when one is required, or a body above max_body.
HttpResponse HttpGet(const std::string& url, const HttpOptions& options = {});

// The file name of the running executable, sent as the agent name.
std::string ProgramAgentName();

// libcurl's process-wide initialisation, done once before the first handle is made.
void EnsureCurlInitialised();

}  // namespace lumetra::platform
