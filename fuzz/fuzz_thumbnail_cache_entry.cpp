// Hostile files in the shared thumbnail cache (any program of the user can write there): the keys read
// before the pixels are whole texts inside the data, never a crash or a read past the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/base/error.h"
#include "core/thumbnails/freedesktop_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        size_t total = 0;
        for (const auto& [key, value] : lumetra::thumbnails::ThumbnailEntryKeys(std::span<const uint8_t>(data, size)))
            total += key.size() + value.size();
        if (total > size) std::abort();
    } catch (const lumetra::Error&) {
    }
    return 0;
}
