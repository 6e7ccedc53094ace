/*
 * The resize panel's rules, written as plain functions over ResizePanelState that the GUI calls
 * when a field changes and when a layer is added. The Edit functions clamp typed values; with the
 * lock on, the pixel editors also derive the other side from an aspect that ResizeAspectOf
 * supplies. ResizeRecordFromPanel turns the finished state into a TMyResize_LAYER, or into nothing
 * when no change is asked for. The read-outs format ratios through TwoDecimals, which rounds with
 * the engine's Round rather than with printf.
 */
#include "core/editor/resize_panel.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/imaging/rounding.h"

namespace lumetra::editor {

namespace {

// Photographers' sizes first (web and social pictures, prints at 300 dpi), then the older screen and
// film formats.
constexpr std::array<CommonResolution, 28> kResolutions{{
    {"Custom", 0, 0},
    {"Web, 1200 x 800", 1200, 800},
    {"Web large, 2048 x 1365", 2048, 1365},
    {"Square post, 1080 x 1080", 1080, 1080},
    {"Portrait post, 1080 x 1350", 1080, 1350},
    {"Landscape post, 1080 x 566", 1080, 566},
    {"Story, 1080 x 1920", 1080, 1920},
    {"4K UHD, 3840 x 2160", 3840, 2160},
    {"Print 10 x 15 cm (4 x 6 in) at 300 dpi, 1800 x 1200", 1800, 1200},
    {"Print 13 x 18 cm (5 x 7 in) at 300 dpi, 2100 x 1500", 2100, 1500},
    {"Print 20 x 25 cm (8 x 10 in) at 300 dpi, 3000 x 2400", 3000, 2400},
    {"Print A4 at 300 dpi, 3508 x 2480", 3508, 2480},
    {"Small, 160 x 120", 160, 120},
    {"Medium, 320 x 240", 320, 240},
    {"NTSC, 640 x 480", 640, 480},
    {"NTSC, 648 x 486", 648, 486},
    {"NTSC, 720 x 480", 720, 480},
    {"NTSC D1, 720 x 486", 720, 486},
    {"NTSC D1 Square Pix, 720 x 540", 720, 540},
    {"PAL D1/DV, 720 x 576", 720, 576},
    {"PAL D1/DV Square Pix, 768 x 576", 768, 576},
    {"HDTV, 1280 x 720", 1280, 720},
    {"D4, 1440 x 1024", 1440, 1024},
    {"Cineon Half, 1828 x 1332", 1828, 1332},
    {"HDTV1, 1920 x 1080", 1920, 1080},
    {"Film(2k), 2048 x 1536", 2048, 1536},
    {"D16, 2880 x 2048", 2880, 2048},
    {"Cineon Full, 3656 x 2664", 3656, 2664},
}};

constexpr int kMinPercent = kResizePercentRange.minimum;
constexpr int kMaxPercent = kResizePercentRange.maximum;

// "0.00" of a positive ratio, rounded half to even at the second decimal.
std::string TwoDecimals(double v) {
    // Rounding happens once, to whole hundredths, and the integer is then split into units and two
    // digits. Example: 4000 ÷ 3000 = 1.3333 becomes 133, printed as "1.33".
    const int64_t hundredths = Round(v * 100);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    return buf;
}

}  // namespace

std::span<const CommonResolution> CommonResolutions() { return kResolutions; }

void ChooseCommonResolution(ResizePanelState& panel, int index) {
    // Index 0 is "Custom" (0 × 0), and indexes past the list's end are ignored, so in both cases
    // the fields keep their values.
    if (index <= 0 || index >= int(kResolutions.size())) return;
    panel.pic_width = kResolutions[size_t(index)].width;
    panel.pic_height = kResolutions[size_t(index)].height;
}

void EditPicWidth(ResizePanelState& panel, int width, bool lock, double aspect) {
    width = std::clamp(width, 0, kMaxResizeWidth);
    panel.pic_width = width;
    // Example: a width of 1200 with aspect 1.5 gives a height of 800. An aspect of 0 (source size
    // unknown) leaves the height as it was.
    if (lock && aspect > 0) panel.pic_height = std::clamp(RoundSat(width / aspect), 0, kMaxResizeHeight);
}

void EditPicHeight(ResizePanelState& panel, int height, bool lock, double aspect) {
    height = std::clamp(height, 0, kMaxResizeHeight);
    panel.pic_height = height;
    // Example: a height of 800 with aspect 1.5 gives a width of 1200, clamped to the width cap.
    if (lock && aspect > 0) panel.pic_width = std::clamp(RoundSat(height * aspect), 0, kMaxResizeWidth);
}

void EditWidthPercent(ResizePanelState& panel, int percent, bool follow) {
    panel.width_percent = std::clamp(percent, kMinPercent, kMaxPercent);
    // The height copies the already clamped width, so it stays inside 1 … 999 as well.
    if (follow) panel.height_percent = panel.width_percent;
}

void EditHeightPercent(ResizePanelState& panel, int percent) {
    panel.height_percent = std::clamp(percent, kMinPercent, kMaxPercent);
}

double ResizeAspectOf(int width, int height) {
    // Returning 0 rather than dividing makes the pixel editors skip the lock, because they require
    // an aspect above 0.
    if (width == 0 || height == 0) return 0;
    return double(width) / height;
}

std::string AspectReadout(int width, int height) {
    if (width == 0 || height == 0) return {};
    return TwoDecimals(double(width) / height) + " : 1";
}

std::string ConstrainCaption(bool checked, double aspect) {
    if (!checked) return "  Constrain Proportion";
    return "  Constrain Proportion  1:" + TwoDecimals(aspect);
}

std::optional<TMyResize_LAYER> ResizeRecordFromPanel(const ResizePanelState& panel, bool lock) {
    TMyResize_LAYER rec;
    if (panel.mode != ResizeMode::kPanel) {
        // The record is what a reader that knows only width × height makes closest to the mode: a box the
        // photo fits inside with its proportions kept (exact for the long side and the box).
        const int32_t side = panel.side;
        switch (panel.mode) {
            case ResizeMode::kFitInside:
                if (panel.fit_width <= 0 || panel.fit_height <= 0) return std::nullopt;
                rec.width = panel.fit_width, rec.height = panel.fit_height;
                break;
            // The other side is set to the largest target, so only the given side limits a fit
            // that keeps the proportions.
            case ResizeMode::kWidth: rec.width = side, rec.height = kMaxResizePixels; break;
            case ResizeMode::kHeight: rec.width = kMaxResizePixels, rec.height = side; break;
            // Every other proportional mode gets a square box of side × side, so the photo's
            // longer side comes out equal to side.
            default: rec.width = side, rec.height = side; break;
        }
        // This check follows the switch because kFitInside was already checked on its own two
        // fields.
        if (panel.mode != ResizeMode::kFitInside && side <= 0) return std::nullopt;
        rec.lock = true;
        rec.smooth = SmoothIndex(panel.filter);
        return rec;
    }
    if (panel.pixel_mode) {
        // An empty field counts as 0, so a missing width or height means no change.
        if (panel.pic_width.value_or(0) == 0 || panel.pic_height.value_or(0) == 0) return std::nullopt;
        rec.width = *panel.pic_width;
        rec.height = *panel.pic_height;
    } else {
        if (panel.width_percent == 100 && panel.height_percent == 100) return std::nullopt;
        // Percentage mode writes −1 to both sides; this function does not put the percentages into
        // the record.
        rec.width = -1;
        rec.height = -1;
    }
    rec.lock = lock;
    rec.smooth = SmoothIndex(panel.filter);
    return rec;
}

void ResetResizePanel(ResizePanelState& panel) {
    // Zeros count as empty for ResizeRecordFromPanel's pixel check, so right after a reset the add
    // button makes nothing.
    panel.pic_width = 0;
    panel.pic_height = 0;
    panel.width_percent = 100;
    panel.height_percent = 100;
}

}  // namespace lumetra::editor
