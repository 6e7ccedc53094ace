#pragma once
// ImageLayer: a logo picture laid onto the photo through its opacity mask.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/layers/anchored_placement.h"
#include "core/layers/layer.h"
#include "core/layers/picture_reader.h"
#include "core/imaging/color.h"

namespace lumetra::layers {

struct TMyImage_LAYER {
    bool Lock = false;          // the editor changes both scales together
    int32_t width_scale = 0;    // percent of the logo's own width
    int32_t height_scale = 0;   // percent of the logo's own height
    int32_t opacity = 0;
    int32_t rotate = 0;
    bool isTile = false;
    int32_t tile_space = 0;
    double X = 0;
    double Y = 0;
    bool autosize = false;
    int32_t true_width = 0;     // kept in the record; drawing does not use it
    int32_t add_ImageWidth = 0;   // measured by Draw
    int32_t add_ImageHeight = 0;
    double Image_ratio_x = 0;
    double Image_ratio_y = 0;
    bool isshadow = false;
    int32_t shadowDis = 0;
    int32_t shadowSoft = 0;
    Color shadowColor = 0;
    bool isColor = false;       // key out the pixels near ColorValue
    int32_t ColorSub = 0;
    Color ColorValue = 0;
};

// The colour key (KeyColorToMask): every pixel of mask_pic becomes a grey opacity by how far its red, green and blue all lie
// from those of srgb: within value → 0 (transparent), then 20, 40, 60, 80, 100 for each further two levels,
// and 255 (opaque) beyond value + 9.
void KeyColorToMask(Bitmap& mask_pic, Color srgb, int value);

class ImageLayer : public Layer {
public:
    // The logo's colours (flattened onto white) and its opacity as grey (white opaque); both are copied.
    ImageLayer(const Bitmap& logo, const Bitmap& logo_opacity);
    ImageLayer(const ImageLayer& other);

    DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const override;
    std::unique_ptr<Layer> Clone() const override;
    void RememberPreviewScale(double scale_x) override;
    void KeepMeasurements(const LayerMeasurements& measured) override;

    // The logo's box on a W × H working image before drawing (the editor's position presets place the logo
    // by it): a share of W with auto-size, else the logo's percentages at the preview scale.
    BoxSize MeasureBox(int W, int H, const PreviewScales& scales) const;
    // With anchored placement: the logo with its longer side the placement's share of the shorter side of a
    // W × H picture (empty without a logo or a placement).
    BoxSize AnchoredLogoSize(int W, int H) const;

    // Reads Path into logo_map (flattened onto white) and logo_mask (its alpha as grey, white when it has
    // none), and their copies. A path that is empty or names no file changes nothing and gives false; a file
    // that cannot be read throws lumetra::Error and also leaves the pictures as they were.
    bool LoadLogo(const PictureReader& reader = FilePictureReader());
    // The same from a picture already read.
    void SetLogo(const codecs::DecodedImage& picture);

    std::filesystem::path Path;
    // The logo as last loaded, and the unscaled logo that drawing reads (the editor's "Invert" replaces only
    // the latter).
    Bitmap logo_map;
    Bitmap logo_mask;
    Bitmap logo_map_bak;
    Bitmap logo_mask_bak;
    TMyImage_LAYER image_layer;
    double scale = 1.0;
    // Set: the logo stands at an anchor with a margin and a longer side that are shares of the picture's
    // shorter side; X, Y, the scales and auto-size are not used.
    std::optional<AnchoredPlacement> anchored;
};

}  // namespace lumetra::layers
