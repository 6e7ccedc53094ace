#pragma once
// Designs made without the editor: the layers a script or a server asks for, built as the editor's panels
// build them (the same defaults, the same records), and the small edits of a design file — a new empty
// design, a layer added on top, a layer taken out. Every edit reads and checks the whole file first and
// writes it back through a temporary file, so a failed edit leaves the file as it was.

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/design/project_file.h"
#include "core/layers/anchored_placement.h"
#include "core/layers/resize_panel_state.h"

namespace lumetra::design {

struct TextWatermark {
    std::string text;  // lines separated by line breaks
    layers::AnchoredPlacement placement{layers::Anchor::kBottomRight, 3.0, 5.0};
    int opacity_percent = 100;
    Color color = 0xFFFFFF;  // 0x00BBGGRR
    std::string font = "Arial";
    bool shadow = false;
    bool tile = false;
    int rotate = 0;  // degrees clockwise, −360 … 360
};

struct LogoWatermark {
    std::filesystem::path file;
    layers::AnchoredPlacement placement{layers::Anchor::kBottomRight, 3.0, 20.0};
    int opacity_percent = 100;
};

// The entries of the new layers. Each throws lumetra::Error with a one-line reason for a value outside its
// limits (an empty text, a percentage out of range, a logo that cannot be read, a resize that changes
// nothing).
ProjectTextEntry TextEntry(const TextWatermark& text);
ProjectImageEntry LogoEntry(const LogoWatermark& logo);
// The panel as the resize panel would hold it; its record follows from it.
ProjectResizeEntry ResizeEntry(const layers::ResizePanelState& panel);
ProjectNameEntry RenameEntry(const std::string& pattern, long long start);

// Where a layer of anchored placement stands for a reader that knows only a centre point: near its anchor.
void ApproximateCentre(layers::Anchor anchor, double& x, double& y);

// Writes a design without layers; refuses to replace an existing file.
void CreateEmptyDesign(const std::filesystem::path& file);
// Puts `entry` on top of the design's stack. A design holds at most one frame, crop, resize and rename
// layer, as in the editor. Returns the new layer's number (1 = bottom).
size_t AddToDesign(const std::filesystem::path& file, ProjectEntry entry);
// Takes out layer `number` (1 = bottom, as `lumetra project show` counts).
void RemoveFromDesign(const std::filesystem::path& file, size_t number);

}  // namespace lumetra::design
