#pragma once
// TFrameLayer: texture, pattern frame and outer lines around or over the photo.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/imaging/geometry.h"
#include "core/layers/layer.h"
#include "core/layers/picture_reader.h"
#include "core/layers/tcolor.h"

namespace lumetra::layers {

struct TMyFrame_LAYER {
    bool Texture = false;
    bool Frame = false;
    bool Outline = false;
    int32_t Texture_index = 0;
    int32_t Frame_index = 0;
    TColor OutlineColor = 0;
    int32_t Texture_line_Type = 0;   // 0 rectangle, 1 ellipse, 2 diamond
    int32_t Texture_line_Size = 0;   // inset of the shape, output pixels
    bool Texture_line = false;
    int32_t Texture_Line_Width = 0;
    TColor Texture_line_color = 0;
    int32_t Texture_Opacity = 0;
    std::array<IntPoint, 5> texture_point{};  // diamond corners, first repeated; computed when drawing
    int32_t X = 0;                   // offset of the photo under the pattern frame, output pixels
    int32_t Y = 0;
    TColor Frame_Color = 0;
    int32_t Frame_Opacity = 0;       // percent
    bool Frame_High = false;
    bool Frame_Low = false;
    int32_t Outline_width = 0;
    int32_t Outline_Frame_width = 0;
    TColor Outline_Color1 = 0;
    TColor Outline_Color2 = 0;
    TColor Outline_Color3 = 0;
    int32_t frame_index_old = 0;     // pattern whose picture is loaded in frame_map
    int32_t frame_index_new = 0;     // pattern wanted
};

// The n colours of the outer lines, outermost first: a gradient from just after c1 through c2 (at the middle)
// to c3; for n ≤ 3 the three colours themselves.
std::vector<TFColor> OutlineStrip(int n, TColor c1, TColor c2, TColor c3);

class TFrameLayer : public TLayer {
public:
    TFrameLayer(TFastBMP* image, const TFastBMP& _texture_bmp, const TFastBMP& _texture_mask,
                const TFastBMP& _frame_map, const TFastBMP& _frame_mask, int32_t _frame_index_old,
                int32_t _frame_index);

    TFastBMP Draw(RenderContext& ctx) override;

    // Reads Texture_Path into texture_bmp (scaled to the preview) and builds texture_mask for a W × H image.
    // A path that is empty or names no file switches the texture part off. Throws lumetra::Error when the
    // file cannot be read, leaving the pictures as they were.
    void load_logoTexture(int W, int H, const PictureReader& reader = FilePictureReader());
    // The texture part from a picture already read.
    void SetTexture(const codecs::DecodedImage& picture);
    // Builds texture_mask for a W × H image: white in the border, black inside the shape; stores the
    // diamond's corners in texture_point.
    void BuildTextureMask(int W, int H);
    // Reads Frame_Path into frame_map and frame_mask when another pattern is wanted (frame_index_old differs
    // from frame_index_new). Only a picture with transparency is taken; false when nothing was loaded.
    bool loadframe(const PictureReader& reader = FilePictureReader());
    // The same from a picture already read: false (and nothing changed) when it has no alpha.
    bool SetPattern(const codecs::DecodedImage& picture);

    TMyFrame_LAYER Frame_layer;
    std::filesystem::path Texture_Path;
    std::filesystem::path Frame_Path;
    TFastBMP texture_bmp;
    TFastBMP texture_mask;
    TFastBMP frame_map;
    TFastBMP frame_mask;
};

}  // namespace lumetra::layers
