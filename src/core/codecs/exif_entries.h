#pragma once
// Cleaning an EXIF directory before it is written again.

namespace Exiv2 {
class ExifData;
}

namespace lumetra::codecs {

// Drops the entries whose value type no TIFF reader knows (type 0, say, which some cameras write). Exiv2
// keeps such an entry when it reads a file and writes it back first in its directory, with the offsets
// of the values after it reckoned from a size the entry does not have; other readers then give up on the
// whole directory. Every entry of a valid type stays, with its value. Returns how many were dropped.
int DropEntriesOfInvalidType(Exiv2::ExifData& exif);

}  // namespace lumetra::codecs
