/*
 * Resamples the photo's grid thumbnail, and an image layer's logo and mask, to the editor's fixed
 * sizes, and blends the resized logo into a row picture. Empty input gives empty output, and an
 * empty logo draws nothing.
 */
#include "core/thumbnails/editor_pictures.h"

#include "core/imaging/blend.h"

namespace lumetra::thumbnails {

Bitmap MakeStripPicture(const Bitmap& grid_thumbnail) {
    if (grid_thumbnail.empty()) return {};
    Bitmap strip(kStripPictureWidth, kStripPictureHeight);
    grid_thumbnail.SmoothResize(strip);
    return strip;
}

LayerRowLogo MakeLayerRowLogo(const Bitmap& logo, const Bitmap& mask) {
    LayerRowLogo row;
    if (logo.empty() || mask.empty()) return row;
    row.logo = Bitmap(kLayerRowLogoSide, kLayerRowLogoSide);
    row.mask = Bitmap(kLayerRowLogoSide, kLayerRowLogoSide);
    logo.SmoothResize(row.logo);
    mask.SmoothResize(row.mask);
    return row;
}

void DrawLayerRowLogo(const LayerRowLogo& logo, Bitmap& row) {
    if (logo.logo.empty() || logo.mask.empty()) return;
    BlendMasked(logo.logo, logo.mask, row, kLayerRowLogoX, kLayerRowLogoY, 255);
}

}  // namespace lumetra::thumbnails
