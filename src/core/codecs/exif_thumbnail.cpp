#include "core/codecs/exif_thumbnail.h"

#include <exiv2/exiv2.hpp>

#include "core/codecs/decode.h"
#include "core/codecs/metadata_read.h"
#include "core/base/error.h"

namespace lumetra::codecs {

Bitmap ExtractExifThumbnail(const Metadata& metadata) {
    if (metadata.exif.empty()) return {};
    InitExiv2();
    try {
        Exiv2::ExifData ed;
        Exiv2::ExifParser::decode(ed, metadata.exif.data(), static_cast<uint32_t>(metadata.exif.size()));
        Exiv2::ExifThumbC thumb(ed);
        const Exiv2::DataBuf buf = thumb.copy();
        if (buf.size_ <= 0) return {};
        // A thumbnail is small; a huge one is no thumbnail.
        DecodeOptions options;
        options.max_pixels = 16'000'000;
        DecodedImage image = DecodeMemory({buf.pData_, static_cast<size_t>(buf.size_)}, options);
        return std::move(image.bitmap);
    } catch (const std::exception&) {  // a damaged thumbnail is no thumbnail
    }
    return {};
}

}  // namespace lumetra::codecs
