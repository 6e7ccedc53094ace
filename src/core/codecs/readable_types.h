#pragma once
// The picture types the decoders read, with the file name extensions each is known by. Every command and
// the photo list take their answer to "is this a picture" from here, so a type that one of them reads is
// never refused by another.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/codecs/image_data.h"

namespace lumetra::codecs {

struct ReadableType {
    std::string_view description;  // as an open dialog's filter names it, without the patterns
    ImageFormat format;            // what the content is detected as
    std::vector<std::string_view> extensions;  // lower case, without the dot
};

// In the order an open dialog lists them.
const std::vector<ReadableType>& ReadableTypes();

// The type a file's extension names (in any letter case); Unknown when it names none that is read.
ImageFormat FormatOfExtension(const std::filesystem::path& path);

// "*.ext;*.ext…" of one type, or of every type.
std::string ExtensionPatterns(const ReadableType& type);
std::string AllExtensionPatterns();

}  // namespace lumetra::codecs
