#pragma once
// The editor's two small pictures: a photo's picture in the thumbnail strip under the canvas, and an image
// layer's logo in its row of the layer list.

#include "core/imaging/bitmap.h"

namespace lumetra::thumbnails {

inline constexpr int kStripPictureWidth = 66;
inline constexpr int kStripPictureHeight = 50;

// The photo's grid thumbnail (outline included) resampled to 66 × 50 with the bilinear SmoothResize. Empty
// while the grid thumbnail is still empty (its reader has not run), so the strip shows nothing there.
Bitmap MakeStripPicture(const Bitmap& grid_thumbnail);

inline constexpr int kLayerRowLogoSide = 39;
inline constexpr int kLayerRowLogoX = 84;  // from the row's top-left corner
inline constexpr int kLayerRowLogoY = 2;

// The layer row's 39 × 39 logo: the image layer's unscaled logo and mask, each resampled with SmoothResize.
struct LayerRowLogo {
    Bitmap logo;
    Bitmap mask;
};
LayerRowLogo MakeLayerRowLogo(const Bitmap& logo, const Bitmap& mask);

// Blends the logo through its mask at full opacity onto `row` (a picture of the row, its top-left the row's
// top-left corner) at (84, 9), with the straight masked blend the layers use.
void DrawLayerRowLogo(const LayerRowLogo& logo, Bitmap& row);

}  // namespace lumetra::thumbnails
