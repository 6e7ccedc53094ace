#pragma once
// Exact scan-line drawing of the few shapes the frame layer needs: filled rectangles, ellipses and polygons,
// and their outlines, in one colour onto a Bitmap.
//
// Coverage rule (the same for every shape): coordinates are those of pixel corners, so pixel (x, y) is the
// unit square [x, x + 1) × [y, y + 1) and its sample point is its centre (x + 0.5, y + 0.5). A pixel is
// filled when its centre lies inside the shape. A centre exactly on a polygon's edge belongs to the pixel
// only when the edge is a left or top edge (the interior lies to its right or below), so a shape from
// (l, t) to (r, b) covers columns l … r − 1 and rows t … b − 1: right and bottom are exclusive, and two
// shapes that share an edge never both paint it. An ellipse takes only centres strictly inside it. All
// tests are done in integer arithmetic on doubled coordinates, so results are exact on every machine.
// Everything is clipped to the buffer.

#include <span>

#include "core/imaging/bitmap.h"
#include "core/imaging/geometry.h"

namespace lumetra::layers {

// Columns l … r − 1 of rows t … b − 1. Nothing when r ≤ l or b ≤ t.
void FillRect(Bitmap& bmp, int l, int t, int r, int b, Bgr c);

// The ellipse inscribed in the rectangle (l, t) – (r, b), filled.
void FillEllipse(Bitmap& bmp, int l, int t, int r, int b, Bgr c);

// A closed polygon (the last point joins the first; a repeated first point is harmless), filled by the
// even-odd rule.
void FillPolygon(Bitmap& bmp, std::span<const IntPoint> points, Bgr c);

// The 1-pixel outline of the rectangle (l, t) – (r, b): rows t and b − 1, columns l and r − 1, within
// columns l … r − 1 and rows t … b − 1 (the pixels FillRect would paint on its border).
void FrameRect(Bitmap& bmp, int l, int t, int r, int b, Bgr c);

// The outline of the ellipse inscribed in (l, t) – (r, b), drawn with a pen `width` pixels wide centred on
// the curve: the pixels inside the ellipse grown by width / 2 but not inside the one shrunk by width / 2.
void FrameEllipse(Bitmap& bmp, int l, int t, int r, int b, int width, Bgr c);

// The open polyline through the points, drawn with a pen `width` pixels wide: the pixels whose centres lie
// within width / 2 of one of its segments (round joins and ends). As with the platform's pens, an odd pen is
// centred on the pixels the points name (a 1-pixel pen from (x, y) paints pixel (x, y)); an even pen is
// centred on their top-left corners. Either way a straight pen is exactly `width` pixels across.
void FramePolyline(Bitmap& bmp, std::span<const IntPoint> points, int width, Bgr c);

}  // namespace lumetra::layers
