#pragma once
// The resize panel's arithmetic, kept out of the GUI: the common-resolution list, the field limits, the
// proportion lock, the read-outs and the check made before a resize layer is added.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/editor/field_limits.h"
#include "core/layers/resize_layer.h"
#include "core/layers/resize_panel_state.h"

namespace lumetra::editor {

// The panel works on these records of the layers.
using layers::ResizeMode;
using layers::ResizePanelState;
using layers::SmoothIndex;
using layers::TMyResize_LAYER;
using layers::ResizeLayer;

// Largest width and height the pixel fields accept.
inline constexpr int kMaxResizeWidth = kResizeWidthRange.maximum;
inline constexpr int kMaxResizeHeight = kResizeHeightRange.maximum;
// Largest target of the proportional modes (a side, or a side of the box), and of the project file's fields.
inline constexpr int kMaxResizePixels = kResizeTargetRange.maximum;

inline constexpr std::string_view kResizeNoChangeMessage = "The size is unchanged. Enter a new size first.";

struct CommonResolution {
    std::string_view name;  // the list's item text
    int width = 0;          // 0 for "Custom"
    int height = 0;
};
// "Custom" first, then the named sizes in the list's order.
std::span<const CommonResolution> CommonResolutions();

// Choosing an item of the list: its two numbers go into the pixel fields ("Custom" changes nothing).
void ChooseCommonResolution(ResizePanelState& panel, int index);

// A width typed into the pixel field: capped at kMaxResizeWidth; with the lock the height follows as
// Round(width ÷ aspect), within its own cap. The resolution list then returns to "Custom".
void EditPicWidth(ResizePanelState& panel, int width, bool lock, double aspect);
// The same for the height; the width follows as Round(height × aspect).
void EditPicHeight(ResizePanelState& panel, int height, bool lock, double aspect);

// A width percentage (1 … 999); with follow ("height follows width") the height takes the same value.
void EditWidthPercent(ResizePanelState& panel, int percent, bool follow);
void EditHeightPercent(ResizePanelState& panel, int percent);

// Reset: the pixel fields empty (the photo keeps its size) and both percentages at 100.
void ResetResizePanel(ResizePanelState& panel);
// The photo's width ÷ height for the lock; 0 when either is 0.
double ResizeAspectOf(int width, int height);
// Beside the source size: width ÷ height as "1.33 : 1"; empty unless both are non-zero.
std::string AspectReadout(int width, int height);
// The lock box's caption: "  Constrain Proportion  1:1.50" when checked, "  Constrain Proportion" otherwise.
std::string ConstrainCaption(bool checked, double aspect);

// The record of the resize layer the add button makes, or nothing when the panel asks for no change (show
// kResizeNoChangeMessage): pixel mode needs both pixel fields non-zero, percentage mode a percentage other
// than 100, the proportional modes a target. For those the record holds a box with the lock on.
std::optional<TMyResize_LAYER> ResizeRecordFromPanel(const ResizePanelState& panel, bool lock);

}  // namespace lumetra::editor
