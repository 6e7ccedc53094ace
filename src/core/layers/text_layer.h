#pragma once
// TTextLayer: a block of text in one font, colour and style, horizontal or vertical, with an optional soft
// shadow and background boxes, placed by its centre, optionally auto-sized, rotated, faded and tiled.

#include <cstdint>
#include <string>
#include <vector>

#include "core/layers/layer.h"
#include "core/layers/tcolor.h"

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
    int32_t true_width = 0;    // written by Draw: width of the widest line (or of all columns)
    int32_t add_textwidth = 0;   // written by Draw: size of the text picture
    int32_t add_textheight = 0;
    double text_ratio_x = 0;   // with autosize: picture width ÷ working image width
    double text_ratio_y = 0;   // with autosize: picture height ÷ picture width
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool is90 = false;         // vertical text: each line a column read downwards
    bool isLeft = false;
    bool isCenter = false;
    bool isRight = false;
    int32_t FontIndex = 0;     // position of the face in the editor's font list
    int32_t FontWidth = 0;     // average character width, output pixels (0: the face's own)
    int32_t FontHeight = 0;    // character cell height, output pixels
    int32_t line_number = 0;   // line pitch, output pixels
    TColor FontColor = 0;
    bool FontLock = false;
    bool isShadow = false;
    TColor ShadowColor = 0;
    int32_t ShadowDic = 0;     // shadow offset right and down, preview pixels
    int32_t ShadowSoft = 0;    // shadow blur passes
    bool BackOpen = false;     // background box behind each line
    TColor BackColor = 0;
};

class TTextLayer : public TLayer {
public:
    TTextLayer(TFastBMP* image, std::vector<std::string> lines, const TMyTEXT_LAYER& settings);

    TFastBMP Draw(RenderContext& ctx) override;
    void Update(TFastBMP& image, double pws, double phs, bool a_m) override;

    // The pixel width of s in font; the third argument of the classic call had no effect and is gone.
    static int GetTextWidth(text::Font& font, const std::string& s);

    std::vector<std::string> text;  // lines, possibly holding placeholders
    std::string Fontname;
    TMyTEXT_LAYER text_layer;
    // The last preview scale that was neither 1 nor 0: preview-pixel lengths are divided by it at output size.
    double scale = 1.0;
};

}  // namespace lumetra::layers
