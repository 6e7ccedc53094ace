#pragma once
// How the layers read their picture files (logos, textures, pattern frames). Loading goes through this small
// interface so the caller chooses the reader: the engine's image readers for real work, a table of pictures
// in tests.

#include <filesystem>

#include "core/codecs/image_data.h"

namespace lumetra::layers {

class PictureReader {
public:
    virtual ~PictureReader() = default;
    // Whether path names a file a loader should try; a loader does nothing for a path that does not.
    virtual bool Exists(const std::filesystem::path& path) const;
    // The whole picture with its alpha plane (empty when the file has none). Throws lumetra::Error when the
    // file cannot be read.
    virtual codecs::DecodedImage Read(const std::filesystem::path& path) const = 0;
};

// The reader of picture files on disk.
const PictureReader& FilePictureReader();

// The picture's colours laid over `background` through its alpha: c = (c·a + bg·(255 − a) + 127) div 255.
// A picture without alpha is copied as it is.
Bitmap FlattenedOnto(const codecs::DecodedImage& image, Bgr background);

// The alpha plane as a 24-bit grey picture (white opaque); all white when the picture has none.
Bitmap AlphaAsGrey(const codecs::DecodedImage& image);

}  // namespace lumetra::layers
