#pragma once
// EXIF orientation: cameras and phones store a portrait photo sideways and note in the EXIF Orientation tag
// how the stored pixels must be turned to be seen upright. These helpers read the tag and turn a picture.

#include <cstdint>
#include <span>

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

// The Orientation tag (1 … 8) of IFD0 of a TIFF-structured EXIF block; 1 when the block is empty, damaged,
// holds no such tag or an out-of-range value. Reads only inside the block.
int ExifOrientation(std::span<const uint8_t> exif);

// Whether the upright picture has width and height exchanged (orientations 5 … 8).
constexpr bool OrientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

// Whether the EXIF orientation of a file of this format is still to be applied after decoding. TIFF, HEIF
// and camera RAW decoders apply their own orientation; the formats without EXIF have none.
bool ExifOrientationApplies(ImageFormat format);

// The stored picture turned upright: for an upright pixel (X, Y) the stored pixel is
//   1 (X, Y)   2 (W−1−X, Y)   3 (W−1−X, H−1−Y)   4 (X, H−1−Y)
//   5 (Y, X)   6 (Y, H−1−X)   7 (W−1−Y, H−1−X)   8 (W−1−Y, X)
// where W × H is the stored size. Orientation 1 and values outside 1 … 8 return a copy.
Bitmap OrientBitmap(const Bitmap& stored, int orientation);

// The same for a decoded picture and its alpha plane, in place; info.width and info.height are exchanged
// for orientations 5 … 8 and info.orientation becomes 1 (the pixels are now upright).
void ApplyOrientation(DecodedImage& image, int orientation);

}  // namespace lumetra::codecs
