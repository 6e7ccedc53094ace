#pragma once
// The small preview a camera stores inside the EXIF block, decoded to a TFastBMP.

#include "core/codecs/image_data.h"
#include "core/imaging/fast_bmp.h"

namespace lumetra::codecs {

// The EXIF thumbnail as stored (no orientation applied), or an empty bitmap when the metadata holds
// none or it cannot be decoded. Never throws for a damaged thumbnail.
TFastBMP ExtractExifThumbnail(const Metadata& metadata);

}  // namespace lumetra::codecs
