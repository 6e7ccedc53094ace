#pragma once
// Bitmap loaded from a BMP file, kept apart from the imaging library so that it needs no codecs.

#include <filesystem>

#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// The pixels of a BMP file, converted to 24-bit top-down. Throws lumetra::Error when the file is not a
// readable BMP.
Bitmap CreateFromFile(const std::filesystem::path& path);

}  // namespace lumetra::codecs
