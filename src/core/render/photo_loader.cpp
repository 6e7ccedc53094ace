#include <cctype>

#include "core/codecs/decode.h"
#include "core/render/renderer.h"

namespace lumetra::render {

PhotoLoader CodecPhotoLoader(int64_t max_pixels) {
    return [max_pixels](const std::filesystem::path& path) {
        codecs::DecodeOptions options;
        options.max_pixels = max_pixels;
        // A GIF is read as its first frame (animated output is composed frame by frame by the writer).
        return codecs::Decode(path, options);
    };
}

}  // namespace lumetra::render
