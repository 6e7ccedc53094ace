#pragma once
// The facts of one photo that text placeholders stand for, as the photo list shows them.

#include <string>

#include "core/codecs/exif_record.h"

namespace lumetra::layers {

struct PhotoFacts {
    std::string name;       // file name with its extension
    std::string size_text;  // "1600 x 1200"
    std::string date_text;  // EXIF date or file date, "yyyy-mm-dd hh:mm:ss"
    codecs::ExifRecord exif;
};

}  // namespace lumetra::layers
