#pragma once
// The arithmetic a text layer uses to keep a single copy of its picture inside the image, and the shadow
// numbers that differ between the editor and a batch run.

namespace lumetra::layers {

struct SingleCopyPlacement {
    int p = 0, q = 0;            // top-left corner in the image
    int width = 0, height = 0;   // size of the picture as placed
    bool resampled = false;      // the picture as drawn has to be resampled to width × height
};

// A width × height picture centred at (W·X, H·Y): when it passes the right or bottom edge it is scaled
// down, keeping its aspect, along the larger overflow until it ends at that edge; then, when it passes the
// left or top edge, likewise at that edge. Never narrower than 20 pixels.
SingleCopyPlacement PlaceSingleCopy(int W, int H, double X, double Y, int width, int height);

struct ShadowParams {
    int offset = 0;  // right and down, in pixels of the picture being drawn
    int blur = 0;    // Blur amount
};

// The offset and blur are kept in preview pixels: the editor uses them as they are (the blur capped at
// 10), a batch run divides them by the preview scale s that was last in force.
ShadowParams ShadowFor(int ShadowDic, int ShadowSoft, double s, bool batch_running);

// Round for lengths and positions computed from stored fractions and scales: a NaN or an absurd value from
// a damaged design gives 0 or a large but representable number instead of an undefined conversion.
int SafeRound(double v);

}  // namespace lumetra::layers
