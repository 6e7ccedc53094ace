#pragma once
// The small preview a camera stores inside the EXIF block, decoded to a Bitmap.

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// The EXIF thumbnail as stored (no orientation applied), or an empty bitmap when the metadata holds
// none or it cannot be decoded. Never throws for a damaged thumbnail.
Bitmap ExtractExifThumbnail(const Metadata& metadata);

}  // namespace lumetra::codecs
