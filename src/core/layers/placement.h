#pragma once
// How a layer picture (a logo now, text the same way) is sized and laid onto the working image: tiling over
// the image's diagonal square, keeping a single copy inside the image, and where its corner lands when it is
// turned. The text layer follows the same rules; the two are meant to share these helpers.

#include "core/imaging/bitmap.h"
#include "core/imaging/geometry.h"

namespace lumetra::layers {

// The side of the square a tiled picture covers: the image's diagonal, so that the tiling still fills the
// image after any rotation about its centre.
int DiagonalSide(int W, int H);

// A new side × side buffer covered with copies of pic at the given spacing (the strips between copies stay
// black, which keeps them transparent when the same is done to the mask).
Bitmap TileSquare(const Bitmap& pic, int side, int space);

// Where a single copy goes and whether it has to shrink to stay inside the W × H image.
struct Fit {
    int p = 0;            // top-left corner
    int q = 0;
    bool resized = false; // the picture is to be resampled (from its source) to width × height
    int width = 0;        // its size after fitting
    int height = 0;
};

// Places a width × height picture centred on (Round(W·X), Round(H·Y)). A picture reaching past the right or
// bottom edge is shrunk, keeping its aspect, along the direction of the larger overflow until it ends at that
// edge; one reaching past the left or top edge is shrunk so the visible part fits; it is never made narrower
// than 20 pixels. The corner is then moved inside the image where it still overhangs.
Fit FitInsideImage(int W, int H, double X, double Y, int width, int height);

// The corner to give the rotated blends so that a picture with corner (p, q) turns by angle degrees about
// its centre.
IntPoint TurnedCorner(int p, int q, int width, int height, double angle);

// rotate 0 and 360 both mean "not turned".
inline bool IsTurned(int rotate) { return rotate != 0 && rotate != 360; }

// Resamples src bilinearly to w × h (a plain copy when the size is already that).
Bitmap SmoothResized(const Bitmap& src, int w, int h);

}  // namespace lumetra::layers
