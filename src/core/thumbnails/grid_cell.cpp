#include "core/thumbnails/grid_cell.h"

#include <algorithm>

namespace lumetra::thumbnails {

int CellButtonX(CellButton button) {
    switch (button) {
        case CellButton::Exif: return kExifButtonX;
        case CellButton::FullScreen: return kFullScreenButtonX;
        case CellButton::Remove: return kRemoveButtonX;
        case CellButton::None: break;
    }
    return -1;
}

CellButton CellButtonAt(int x, int y) {
    if (x < 0 || x >= kCellPitchX || !(21 < y && y < 35)) return CellButton::None;
    if (150 < x && x < 164) return CellButton::Remove;
    if (135 < x && x < 149) return CellButton::FullScreen;
    if (120 < x && x < 134) return CellButton::Exif;
    return CellButton::None;
}

CellLayout CellLayoutFor(ThumbnailSize thumbnail) {
    CellLayout layout;
    layout.thumbnail = thumbnail;
    const int grow_x = thumbnail.width - kGridThumbnailWidth, grow_y = thumbnail.height - kGridThumbnailHeight;
    layout.pitch_x = kCellPitchX + grow_x;
    layout.pitch_y = kCellPitchY + grow_y;
    layout.card_width = kCardWidth + grow_x;
    layout.card_height = kCardHeight + grow_y;
    // The name has the thumbnail's width less the buttons; at least the three characters and the dots.
    layout.name_characters = std::max(6, 16 * thumbnail.width / kGridThumbnailWidth);
    return layout;
}

int CellButtonX(const CellLayout& layout, CellButton button) {
    const int x = CellButtonX(button);
    return x < 0 ? x : x + layout.card_width - kCardWidth;
}

CellButton CellButtonAt(const CellLayout& layout, int x, int y) {
    if (x < 0 || x >= layout.pitch_x) return CellButton::None;
    // The buttons keep their distance from the cell's right edge.
    return CellButtonAt(x - (layout.pitch_x - kCellPitchX), y);
}

std::string ShortCellName(std::string_view name, const std::vector<size_t>& boundaries, int longest) {
    // boundaries lists where each character begins; the count of characters is its length.
    longest = std::max(longest, 4);
    if (boundaries.size() <= static_cast<size_t>(longest)) return std::string(name);
    const size_t cut = boundaries[static_cast<size_t>(longest - 3)];
    return std::string(name.substr(0, cut)) + "...";
}

}  // namespace lumetra::thumbnails
