#pragma once
// libcurl, opened the first time an upload or a download starts (core/base/lazy_library.h).

// The type-checking wrappers curl.h puts around curl_easy_setopt and curl_easy_getinfo are macros, which a
// call through the table would not survive.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include "core/base/lazy_library.h"

namespace lumetra {

#define LUMETRA_CURL_FUNCTIONS(X) \
    X(curl_easy_cleanup)          \
    X(curl_easy_getinfo)          \
    X(curl_easy_init)             \
    X(curl_easy_perform)          \
    X(curl_easy_reset)            \
    X(curl_easy_setopt)           \
    X(curl_easy_strerror)         \
    X(curl_free)                  \
    X(curl_global_init)           \
    X(curl_slist_append)          \
    X(curl_slist_free_all)        \
    X(curl_url)                   \
    X(curl_url_cleanup)           \
    X(curl_url_get)               \
    X(curl_url_set)
LUMETRA_LAZY_LIBRARY(CurlLibrary, LUMETRA_SONAME_CURL, "the network library (libcurl)", LUMETRA_CURL_FUNCTIONS);

inline const CurlLibrary& Curl() { return CurlLibrary::Get(); }

}  // namespace lumetra
