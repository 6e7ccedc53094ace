#pragma once
// Anchored placement: a watermark set against one of nine anchors of the photo, with a margin and a size
// that are shares of the photo's shorter side. One design then looks the same on a portrait, a landscape, a
// panorama, a small and a large photo. Text, logo and frame layers may carry one instead of their own
// placement (a centre point and sizes in pixels); layers without one draw exactly as before.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/imaging/color.h"
#include "core/imaging/bitmap.h"

namespace lumetra::layers {

// Row by row, as the nine position buttons are laid out.
enum class Anchor : uint8_t {
    kTopLeft = 0,
    kTop,
    kTopRight,
    kLeft,
    kCentre,
    kRight,
    kBottomLeft,
    kBottom,
    kBottomRight,
};
inline constexpr int kAnchorCount = 9;

// A set of anchors, bit i for Anchor i.
using AnchorSet = uint16_t;
inline constexpr AnchorSet AnchorBit(Anchor anchor) { return AnchorSet(1u << static_cast<unsigned>(anchor)); }
inline constexpr AnchorSet kAllAnchors = 0x1FF;
inline constexpr AnchorSet kCornerAnchors = AnchorBit(Anchor::kTopLeft) | AnchorBit(Anchor::kTopRight) |
                                            AnchorBit(Anchor::kBottomLeft) | AnchorBit(Anchor::kBottomRight);

// The two variants of an automatic colour, 0x00BBGGRR: per photo the one that stands out more from what lies
// under the watermark is drawn.
struct AutoColor {
    Color light = 0x00FFFFFF;
    Color dark = 0x00202020;
    bool operator==(const AutoColor&) const = default;
};

struct AnchoredPlacement {
    Anchor anchor = Anchor::kBottomRight;
    // From the anchored edges to the layer's box, in percent of the photo's shorter side.
    double margin_percent = 3.0;
    // Text: the line height; logo: its longer side; frame: every border and line width. Percent of the
    // shorter side.
    double size_percent = 5.0;
    // Not empty: per photo, the anchor of this set whose area under the watermark holds the least detail is
    // used instead of `anchor` (which stays as the choice to go back to).
    AnchorSet auto_anchors = 0;
    // Set: per photo, the text (or a single-colour logo) takes the light or the dark colour.
    std::optional<AutoColor> auto_color = std::nullopt;
    bool operator==(const AnchoredPlacement&) const = default;
};

// Limits of the two percentages (the project file refuses values outside them).
inline constexpr double kMaxAnchoredMargin = 50.0;
inline constexpr double kMaxAnchoredSize = 100.0;
bool WithinLimits(const AnchoredPlacement& placement);

// "top-left", "top", "top-right", "left", "centre", "right", "bottom-left", "bottom", "bottom-right".
std::string_view AnchorName(Anchor anchor);
// The nine anchors in the order that breaks ties between equally quiet areas: bottom-right, bottom-left,
// top-right, top-left, then the others row by row.
const std::array<Anchor, kAnchorCount>& AnchorPreferenceOrder();
std::optional<Anchor> AnchorFromName(std::string_view name);  // "center" is taken too

// percent of the shorter side of a W × H picture, in whole pixels (at least 1 for a positive share).
int ShortSideShare(double percent, int W, int H);

struct PlacedBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool resized = false;  // the box had to shrink (proportions kept) to fit between the margins
    bool operator==(const PlacedBox&) const = default;
};

// Where a width × height box goes on a W × H picture: `margin` pixels from each anchored edge (centred on
// the other axis for the middle anchors). A box larger than the room left between the margins shrinks to
// fit, keeping its proportions.
PlacedBox PlaceAnchored(Anchor anchor, int margin, int W, int H, int width, int height);

// The smallest rectangle holding every non-black pixel of a mask; nothing for an all-black mask.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
std::optional<PixelRect> InkBounds(const Bitmap& mask);

}  // namespace lumetra::layers
