// user-dirs.dirs is a user's file: any bytes parse without crashing into an absolute path or nothing.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/platform/data_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto p = lumetra::platform::ParseUserDirsDocuments(text, "/home/user"); p && p->is_relative()) std::abort();
    return 0;
}
