#pragma once
// The template gallery's 66 × 66 squares: the picture flattened onto white by its alpha, fitted into the
// square with its proportions kept (bilinear SmoothResize) and centred.

#include <filesystem>

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"

namespace lumetra::thumbnails {

inline constexpr int kGallerySquare = 66;

// The fitted size and its offset in the square, for a w × h picture with f = w / h:
// w' = 66·f, h' = 66; if w' > 66 then w' = 66, h' = 66 / f; if h' > 66 then h' = 66, w' = 66·f. The size is
// round(w') × round(h'); the offset is 0 on a side that fills the square, else round(66 − side) div 2.
struct GalleryFit {
    int width = 0, height = 0;
    int x = 0, y = 0;
};
GalleryFit GalleryThumbnailFit(int w, int h);

// The 66 × 66 white square with the picture drawn in it. An empty picture gives the white square.
Bitmap BuildGallerySquare(codecs::DecodedImage picture);

// The square of a picture file (decoded in full, format from the content). Throws lumetra::Error when the
// file cannot be decoded; the gallery stops drawing there.
Bitmap MakeGallerySquare(const std::filesystem::path& path);

}  // namespace lumetra::thumbnails
