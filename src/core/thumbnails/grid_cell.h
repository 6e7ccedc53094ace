#pragma once
// The photo grid's cell: its pitch, where the thumbnail, the name and the three small buttons sit, which
// button a point of the cell is on, and how a file name is shortened for the cell.

#include <string>
#include <string_view>
#include <vector>

#include "core/thumbnails/grid_thumbnail.h"

namespace lumetra::thumbnails {

// Cells follow each other at this pitch; a cell's card (150 × 135) starts 16 pixels into its pitch square.
inline constexpr int kCellPitchX = 166;
inline constexpr int kCellPitchY = 151;
inline constexpr int kCardOffset = 16;
inline constexpr int kCardWidth = 150;
inline constexpr int kCardHeight = 135;
// Inside the card: the thumbnail, the name and the 14 × 14 buttons.
inline constexpr int kThumbX = 5, kThumbY = 25;
inline constexpr int kNameX = 5, kNameY = 5;
inline constexpr int kButtonSize = 14;
inline constexpr int kButtonY = 6;
inline constexpr int kExifButtonX = 104, kFullScreenButtonX = 119, kRemoveButtonX = 133;

enum class CellButton { None, Exif, FullScreen, Remove };

// The card's x of a button (None: -1).
int CellButtonX(CellButton button);

// The button under a point given relative to the cell's pitch square (0 ≤ x < 166, 0 ≤ y < 151). The zones
// are open intervals a pixel inside the pictures: y in (21, 35), x in (150, 164) for remove, (135, 149) for
// full screen and (120, 134) for EXIF.
CellButton CellButtonAt(int x, int y);

// How a button is drawn.
enum class ButtonLook { Normal, Hover, Pressed };

// A cell for a thumbnail size: the card grows with the thumbnail, the margins stay, and the buttons keep their
// size and their place at the card's top right. At the usual size it is the cell above.
struct CellLayout {
    ThumbnailSize thumbnail;
    int pitch_x = kCellPitchX, pitch_y = kCellPitchY;
    int card_width = kCardWidth, card_height = kCardHeight;
    int name_characters = 16;  // the longest name shown whole
};
CellLayout CellLayoutFor(ThumbnailSize thumbnail);
int CellButtonX(const CellLayout& layout, CellButton button);
CellButton CellButtonAt(const CellLayout& layout, int x, int y);

// A file name as the cell shows it: names of more than 16 characters (or the layout's count) become their
// first 13 (three fewer) and "...".
// Characters are what a reader sees as one (a letter with its accents, an emoji with its modifiers), so a
// name is never cut inside one; `boundaries` gives the byte offsets where characters begin in `name`
// (ascending, the first 0), as the caller's text library finds them.
std::string ShortCellName(std::string_view name, const std::vector<size_t>& boundaries, int longest = 16);

}  // namespace lumetra::thumbnails
