#pragma once
// The crop box on the canvas: which handle lies under the pointer and how a drag changes the crop panel's
// edges. Edges are compared in composed pixels in percentage mode and in photo pixels in pixel mode; the
// caller converts the pointer with canvas_view.h.

namespace lumetra::editor {

// The handles' reach: 16 for a photo of at least 1024 pixels wide or 768 high, otherwise 8.
int HandleTolerance(double photo_width, double photo_height);

enum class CropZone { kNone, kTopLeft, kTopRight, kBottomRight, kBottomLeft, kLeft, kRight, kTop, kBottom };

struct CropBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const CropBox&, const CropBox&) = default;
};

// The pointer lies well inside the box (more than 5 pixels from every edge): the move cursor.
bool InMoveZone(const CropBox& box, double mx, double my);

// The handle under the pointer with tolerance s: corners first, then left, right, top, bottom edges.
CropZone HandleAt(const CropBox& box, double mx, double my, int s);

// A handle dragged by (dx, dy) in the edges' own units changes only the edges it holds.
CropBox DragHandle(const CropBox& box, CropZone zone, double dx, double dy);

// The same in pixel mode: the moved edges are rounded to whole pixels.
CropBox DragHandlePixels(const CropBox& box, CropZone zone, double dx, double dy);

// Moving the whole box in percentage mode by d along one axis: the pair (lo, hi) keeps its width until an
// edge meets 0 or 100, where it stops.
void MovePercentPair(double& lo, double& hi, double d);
// Both axes.
CropBox MovePercentBox(const CropBox& box, double dx, double dy);

// Moving the whole box in pixel mode on a Wo × Ho photo: left, right, top, bottom are moved one after
// another, each only when the one before was, and each only while the box stays within 0 … Wo − 1
// (0 … Ho − 1). `complete` tells whether all four moved; the edges moved before a refusal stay moved.
struct PixelMove {
    CropBox box;
    bool complete = false;
};
PixelMove MovePixelBox(const CropBox& box, double dx, double dy, double Wo, double Ho);

}  // namespace lumetra::editor
