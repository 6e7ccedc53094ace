#pragma once
// The transparency of a composed photo. The renderer draws on the photo's colours (flattened onto black
// where the editor shows transparency) and keeps no alpha; formats that store alpha get it back here: the
// photo's own alpha where the picture is as the photo was, opaque wherever a layer drew.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/imaging/bitmap.h"
#include "core/render/renderer.h"

namespace lumetra::render {

// Whether the renderer shows this photo's transparency (lays it on black) rather than ignoring it.
bool ShowsTransparency(const std::filesystem::path& photo);

// The opacity of `composed`, made from `source` (loaded with its alpha kept): the photo's alpha where the
// picture is as it was read, opaque where a layer changed it. Empty when the source kept no transparency,
// or when the composition changed the picture's size (a crop or resize: the photo's alpha no longer lines
// up, and the result is written opaque).
std::vector<uint8_t> ComposedAlpha(const Source& source, const Bitmap& composed);

}  // namespace lumetra::render
