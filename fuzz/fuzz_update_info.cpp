// The update file comes from the network: any text is interpreted without crashing, and announced notes
// always come from the text itself.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/platform/update_check.h"
#include "core/base/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra::platform;
    using lumetra::EightBitToUtf8;
    const std::string text = EightBitToUtf8(std::string(reinterpret_cast<const char*>(data), size));
    for (const char sep : {'.', ','}) {
        const auto r = InterpretUpdateText(text, false, sep == '.' ? "7.7" : "7,7", sep);
        if (r.notes.size() > text.size() + 1) std::abort();
        if (r.outcome != UpdateOutcome::kNewVersion && !r.notes.empty()) std::abort();
    }
    (void)ParseVersionNumber(text, '.');
    return 0;
}
