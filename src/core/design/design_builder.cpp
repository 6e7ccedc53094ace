/*
 * Builds the layer entries a design stores from plain settings, checking each value against the
 * editor's limits and starting text layers from the editor's own new-layer record. It also edits
 * design files as a whole. Each edit parses the full file with ReadProjectFile, changes the entry
 * list, and writes every byte back through WriteFileAtomically, so an error thrown before the
 * write leaves the file as it was.
 */
#include "core/design/design_builder.h"

#include <cmath>
#include <system_error>

#include "core/base/atomic_file.h"
#include "core/base/error.h"
#include "core/editor/new_text_layer.h"
#include "core/editor/panel_numbers.h"
#include "core/editor/text_panel_fields.h"
#include "core/layers/picture_reader.h"
#include "core/editor/resize_panel.h"

namespace lumetra::design {

namespace {

using namespace lumetra::layers;

void CheckPlacement(const AnchoredPlacement& p) {
    // isfinite is tested first so that NaN and infinities are refused. NaN compares false with
    // both bounds and would otherwise pass.
    if (!std::isfinite(p.margin_percent) || p.margin_percent < 0 || p.margin_percent > kMaxAnchoredMargin) {
        throw Error("the margin must be 0 to " + std::to_string(int(kMaxAnchoredMargin)) + " percent");
    }
    // The size must be above zero, while a margin of exactly zero is allowed.
    if (!std::isfinite(p.size_percent) || p.size_percent <= 0 || p.size_percent > kMaxAnchoredSize) {
        throw Error("the size must be more than 0 and at most " + std::to_string(int(kMaxAnchoredSize)) + " percent");
    }
}

void CheckOpacity(int percent) {
    if (percent < 0 || percent > 100) throw Error("the opacity must be 0 to 100 percent");
}

void WriteDesign(const std::filesystem::path& file, const ProjectData& project) {
    WriteFileAtomically(file, SerializeProject(project));
}

}  // namespace

// The anchors form a 3x3 grid numbered row by row: index % 3 picks the column and index / 3 the
// row. For index 5, x = 0.85 and y = 0.5.
void ApproximateCentre(Anchor anchor, double& x, double& y) {
    static constexpr double kAlong[3] = {0.15, 0.5, 0.85};
    const int index = static_cast<int>(anchor);
    x = kAlong[index % 3];
    y = kAlong[index / 3];
}

ProjectTextEntry TextEntry(const TextWatermark& text) {
    const std::vector<std::string> lines = SplitProjectText(text.text);
    // SplitProjectText turns "\n" into one empty line, so only a string with no characters at all
    // is refused here.
    if (lines.empty()) throw Error("the text is empty");
    CheckPlacement(text.placement);
    CheckOpacity(text.opacity_percent);
    if (text.rotate < -360 || text.rotate > 360) throw Error("the rotation must be -360 to 360 degrees");
    if (text.font.empty()) throw Error("the font name is empty");
    // The editor's new text layer, then what was asked.
    const auto layer = editor::NewTextLayer(nullptr, 0, 0);
    ProjectTextEntry e;
    // Only the new layer's record is taken; the fields set below override its defaults.
    e.record = layer->text_layer;
    e.record.opacity = editor::OpacityFromPercent(text.opacity_percent);
    // Negative angles are stored as their positive equivalent: -90 becomes 270, -360 becomes 0,
    // and 360 stays 360.
    e.record.rotate = text.rotate < 0 ? text.rotate + 360 : text.rotate;
    e.record.isTile = text.tile;
    e.record.isShadow = text.shadow;
    e.record.FontColor = text.color;
    // X and Y get the grid point for readers that know only a centre point and ignore the anchored
    // placement.
    ApproximateCentre(text.placement.anchor, e.record.X, e.record.Y);
    e.Fontname = text.font;
    // Every line, the last included, ends with CR LF, which SplitProjectText reads back as the
    // same lines.
    for (const auto& line : lines) e.text += line + "\r\n";
    e.anchored = text.placement;
    return e;
}

ProjectImageEntry LogoEntry(const LogoWatermark& logo) {
    CheckPlacement(logo.placement);
    CheckOpacity(logo.opacity_percent);
    std::error_code ec;
    // With an error code, is_regular_file does not throw. A missing path and a folder both end up
    // here.
    if (!std::filesystem::is_regular_file(logo.file, ec)) throw Error("\"" + logo.file.string() + "\" is not a file");
    // Read once now, so a design never names a logo that cannot be drawn.
    FilePictureReader().Read(logo.file);
    ProjectImageEntry e;
    e.record.Lock = true;
    e.record.width_scale = 100;
    e.record.height_scale = 100;
    e.record.opacity = editor::OpacityFromPercent(logo.opacity_percent);
    ApproximateCentre(logo.placement.anchor, e.record.X, e.record.Y);
    // The logo's path is stored absolute and normalised, so it does not depend on the current
    // folder. If absolute reports an error, the path is stored as given.
    e.Path = std::filesystem::absolute(logo.file, ec).lexically_normal().string();
    if (ec) e.Path = logo.file.string();
    e.anchored = logo.placement;
    return e;
}

ProjectResizeEntry ResizeEntry(const ResizePanelState& panel) {
    // Pixel sizes must lie between 1 and kMaxResizePixels.
    const auto in_range = [](int32_t v) { return v >= 1 && v <= editor::kMaxResizePixels; };
    switch (panel.mode) {
        case ResizeMode::kFitInside:
            if (!in_range(panel.fit_width) || !in_range(panel.fit_height))
                throw Error("the box must be 1 to " + std::to_string(editor::kMaxResizePixels) + " pixels each way");
            break;
        case ResizeMode::kPanel:
            // Percentages are checked only when the panel is not in pixel mode.
            if (!panel.pixel_mode && (panel.width_percent < 1 || panel.width_percent > 999 ||
                                      panel.height_percent < 1 || panel.height_percent > 999))
                throw Error("the percentage must be 1 to 999");
            break;
        default:
            if (!in_range(panel.side)) throw Error("the size must be 1 to " + std::to_string(editor::kMaxResizePixels) + " pixels");
            break;
    }
    // A record that ResizeRecordFromPanel leaves empty is refused rather than stored.
    const auto record = editor::ResizeRecordFromPanel(panel, true);
    if (!record) throw Error("that resize changes nothing");
    ProjectResizeEntry e{*record, panel};
    // The panel's pixel fields follow the record, as the panel shows them for the proportional modes.
    if (panel.mode != ResizeMode::kPanel) {
        // For the proportional modes, the stored panel switches to pixel mode and copies the
        // record's width and height.
        e.panel->pixel_mode = true;
        e.panel->pic_width = record->width;
        e.panel->pic_height = record->height;
    }
    return e;
}

ProjectNameEntry RenameEntry(const std::string& pattern, long long start) {
    if (pattern.empty()) throw Error("the rename pattern is empty");
    // start is taken as long long so that values beyond int32 are refused instead of wrapping.
    // After this check, the cast below is in range.
    if (start < 0 || start > INT32_MAX) throw Error("the counter must start at 0 to " + std::to_string(INT32_MAX));
    ProjectNameEntry e;
    // Numbered renaming that counts up by one from start, with "*" stored as the extension.
    e.record.by_123 = true;
    e.record.begin_point = static_cast<int32_t>(start);
    e.record.skip = 1;
    e.name = pattern;
    e.ext = "*";
    return e;
}

void CreateEmptyDesign(const std::filesystem::path& file) {
    std::error_code ec;
    // When exists cannot check the path, it reports false and the write goes ahead.
    if (std::filesystem::exists(file, ec)) throw Error("\"" + file.string() + "\" exists already");
    WriteDesign(file, ProjectData{});
}

size_t AddToDesign(const std::filesystem::path& file, ProjectEntry entry) {
    ProjectData project = ReadProjectFile(file);
    const auto kind = entry.index();
    // The variant index is the layer kind. Every kind from kFrameLayer on may appear once, so a
    // second one is refused before anything is written.
    if (kind >= kFrameLayer) {
        for (const auto& e : project.entries) {
            if (e.index() == kind) throw Error("the design has a layer of that kind already");
        }
    }
    project.entries.push_back(std::move(entry));
    WriteDesign(file, project);
    // The new entry is last, so the entry count is its 1-based number.
    return project.entries.size();
}

void RemoveFromDesign(const std::filesystem::path& file, size_t number) {
    ProjectData project = ReadProjectFile(file);
    // Numbers are 1-based: 0 is refused, and so is anything past the end.
    if (number < 1 || number > project.entries.size()) {
        throw Error("the design has no layer " + std::to_string(number) + " (it has " +
                    std::to_string(project.entries.size()) + ")");
    }
    // Layers above the one removed move down by one number.
    project.entries.erase(project.entries.begin() + static_cast<std::ptrdiff_t>(number - 1));
    WriteDesign(file, project);
}

}  // namespace lumetra::design
