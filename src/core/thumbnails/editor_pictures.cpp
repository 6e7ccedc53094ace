#include "core/thumbnails/editor_pictures.h"

#include "core/imaging/blend.h"

namespace lumetra::thumbnails {

TFastBMP MakeStripPicture(const TFastBMP& grid_thumbnail) {
    if (grid_thumbnail.empty()) return {};
    TFastBMP strip(kStripPictureWidth, kStripPictureHeight);
    grid_thumbnail.SmoothResize(strip);
    return strip;
}

LayerRowLogo MakeLayerRowLogo(const TFastBMP& logo, const TFastBMP& mask) {
    LayerRowLogo row;
    if (logo.empty() || mask.empty()) return row;
    row.logo = TFastBMP(kLayerRowLogoSide, kLayerRowLogoSide);
    row.mask = TFastBMP(kLayerRowLogoSide, kLayerRowLogoSide);
    logo.SmoothResize(row.logo);
    mask.SmoothResize(row.mask);
    return row;
}

void DrawLayerRowLogo(const LayerRowLogo& logo, TFastBMP& row) {
    if (logo.logo.empty() || logo.mask.empty()) return;
    BlendMasked(logo.logo, logo.mask, row, kLayerRowLogoX, kLayerRowLogoY, 255);
}

}  // namespace lumetra::thumbnails
