#pragma once
// The photo grid's 140 × 105 thumbnail: read from the photo's EXIF thumbnail when it has one, otherwise from
// a reduced decode (JPEG's DCT scaling; a GIF gives its first frame), turned upright by the photo's EXIF
// orientation, fitted with the Hermite filter and given a one-pixel white outline. A file that cannot be
// read gives a blank white thumbnail. Safe to call from any thread.

#include <filesystem>

#include "core/imaging/fast_bmp.h"

namespace lumetra::thumbnails {

inline constexpr int kGridThumbnailWidth = 140;
inline constexpr int kGridThumbnailHeight = 105;

// Where a w × h picture lands in the thumbnail: a landscape picture (w > h) is fitted to the width 140 and
// centred vertically, any other to the height 105 and centred horizontally; the other side keeps the
// proportions (rounded half to even, at least 1). A picture flatter than 4 : 3 overhangs the 105 rows and
// is cut at top and bottom (y < 0); "div" offsets truncate toward zero.
struct Placement {
    int width = 0, height = 0;
    int x = 0, y = 0;
};
Placement GridThumbnailPlacement(int w, int h);

// The picture a thumbnail is built from, upright: the EXIF thumbnail, else a decode reduced for 140 × 105.
// Empty when the file cannot be read.
TFastBMP ReadGridThumbnailSource(const std::filesystem::path& path);

// The 140 × 105 thumbnail of a picture: white, the picture fitted in with the Hermite filter, a white
// outline around the edge. An empty picture gives the blank white thumbnail.
TFastBMP BuildGridThumbnail(const TFastBMP& picture);

// ReadGridThumbnailSource followed by BuildGridThumbnail: what the grid shows for a file.
TFastBMP MakeGridThumbnail(const std::filesystem::path& path);

}  // namespace lumetra::thumbnails
