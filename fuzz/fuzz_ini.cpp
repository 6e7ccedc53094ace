// Settings files are edited by hand and by older versions: any bytes parse, and a written value, whatever
// it holds, reads back as that one key's value and adds no other key. A kept path list reads from any text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/base/error.h"
#include "core/platform/ini_file.h"
#include "core/platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra::platform;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ParseIni(text);
    (void)ParseIniInteger(text);
    // The kept photo list: any stored text splits, and what it splits into survives a round trip.
    const auto paths = SplitPathList(text);
    if (SplitPathList(JoinPathList(paths)) != paths) std::abort();
    try {
        const std::string before_reg = FindIniValue(text, "Reg", "First").value_or("<none>");
        const std::string written = SetIniValue(text, "Setup", "ImageMemo", text);
        const auto back = FindIniValue(written, "setup", "IMAGEMEMO");
        if (!back || back->find_first_of("\r\n") != std::string::npos) std::abort();
        if (FindIniValue(written, "Reg", "First").value_or("<none>") != before_reg) std::abort();
        if (auto deleted = DeleteIniKey(written, "Setup", "ImageMemo");
            !deleted || FindIniValue(*deleted, "Setup", "ImageMemo"))
            std::abort();
    } catch (const lumetra::Error&) {
        std::abort();  // fixed, valid names never throw
    }
    return 0;
}
