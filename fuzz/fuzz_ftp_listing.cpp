// Folder listings come from the FTP server: any bytes parse without crashing, and no returned name could
// lead out of the folder or into another command.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/batch/ftp_listing.h"

static void Check(const std::vector<std::string>& names) {
    for (const auto& n : names) {
        if (n.empty() || n == "." || n == ".." || n.find('/') != std::string::npos) std::abort();
        for (const char c : n) {
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check(lumetra::batch::ParseMlsdFolders(text));
    Check(lumetra::batch::ParseListFolders(text));
    return 0;
}
