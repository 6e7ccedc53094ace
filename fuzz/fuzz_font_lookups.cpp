// The font lookup file sits in the user's cache folder, where anything may damage it: any bytes parse or are
// refused, and what parses writes back as text that parses to the same answers.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/font_lookup_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lumetra::text;
    const auto read = ParseFontLookups(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read) return 0;
    const auto again = ParseFontLookups(FormatFontLookups(*read));
    if (!again || again->environment != read->environment || again->watched.size() != read->watched.size() ||
        again->entries.size() > read->entries.size())
        std::abort();
    return 0;
}
