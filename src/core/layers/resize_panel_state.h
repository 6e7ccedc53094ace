#pragma once
// The resize panel's controls as the resize layer reads them when it draws: the layer record keeps only a
// pixel size (or −1, −1 for percentages), the panel holds the mode and both sets of values.

#include <cstdint>
#include <optional>
#include <string>

namespace lumetra::layers {

struct ResizePanelState {
    bool pixel_mode = true;                 // "Pixel Mode"; false: "Percentage"
    std::optional<int32_t> pic_width;       // the pixel fields; empty when a field does not hold an integer
    std::optional<int32_t> pic_height;
    int32_t width_percent = 100;            // 1 … 999
    int32_t height_percent = 100;
    std::string filter = "Smooth";          // the filter list's text: "Smooth", "Sharpen", "Sawtooth"
    bool operator==(const ResizePanelState&) const = default;
};

}  // namespace lumetra::layers
