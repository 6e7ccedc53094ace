#pragma once
// The editor's layer list: one 44-pixel row per layer (six fit in the list), with a visibility eye at the
// left, a delete mark at the right end, and between them a caption that says what the layer does. The window
// paints; the numbers live here.

#include <string>

#include "core/layers/layer.h"

namespace lumetra::editor {

inline constexpr int kLayerRowHeight = 44;
inline constexpr int kLayerRowsShown = 6;  // the list's least height, in rows

// The eye's picture (32 × 18) and the 14 × 14 delete mark, from the row's top-left corner.
inline constexpr int kEyeX = 11, kEyeY = 13, kEyeWidth = 32, kEyeHeight = 18;
inline constexpr int kDeleteMarkSide = 14, kDeleteMarkY = 15;
inline int DeleteMarkX(int row_width) { return row_width - 26; }
// Where the caption must end: before the delete mark, with a gap.
inline int CaptionRight(int row_width) { return DeleteMarkX(row_width) - 8; }

enum class RowZone { kNone, kEye, kDelete };

// What lies under the pointer at x (from the row's left) and y_in_row (from the row's top) of a row this wide.
// Each zone reaches a few pixels beyond its picture, so a hurried click still lands.
RowZone LayerRowZoneAt(int x, int y_in_row, int row_width);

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
std::string LayerRowCaption(const layers::Layer& layer, const RowCaptionContext& context);

}  // namespace lumetra::editor
