// Fuzzes the EXIF Orientation reader on raw blocks, and turns a small picture by whatever it returns.

#include <cstddef>
#include <cstdint>

#include "core/codecs/orientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int o = lumetra::codecs::ExifOrientation({data, size});
    if (o < 1 || o > 8) __builtin_trap();
    lumetra::codecs::DecodedImage image;
    image.bitmap = lumetra::Bitmap(3, 2);
    image.alpha.assign(6, 128);
    lumetra::codecs::ApplyOrientation(image, o);
    return 0;
}
