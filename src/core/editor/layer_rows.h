#pragma once
// The editor's layer list: one 61-pixel row per layer, with a visibility eye and a delete mark the pointer
// can hit, and a caption that says what the layer does. The window paints; the numbers live here.

#include <string>

#include "core/layers/layer.h"

namespace lumetra::editor {

inline constexpr int kLayerRowHeight = 61;

enum class RowZone { kNone, kEye, kDelete };

// What lies under the pointer at x (from the row's left) and y_in_row (from the row's top).
RowZone LayerRowZoneAt(int x, int y_in_row);

// What a row caption needs besides the layer: the composed preview picture and its preview scales (the
// crop row converts them to the photo's own pixels), and the photo's full size (the resize row's "from").
struct RowCaptionContext {
    int composed_width = 0;
    int composed_height = 0;
    double preview_scale_x = 1.0;
    double preview_scale_y = 1.0;
    int photo_width = 0;  // full size, upright
    int photo_height = 0;
};

// The caption of a row: one line, or two separated by '\n' (crop and resize). Image rows have none: they
// show their logo.
std::string LayerRowCaption(const layers::TLayer& layer, const RowCaptionContext& context);

}  // namespace lumetra::editor
