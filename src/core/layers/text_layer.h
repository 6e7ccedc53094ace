#pragma once
// TextLayer: a block of text in one font, colour and style, horizontal or vertical, with an optional soft
// shadow and background boxes, placed by its centre, optionally auto-sized, rotated, faded and tiled.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/layers/anchored_placement.h"
#include "core/layers/layer.h"
#include "core/imaging/color.h"

namespace lumetra::text {
class Font;
}

namespace lumetra::layers {

struct TMyTEXT_LAYER {
    int32_t opacity = 0;       // 0 invisible … 255 as drawn
    int32_t rotate = 0;        // degrees clockwise, 0 … 360; 0 and 360 mean none
    bool isTile = false;
    int32_t tile_space = 0;    // output pixels
    double X = 0;              // centre as a fraction of the working image's width
    double Y = 0;              // … and height
    bool autosize = false;
    int32_t true_width = 0;    // measured by Draw: width of the widest line (or of all columns)
    int32_t add_textwidth = 0;   // measured by Draw: size of the text picture
    int32_t add_textheight = 0;
    double text_ratio_x = 0;   // with autosize: picture width ÷ working image width
    double text_ratio_y = 0;   // with autosize: picture height ÷ picture width
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool is90 = false;         // vertical text: each line a column read downwards
    bool isLeft = false;       // alignment flags: AlignmentOf
    bool isCenter = false;
    bool isRight = false;
    int32_t FontIndex = 0;     // position of the face in the editor's font list
    int32_t FontWidth = 0;     // average character width, output pixels (0: the face's own)
    int32_t FontHeight = 0;    // character cell height, output pixels
    int32_t line_number = 0;   // line pitch, output pixels
    Color FontColor = 0;
    bool FontLock = false;
    bool isShadow = false;
    Color ShadowColor = 0;
    int32_t ShadowDic = 0;     // shadow offset right and down, preview pixels
    int32_t ShadowSoft = 0;    // shadow blur passes
    bool BackOpen = false;     // background box behind each line
    Color BackColor = 0;
};

// How the lines of horizontal text line up. The record keeps it as three flags (isLeft, isCenter, isRight);
// centre wins over right, and no flag set means left.
enum class TextAlignment { kLeft, kCenter, kRight };
TextAlignment AlignmentOf(const TMyTEXT_LAYER& record);
void SetAlignment(TMyTEXT_LAYER& record, TextAlignment alignment);

class TextLayer : public Layer {
public:
    TextLayer(std::vector<std::string> lines, const TMyTEXT_LAYER& settings);

    DrawResult Draw(Bitmap image, const PreviewScales& scales, const RenderContext& ctx) const override;
    std::unique_ptr<Layer> Clone() const override;
    void RememberPreviewScale(double scale_x) override;
    void KeepMeasurements(const LayerMeasurements& measured) override;

    // The size of the text box on a W × H working image, as Draw would report it in panel_box (the editor's
    // position presets place the text by it before drawing).
    BoxSize MeasureBox(int W, int H, const PreviewScales& scales, const RenderContext& ctx) const;


    std::vector<std::string> text;  // lines, possibly holding placeholders
    std::string Fontname;
    TMyTEXT_LAYER text_layer;
    // The last preview scale that was neither 1 nor 0: preview-pixel lengths are divided by it at output size.
    double scale = 1.0;
    // Set: the text stands at an anchor with a margin and a line height that are shares of the picture's
    // shorter side, and X, Y, the font's sizes, the line pitch and auto-size are not used.
    std::optional<AnchoredPlacement> anchored;
};

}  // namespace lumetra::layers
