#pragma once
// Turning a decoded picture with transparency into what the layers and the renderer draw with: the
// picture flattened onto a colour, its alpha as a grey mask, and the pattern-frame reading that only
// accepts pictures with an alpha channel.

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// Composites the picture over `background` in place: c = (c·a + bg·(255 − a) + 127) div 255 per channel.
// Pictures without alpha are left as they are. The alpha plane is kept.
void FlattenOnto(DecodedImage& image, Bgr background);

// A new 24-bit picture whose three channels all equal the alpha value; white (opaque) when the picture
// has no alpha. Same size as image.bitmap.
Bitmap AlphaMask(const DecodedImage& image);

// A logo as the image layer uses it: colours flattened onto white, and the alpha as a grey mask.
struct LogoPicture {
    Bitmap map;
    Bitmap mask;
};
LogoPicture MakeLogoPicture(DecodedImage image);

// A frame pattern: only a picture with an alpha channel qualifies. On success `map` takes the colours
// as stored (the alpha dropped, not flattened) and `mask` the alpha as grey; otherwise both are left
// untouched and false is returned.
bool ReadPatternPicture(DecodedImage&& image, Bitmap& map, Bitmap& mask);

}  // namespace lumetra::codecs
