/*
 * Lays out anchored layers: checks a placement's fields, converts between anchor names and values,
 * sizes a box as a share of the picture's short side, places it at one of nine anchors inside a
 * margin, and finds the bounding box of a mask's non-black pixels. An anchor value indexes the
 * name table and splits into column index % 3 and row index / 3.
 */
#include "core/layers/anchored_placement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/imaging/rounding.h"

namespace lumetra::layers {

namespace {

constexpr std::array<std::string_view, kAnchorCount> kNames = {
    "top-left", "top", "top-right", "left", "centre", "right", "bottom-left", "bottom", "bottom-right"};

// Where on one axis a box of `length` goes: 0 before, 1 centred, 2 after.
int Along(int where, int margin, int room, int length) {
    if (where == 0) return margin;
    if (where == 2) return room - margin - length;
    // Centred: (room − length) / 2 truncates toward zero; room 101 and length 50 give 25.
    return (room - length) / 2;
}

}  // namespace

bool WithinLimits(const AnchoredPlacement& p) {
    const auto index = static_cast<int>(p.anchor);
    // Each floating limit is tested with isfinite first, so NaN and infinities are refused;
    // auto_anchors may hold no bit outside kAllAnchors.
    return index >= 0 && index < kAnchorCount && (p.auto_anchors & ~kAllAnchors) == 0 && std::isfinite(p.margin_percent) && p.margin_percent >= 0 &&
           p.margin_percent <= kMaxAnchoredMargin && std::isfinite(p.size_percent) && p.size_percent > 0 &&
           p.size_percent <= kMaxAnchoredSize;
}

// The modulo keeps any value inside the table: 10 gives "top".
std::string_view AnchorName(Anchor anchor) { return kNames[static_cast<size_t>(anchor) % kNames.size()]; }

const std::array<Anchor, kAnchorCount>& AnchorPreferenceOrder() {
    static constexpr std::array<Anchor, kAnchorCount> kOrder = {
        Anchor::kBottomRight, Anchor::kBottomLeft, Anchor::kTopRight, Anchor::kTopLeft, Anchor::kTop,
        Anchor::kLeft,        Anchor::kCentre,     Anchor::kRight,    Anchor::kBottom};
    return kOrder;
}

std::optional<Anchor> AnchorFromName(std::string_view name) {
    // The American spelling is accepted as an alias; matching is otherwise exact and
    // case-sensitive.
    if (name == "center") name = "centre";
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<Anchor>(i);
    }
    return std::nullopt;
}

int ShortSideShare(double percent, int W, int H) {
    // !(percent > 0) also refuses NaN; 5 percent of a 4000 × 3000 picture is 150.
    if (!(percent > 0) || W <= 0 || H <= 0) return 0;
    return std::max(1, RoundSat(percent / 100.0 * std::min(W, H)));
}

PlacedBox PlaceAnchored(Anchor anchor, int margin, int W, int H, int width, int height) {
    PlacedBox box{0, 0, std::max(width, 1), std::max(height, 1), false};
    const int index = static_cast<int>(anchor);
    const int column = index % 3, row = index / 3;
    margin = std::max(margin, 0);
    // The middle anchors keep the margin on both sides too, so a centred watermark never touches an edge.
    const int room_w = std::max(1, W - 2 * margin);
    const int room_h = std::max(1, H - 2 * margin);
    // An oversized box is scaled uniformly: W = H = 1000, margin 50, box 1200 × 300 gives shrink
    // 0.75 and 900 × 225.
    if (box.width > room_w || box.height > room_h) {
        const double shrink = std::min(double(room_w) / box.width, double(room_h) / box.height);
        box.width = std::clamp(RoundSat(box.width * shrink), 1, room_w);
        box.height = std::clamp(RoundSat(box.height * shrink), 1, room_h);
        box.resized = true;
    }
    // After-anchors measure from the full size, so W 1000, margin 50, width 200 give x = 750.
    box.x = Along(column, margin, W, box.width);
    box.y = Along(row, margin, H, box.height);
    return box;
}

std::optional<PixelRect> InkBounds(const Bitmap& mask) {
    // With nothing inked, right stays −1 and the result is nullopt.
    int left = mask.Width, right = -1, top = mask.Height, bottom = -1;
    for (int y = 0; y < mask.Height; ++y) {
        const Bgr* row = mask.Pixels[y];
        int first = -1, last = -1;
        for (int x = 0; x < mask.Width; ++x) {
            if (row[x].r | row[x].g | row[x].b) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        // Rows run downward, so the last inked row seen is the bottom.
        bottom = y;
    }
    if (right < 0) return std::nullopt;
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace lumetra::layers
