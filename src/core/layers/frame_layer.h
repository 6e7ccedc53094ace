#pragma once
// FrameLayer: texture, pattern frame and outer lines around or over the photo.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/imaging/geometry.h"
#include "core/layers/layer.h"
#include "core/layers/picture_reader.h"
#include "core/imaging/color.h"

namespace lumetra::layers {

struct TMyFrame_LAYER {
    bool Texture = false;
    bool Frame = false;
    bool Outline = false;
    int32_t Texture_index = 0;
    int32_t Frame_index = 0;
    Color OutlineColor = 0;
    int32_t Texture_line_Type = 0;   // 0 rectangle, 1 ellipse, 2 diamond
    int32_t Texture_line_Size = 0;   // inset of the shape, output pixels
    bool Texture_line = false;
    int32_t Texture_Line_Width = 0;
    Color Texture_line_color = 0;
    int32_t Texture_Opacity = 0;
    std::array<IntPoint, 5> texture_point{};  // diamond corners, first repeated; measured when drawing
    int32_t X = 0;                   // offset of the photo under the pattern frame, output pixels
    int32_t Y = 0;
    Color Frame_Color = 0;
    int32_t Frame_Opacity = 0;       // percent
    bool Frame_High = false;
    bool Frame_Low = false;
    int32_t Outline_width = 0;
    int32_t Outline_Frame_width = 0;
    Color Outline_Color1 = 0;
    Color Outline_Color2 = 0;
    Color Outline_Color3 = 0;
    int32_t frame_index_old = 0;     // pattern whose picture is loaded in frame_map
    int32_t frame_index_new = 0;     // pattern wanted
};

// The n colours of the outer lines, outermost first: a gradient from just after c1 through c2 (at the middle)
// to c3; for n ≤ 3 the three colours themselves.
std::vector<Bgr> OutlineStrip(int n, Color c1, Color c2, Color c3);

// The texture's mask for a W × H image: white in the border, black inside the shape of Texture_line_Type inset
// by Texture_line_Size (scaled to the preview). `diamond` receives the diamond's corners (first repeated)
// when the shape is one.
Bitmap TextureMask(const TMyFrame_LAYER& rec, int W, int H, const PreviewScales& scales,
                     std::array<IntPoint, 5>* diamond);

// The record as drawn with a relative size: the texture's border and line, the band of outer lines and
// (when there is one) the margin around them each become size_percent of the photo's shorter side.
TMyFrame_LAYER RelativeFrameRecord(const TMyFrame_LAYER& rec, double size_percent, int W, int H,
                                   const PreviewScales& scales);

class FrameLayer : public Layer {
public:
    // The pattern frame picture already loaded (colours and opacity) and which pattern it is.
    FrameLayer(const Bitmap& pattern, const Bitmap& pattern_opacity, int32_t pattern_index_loaded,
                int32_t pattern_index);
    FrameLayer(const FrameLayer& other);

    // The texture is read from Texture_Path at every draw (a missing file leaves the texture part out); the
    // pattern is frame_map unless another one is wanted (frame_index_old ≠ frame_index_new), which is then
    // read from Frame_Path.
    DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const override;
    std::unique_ptr<Layer> Clone() const override;
    void KeepMeasurements(const LayerMeasurements& measured) override;

    // Reads Frame_Path into frame_map and frame_mask when another pattern is wanted (frame_index_old differs
    // from frame_index_new). Only a picture with transparency is taken; false when nothing was loaded.
    bool LoadPattern(const PictureReader& reader = FilePictureReader());
    // The same from a picture already read: false (and nothing changed) when it has no alpha.
    bool SetPattern(const codecs::DecodedImage& picture);

    TMyFrame_LAYER Frame_layer;
    std::filesystem::path Texture_Path;
    std::filesystem::path Frame_Path;
    Bitmap frame_map;
    Bitmap frame_mask;
    // Set: every border and line width is this percent of the photo's shorter side (RelativeFrameRecord)
    // instead of the record's pixels.
    std::optional<double> relative_size_percent;
};

}  // namespace lumetra::layers
