// Hostile PNG files through the chunk walk that carries texts, colour chunks and the background colour into a
// turned PNG: an Error or a list of chunks that lie inside the data, never a crash or a read past the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/base/error.h"
#include "core/source_edit/png_chunks.h"

using namespace lumetra;
using namespace lumetra::source_edit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    try {
        for (const PngChunk& c : ReadPngChunks(file))
            if (c.offset + c.size > size || c.size < 12) std::abort();
        const std::vector<uint8_t> joined = InsertPngChunks(file, file.subspan(size / 2));
        if (joined.size() != size + (size - size / 2)) std::abort();
        // The background colour read from the file and written back for the file's own type and palette.
        if (const auto color = PngBackground(file)) {
            const std::vector<uint8_t> chunk = PngBackgroundChunk(file, *color);
            if (!chunk.empty() && (chunk.size() < 13 || chunk.size() > 18)) std::abort();
            if (!chunk.empty()) InsertPngChunksBeforeData(file, chunk);
        }
    } catch (const Error&) {
    }
    return 0;
}
