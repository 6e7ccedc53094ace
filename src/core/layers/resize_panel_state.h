#pragma once
// The resize panel's controls as the resize layer reads them when it draws: the layer record keeps only a
// pixel size (or −1, −1 for percentages), the panel holds the mode and both sets of values.

#include <cstdint>
#include <optional>
#include <string>

namespace lumetra::layers {

// How the target size is found. kPanel is the panel's pixel or percentage fields; the others keep the
// photo's proportions and give one number (or a box) that suits photos of every size and orientation.
enum class ResizeMode : uint8_t {
    kPanel = 0,
    kLongSide = 1,   // the longer side becomes `side`
    kShortSide = 2,  // the shorter side becomes `side`
    kFitInside = 3,  // the largest size within fit_width × fit_height
    kWidth = 4,      // the width becomes `side`, the height follows
    kHeight = 5,     // the height becomes `side`, the width follows
};
inline constexpr int kResizeModeCount = 6;

struct ResizePanelState {
    bool pixel_mode = true;                 // "Pixel Mode"; false: "Percentage"
    std::optional<int32_t> pic_width;       // the pixel fields; empty when a field does not hold an integer
    std::optional<int32_t> pic_height;
    int32_t width_percent = 100;            // 1 … 999
    int32_t height_percent = 100;
    std::string filter = "Smooth";          // the filter list's text: "Smooth", "Sharpen", "Sawtooth"
    // Additions kept in the project file's extension block; their defaults give the resize it always had.
    ResizeMode mode = ResizeMode::kPanel;
    int32_t side = 0;                       // kLongSide, kShortSide, kWidth, kHeight: pixels
    int32_t fit_width = 0;                  // kFitInside: the box
    int32_t fit_height = 0;
    bool never_enlarge = false;             // a photo smaller than the target keeps its size
    bool resize_first = false;              // resize before the other layers are drawn
    bool UsesAdditions() const {
        return mode != ResizeMode::kPanel || never_enlarge || resize_first;
    }
    bool operator==(const ResizePanelState&) const = default;
};

}  // namespace lumetra::layers
