#pragma once
// What the text panel's number fields make of an entry when editing finishes: the value the text takes, the
// text the field shows afterwards (never one that does not read back), and whether the entry was refused
// with the field's message. The panel only copies these into its controls.

#include <optional>
#include <string>
#include <string_view>

#include "core/editor/field_limits.h"
#include "core/imaging/color.h"

namespace lumetra::editor {

// The text box shows the text in its colour on the layer's background colour; where the two are too alike to
// read (white text on the white box, a contrast ratio under 2), the box takes near-black or white, whichever
// reads better, so the text stays visible while it is typed. The layer's colours do not change.
Color ReadableSampleBackground(Color text, Color back);

inline constexpr std::string_view kTextSizeMessage = "The text size must be a whole number.";
inline constexpr std::string_view kRowSpacingMessage = "The row spacing must be a whole number.";
// The leading spaces belong to the message.
inline constexpr std::string_view kPlaceDigitMessage = "This field takes whole numbers only.";

struct FieldEntry {
    int value = 0;
    std::string shown;
    bool refused = false;  // show the field's message
    bool operator==(const FieldEntry&) const = default;
};

// The size list: a whole number, 18 when the entry is not one (no message), within 0 … 1000. The two size
// fields then take n and 2 × n.
FieldEntry SizeListEntry(std::string_view text);
// Character width: not a whole number is refused and becomes 35; within 0 … 1000.
FieldEntry CharWidthEntry(std::string_view text);
// Cell height: the same within 0 … 2000.
FieldEntry CellHeightEntry(std::string_view text);
// Line spacing: not a whole number is refused and becomes 35 (kRowSpacingMessage); within 0 … 10000.
FieldEntry RowSpacingEntry(std::string_view text);
// Shadow distance: a number, rounded; 2 when the entry is not one (no message); within −256 … 256.
FieldEntry ShadowDistanceEntry(std::string_view text);
// Shadow softness: a number, rounded; 0 when the entry is not one (no message); within 0 … 5.
FieldEntry ShadowSoftnessEntry(std::string_view text);

// The X and Y fields hold percent of the composed picture; the text's centre may lie from −50 to 150 %.
// An entry that is not a number (or reads −10000) is refused (kPlaceDigitMessage) and becomes 90.
struct PositionEntry {
    double fraction = 0;  // the field's value ÷ 100
    std::string shown;
    bool refused = false;
};
PositionEntry PositionFieldEntry(std::string_view text);
// The text the X and Y fields show for a fraction (percent, at most six decimals, no trailing zeros).
std::string PositionFieldText(double fraction);

// The size fields with "Lock ratio" on: the cell height is twice the character width.
inline int LockedCellHeight(int char_width) { return 2 * char_width; }
inline int LockedCharWidth(int cell_height) { return cell_height / 2; }

// Auto-size: the text's width as a share of the picture's width, and its height as a share of its width, from
// the text picture as last drawn (before auto-size) on a picture `picture_width` wide. Nothing while either
// width is 0 (nothing measured yet).
struct AutoSizeRatios {
    double x = 0;
    double y = 0;
};
std::optional<AutoSizeRatios> AutoSizeRatiosOf(int drawn_width, int drawn_height, int picture_width);

}  // namespace lumetra::editor
