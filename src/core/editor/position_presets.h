#pragma once
// The nine position buttons of the text and image panels and the limits of their X and Y fields. A preset
// places a box of the measured size against an edge or corner of the composed picture; the editor applies
// it before composing (the layer itself never moves), and the command line can do the same.

#include "core/layers/image_layer.h"
#include "core/layers/text_layer.h"

namespace lumetra::editor {

// The values are the editor's preset numbers.
enum class PositionPreset : int {
    kNone = -1,  // after a drag or a tile choice
    kCenter = 0,
    kTop = 1,
    kTopRight = 2,
    kRight = 3,
    kBottomRight = 4,
    kBottom = 5,
    kBottomLeft = 6,
    kLeft = 7,
    kTopLeft = 8,
};

// A box centre as fractions of the composed width and height (a layer's X and Y).
struct Position {
    double x = 0.5;
    double y = 0.5;
};

// The centre that puts a w × h box at the preset's place on a W × H picture. A coordinate that needs W (or H)
// keeps its previous value while that size is 0; kNone returns `previous`.
Position PresetPosition(PositionPreset preset, int W, int H, int w, int h, Position previous);

// The X and Y fields' limits: text −50 … 150 %, image −10 … 110 % (as fractions). NaN gives the lower limit.
double ClampTextPosition(double v);
double ClampImagePosition(double v);

// Places a layer by a preset on a W × H working image at the given preview scales: its box is measured as
// drawing would measure it, and X and Y become the preset's centre within the field limits. Returns false
// (and changes nothing) for kNone.
bool ApplyPreset(layers::TextLayer& layer, PositionPreset preset, int W, int H, const layers::PreviewScales& scales,
                 const layers::RenderContext& ctx);
bool ApplyPreset(layers::ImageLayer& layer, PositionPreset preset, int W, int H,
                 const layers::PreviewScales& scales);

}  // namespace lumetra::editor
