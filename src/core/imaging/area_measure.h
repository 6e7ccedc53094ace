#pragma once
// How busy and how bright a rectangle of a picture is, read from a reduced copy of that rectangle so the cost
// stays a few thousand samples whatever the photo's size. The automatic anchor puts a watermark where the
// detail is lowest; the automatic colour picks the light or dark variant by the mean luminance. See
// docs/auto-placement.md for the exact definitions.

#include "core/imaging/bitmap.h"

namespace lumetra {

struct AreaMeasure {
    // Mean gradient magnitude of the luma (0 … 255 per cell step) over the reduced copy; 0 for a flat area.
    double detail = 0.0;
    // Mean WCAG relative luminance (0 black … 1 white) of the samples.
    double luminance = 0.0;
};

// The side of one cell of the reduced copy on a W × H picture: 1/256 of the shorter side, at least 1 pixel.
int MeasureCellSide(int W, int H);

// The rectangle (x, y, width, height) is clipped to the picture; an empty one measures as all zero.
AreaMeasure MeasureArea(const Bitmap& picture, int x, int y, int width, int height);

// WCAG 2 relative luminance of an sRGB colour, and the contrast ratio of two luminances (1 … 21).
double RelativeLuminance(Bgr color);
double ContrastRatio(double luminance_a, double luminance_b);

}  // namespace lumetra
