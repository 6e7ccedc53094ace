// Hostile JPEG files through the turn and mirror path: the lossless transform, the re-encode fallback, the
// quality estimate and the EXIF refresh must fail with an Error, never crash or hang.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/base/error.h"
#include "core/source_edit/jpeg_transform.h"
#include "core/source_edit/rotate_source.h"

using namespace lumetra;
using namespace lumetra::source_edit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the operation, the rest is the file.
    const auto t = static_cast<Transform>(data[0] % 4);
    const std::span<const uint8_t> file(data + 1, size - 1);
    try {
        const JpegHeader h = ReadJpegHeader(file);
        // Keep each run short: very large pictures are legal but make the fuzzer slow.
        if (int64_t{h.width} * h.height > 4'000'000) return 0;
        RotateJpegFile(file, t);
    } catch (const Error&) {
    }
    return 0;
}
