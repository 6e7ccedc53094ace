#pragma once
// The photo grid's thumbnail (140 × 105 at the grid's usual size): read from the photo's EXIF thumbnail when it has one, otherwise from
// a reduced decode (JPEG's DCT scaling; a GIF gives its first frame), turned upright by the photo's EXIF
// orientation, fitted with the Hermite filter and given a one-pixel white outline. A file that cannot be
// read gives a blank white thumbnail. Safe to call from any thread.

#include <filesystem>

#include "core/imaging/bitmap.h"

namespace lumetra::thumbnails {

inline constexpr int kGridThumbnailWidth = 140;
inline constexpr int kGridThumbnailHeight = 105;

// The thumbnail's size: the grid shows its thumbnails from 60 % to 250 % of 140 × 105, 100 % unless the user
// zooms the grid.
struct ThumbnailSize {
    int width = kGridThumbnailWidth;
    int height = kGridThumbnailHeight;
    bool operator==(const ThumbnailSize&) const = default;
};
inline constexpr int kThumbnailPercentMin = 60;
inline constexpr int kThumbnailPercentMax = 250;
inline constexpr int kThumbnailPercentDefault = 100;
// 140 × 105 scaled by the percent (clamped to the range), rounded half to even, keeping 4 : 3.
ThumbnailSize GridThumbnailSizeAt(int percent);

// Where a w × h picture lands in the thumbnail: a landscape picture (w > h) is fitted to the width (140) and
// centred vertically, any other to the height (105) and centred horizontally; the other side keeps the
// proportions (rounded half to even, at least 1). A picture flatter than 4 : 3 overhangs the rows and is cut
// at top and bottom (y < 0); "div" offsets truncate toward zero.
struct Placement {
    int width = 0, height = 0;
    int x = 0, y = 0;
};
Placement GridThumbnailPlacement(int w, int h, ThumbnailSize size = {});

// Whether a source picture has at least the pixels its place in a thumbnail of this size needs (a smaller
// one would be enlarged, and look soft).
bool SourceCoversThumbnail(const Bitmap& source, ThumbnailSize size);

// The picture a thumbnail is built from, upright: the EXIF thumbnail, else a decode reduced for the size.
// Above the usual size the EXIF thumbnail serves only when it covers the size. Empty when the file cannot
// be read.
Bitmap ReadGridThumbnailSource(const std::filesystem::path& path, ThumbnailSize size = {});

// The thumbnail of a picture: white, the picture fitted in with the Hermite filter, a white outline around
// the edge. An empty picture gives the blank white thumbnail.
Bitmap BuildGridThumbnail(const Bitmap& picture, ThumbnailSize size = {});

// ReadGridThumbnailSource followed by BuildGridThumbnail: what the grid shows for a file.
Bitmap MakeGridThumbnail(const std::filesystem::path& path, ThumbnailSize size = {});

}  // namespace lumetra::thumbnails
