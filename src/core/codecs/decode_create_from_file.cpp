/*
 * Reads a file only as a BMP: its content must be detected as BMP, and it is then decoded at full
 * size. Only the bitmap is kept, so any alpha and header info are dropped. Errors get the file
 * path in front.
 */
#include "core/codecs/create_from_file.h"

#include "core/codecs/decode_internal.h"
#include "core/codecs/format_detect.h"
#include "core/codecs/read_file_bytes.h"

namespace lumetra::codecs {

Bitmap CreateFromFile(const std::filesystem::path& path) {
    FileBytes file(path);
    try {
        if (DetectFormat(file.bytes()) != ImageFormat::Bmp) detail::Fail("The file is not a BMP picture.");
        return std::move(detail::DecodeBmp(file.bytes(), DecodeOptions{}).bitmap);
    } catch (const Error& e) {
        throw Error("Cannot read \"" + path.string() + "\": " + e.what());
    }
}

}  // namespace lumetra::codecs
