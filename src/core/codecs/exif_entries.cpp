#include "core/codecs/exif_entries.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace lumetra::codecs {

namespace {

// The twelve TIFF 6.0 value types and IFD (13). Exiv2's own kinds of value (text, comment, date) are
// numbered from 0x10000 and written as one of those.
bool IsWritableType(Exiv2::TypeId type) {
    const int t = static_cast<int>(type);
    if (t >= 1 && t <= 13) return true;
    return t >= 0x10000 && type != Exiv2::invalidTypeId && type != Exiv2::lastTypeId;
}

}  // namespace

int DropEntriesOfInvalidType(Exiv2::ExifData& exif) {
    int dropped = 0;
    for (auto it = exif.begin(); it != exif.end();) {
        if (IsWritableType(it->typeId())) {
            ++it;
        } else {
            it = exif.erase(it);
            ++dropped;
        }
    }
    return dropped;
}

}  // namespace lumetra::codecs
