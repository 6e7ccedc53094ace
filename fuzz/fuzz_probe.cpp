// Fuzzes the probe entry point: format detection, every header reader and the metadata readers.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/codecs/exif_thumbnail.h"
#include "core/codecs/probe.h"
#include "core/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const lumetra::codecs::ImageInfo info = lumetra::codecs::ProbeMemory({data, size});
        (void)lumetra::codecs::ExtractExifThumbnail(info.metadata);
    } catch (const lumetra::Error&) {
    }
    return 0;
}
