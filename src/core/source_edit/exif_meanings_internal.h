#pragma once
// Every entry of an EXIF block described for the EXIF window (exif_meanings.h).

#include <vector>

#include "core/source_edit/exif_meanings.h"
#include "core/source_edit/exiv2_support_internal.h"

namespace lumetra::source_edit {

// The entries of the photo's own directories (image, photo, GPS, interoperability) in the order the file
// holds them; the maker notes, the thumbnail's directory and the pointers between directories are left out.
std::vector<ExifShownRow> DescribeExif(const Exiv2::ExifData& exif, Exiv2::ByteOrder order, const NumberFormat& f);

}  // namespace lumetra::source_edit
