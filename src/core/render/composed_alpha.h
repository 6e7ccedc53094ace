#pragma once
// The transparency of a composed photo. The renderer draws on the photo's colours (flattened onto black
// where the editor shows transparency) and keeps no alpha; formats that store alpha get it back here: the
// photo's own alpha where the picture is as the photo was, opaque wherever a layer drew.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"

namespace lumetra::render {

// Whether the renderer shows this photo's transparency (lays it on black) rather than ignoring it.
bool ShowsTransparency(const std::filesystem::path& photo);

// `source` as the loader read it (with its alpha plane) and the picture composed from it. Empty when the
// photo has no transparency, or when the composition changed the picture's size (a crop or resize: the
// photo's alpha no longer lines up, and the result is written opaque).
std::vector<uint8_t> ComposedAlpha(const std::filesystem::path& photo, codecs::DecodedImage source,
                                   const Bitmap& composed);

}  // namespace lumetra::render
