#pragma once
// A 6000 × 4000 photo-like JPEG (quality 90, 4:2:0): smooth gradients with fine noise so the entropy
// decoder has real work; optionally with an EXIF block carrying a 160 × 120 thumbnail, as cameras write.

#include <cstdint>
#include <vector>

#include "core/codecs/encode.h"
#include "core/imaging/bitmap.h"

namespace lumetra::bench {

inline std::vector<uint8_t> PhotoJpeg(bool with_exif_thumbnail) {
    const int w = 6000, h = 4000;
    Bitmap photo(w, h);
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = photo.row(y);
        for (int x = 0; x < w; ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const int n = static_cast<int>((noise >> 16) & 15);
            p[2] = static_cast<uint8_t>((x * 255 / w + n) & 255);
            p[1] = static_cast<uint8_t>((y * 255 / h + n) & 255);
            p[0] = static_cast<uint8_t>(((x + y) * 255 / (w + h) + n) & 255);
        }
    }
    codecs::JpegWriteParams params;
    params.quality = 90;
    codecs::Metadata metadata;
    if (with_exif_thumbnail) {
        // A minimal EXIF block (IFD0 with Orientation 1); the writer adds the 160 × 120 thumbnail.
        metadata.exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
        params.metadata = &metadata;
    }
    return codecs::EncodeJpeg(photo, params);
}

}  // namespace lumetra::bench
