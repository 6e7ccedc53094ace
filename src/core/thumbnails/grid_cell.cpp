#include "core/thumbnails/grid_cell.h"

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

std::string ShortCellName(std::string_view name, const std::vector<size_t>& boundaries) {
    // boundaries lists where each character begins; the count of characters is its length.
    if (boundaries.size() <= 16) return std::string(name);
    const size_t cut = boundaries[13];
    return std::string(name.substr(0, cut)) + "...";
}

}  // namespace lumetra::thumbnails
