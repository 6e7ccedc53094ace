/*
 * Hit-testing and dragging rules for the crop box. InMoveZone and HandleAt decide at press time
 * whether the pointer moves the whole box or grabs a handle. DragHandle and DragHandlePixels use
 * EdgesOf to move only the edges that handle holds, with no bounds of their own. MovePercentBox
 * keeps the box inside 0 to 100, and MovePixelBox keeps it inside the photo.
 */
#include "core/editor/crop_handles.h"

#include <algorithm>

#include "core/imaging/rounding.h"

namespace lumetra::editor {

int HandleTolerance(double photo_width, double photo_height) {
    return photo_width >= 1024 || photo_height >= 768 ? 16 : 8;
}

bool InMoveZone(const CropBox& b, double mx, double my) {
    // The comparisons are strict, so a box 10 units wide or narrower has no move zone.
    return b.left + 5 < mx && mx < b.right - 5 && b.top + 5 < my && my < b.bottom - 5;
}

CropZone HandleAt(const CropBox& b, double mx, double my, int s) {
    // near is the open band s either side of an edge; between excludes s at each end, so the edge
    // zones never overlap the corners, which are tested first.
    auto near = [s](double v, double edge) { return edge - s < v && v < edge + s; };
    auto between = [s](double v, double lo, double hi) { return lo + s < v && v < hi - s; };
    if (near(mx, b.left) && near(my, b.top)) return CropZone::kTopLeft;
    if (near(mx, b.right) && near(my, b.top)) return CropZone::kTopRight;
    if (near(mx, b.right) && near(my, b.bottom)) return CropZone::kBottomRight;
    if (near(mx, b.left) && near(my, b.bottom)) return CropZone::kBottomLeft;
    if (near(mx, b.left) && between(my, b.top, b.bottom)) return CropZone::kLeft;
    if (near(mx, b.right) && between(my, b.top, b.bottom)) return CropZone::kRight;
    if (between(mx, b.left, b.right) && near(my, b.top)) return CropZone::kTop;
    if (between(mx, b.left, b.right) && near(my, b.bottom)) return CropZone::kBottom;
    return CropZone::kNone;
}

namespace {

struct Held {
    bool left = false, top = false, right = false, bottom = false;
};

// kNone holds no edge, so Drag returns the box unchanged for it.
Held EdgesOf(CropZone zone) {
    switch (zone) {
        case CropZone::kTopLeft: return {true, true, false, false};
        case CropZone::kTopRight: return {false, true, true, false};
        case CropZone::kBottomRight: return {false, false, true, true};
        case CropZone::kBottomLeft: return {true, false, false, true};
        case CropZone::kLeft: return {true, false, false, false};
        case CropZone::kRight: return {false, false, true, false};
        case CropZone::kTop: return {false, true, false, false};
        case CropZone::kBottom: return {false, false, false, true};
        case CropZone::kNone: break;
    }
    return {};
}

CropBox Drag(const CropBox& box, CropZone zone, double dx, double dy, bool whole_pixels) {
    const Held h = EdgesOf(zone);
    // In pixel mode the moved position is rounded, not the delta: an edge at 10.4 dragged by 0.3
    // lands on 11.
    auto moved = [whole_pixels](double v, double d) { return whole_pixels ? double(Round(v + d)) : v + d; };
    CropBox out = box;
    if (h.left) out.left = moved(box.left, dx);
    if (h.right) out.right = moved(box.right, dx);
    if (h.top) out.top = moved(box.top, dy);
    if (h.bottom) out.bottom = moved(box.bottom, dy);
    return out;
}

}  // namespace

CropBox DragHandle(const CropBox& box, CropZone zone, double dx, double dy) { return Drag(box, zone, dx, dy, false); }

CropBox DragHandlePixels(const CropBox& box, CropZone zone, double dx, double dy) {
    return Drag(box, zone, dx, dy, true);
}

// The pair keeps its width while it slides. Pushed past 100, hi stops at 100 and lo moves by the
// same amount: (20, 90) moved by 15 becomes (30, 100). Pushed below 0, lo stops at 0: (5, 50)
// moved by −10 becomes (0, 45).
void MovePercentPair(double& lo, double& hi, double d) {
    if (d >= 0) {
        if (hi + d > 100) {
            lo += 100 - hi;
            hi = 100;
        } else {
            lo += d;
            hi += d;
        }
    } else if (lo + d >= 0) {
        lo += d;
        hi += d;
    } else {
        hi -= lo;
        lo = 0;
    }
}

CropBox MovePercentBox(const CropBox& box, double dx, double dy) {
    CropBox out = box;
    MovePercentPair(out.left, out.right, dx);
    MovePercentPair(out.top, out.bottom, dy);
    return out;
}

PixelMove MovePixelBox(const CropBox& box, double dx, double dy, double Wo, double Ho) {
    // Clamps a rounded edge to 0 … top; top is floored at 0 so an empty photo still gives a valid
    // range.
    auto limit = [](double v, double top) { return std::clamp(v, 0.0, std::max(0.0, top)); };
    PixelMove m{box, false};
    CropBox& b = m.box;
    // Returning here leaves the box as given and complete false.
    if (!(box.left + dx >= 0 && box.right + dx <= Wo - 1)) return m;
    b.left = limit(double(Round(box.left + dx)), Wo - 1);
    if (!(b.left + dx >= 0 && box.right + dx <= Wo - 1)) return m;
    b.right = limit(double(Round(box.right + dx)), Wo - 1);
    // Returning from here on keeps the horizontal edges already moved, with complete still false.
    if (!(box.top + dy >= 0 && box.bottom + dy <= Ho - 1)) return m;
    b.top = limit(double(Round(box.top + dy)), Ho - 1);
    if (!(b.top + dy >= 0 && box.bottom + dy <= Ho - 1)) return m;
    b.bottom = limit(double(Round(box.bottom + dy)), Ho - 1);
    m.complete = true;
    return m;
}

}  // namespace lumetra::editor
