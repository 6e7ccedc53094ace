/*
 * Fills the record of a new text layer field by field, then wraps it with the single line 'New
 * Text Layer' and a face name. A separate helper draws the random position indices it takes.
 */
#include "core/editor/new_text_layer.h"

#include <algorithm>

namespace lumetra::editor {

std::unique_ptr<layers::TextLayer> NewTextLayer(const layers::TextLayer* panel, int rx, int ry) {
    layers::TMyTEXT_LAYER r{};
    r.opacity = 255;
    // Clamping, then adding 1, keeps X within 0.01 … 0.60 and Y within 0.01 … 0.70. For example,
    // rx 25 gives X 0.26.
    r.X = (std::clamp(rx, 0, 59) + 1) / 100.0;
    r.Y = (std::clamp(ry, 0, 69) + 1) / 100.0;
    r.isLeft = true;
    r.ShadowColor = 0x000000;
    r.ShadowDic = 2;
    r.ShadowSoft = 2;
    r.BackColor = 0xFFFFFF;
    std::string face = "Arial";
    if (panel) {
        // Only the font index, sizes, line pitch, colour and lock come from the panel. Opacity,
        // alignment, shadow and background keep the values set above.
        const auto& p = panel->text_layer;
        face = panel->Fontname;
        r.FontIndex = p.FontIndex;
        r.FontWidth = p.FontWidth;
        r.FontHeight = p.FontHeight;
        r.line_number = p.line_number;
        r.FontColor = p.FontColor;
        r.FontLock = p.FontLock;
    } else {
        r.FontWidth = 28;
        r.FontHeight = 56;
        r.line_number = 30;
    }
    auto layer = std::make_unique<layers::TextLayer>(std::vector<std::string>{"New Text Layer"}, r);
    // The face is set on the constructed layer, after construction.
    layer->Fontname = face;
    return layer;
}

NewTextSpot RandomNewTextSpot(std::mt19937& random) {
    // These ranges match the clamps in NewTextLayer, so a drawn spot is never moved by them.
    const int rx = std::uniform_int_distribution<int>(0, 59)(random);
    const int ry = std::uniform_int_distribution<int>(0, 69)(random);
    return {rx, ry};
}

}  // namespace lumetra::editor
