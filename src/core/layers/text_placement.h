#pragma once
// The shadow numbers of a text layer that differ between the editor and a batch run. (Keeping a single copy
// inside the image is shared with the logo layer: placement.h.)

namespace lumetra::layers {

struct ShadowParams {
    int offset = 0;  // right and down, in pixels of the picture being drawn
    int blur = 0;    // Blur amount
};

// The offset and blur are kept in preview pixels: the editor uses them as they are (the blur capped at
// 10), a batch run divides them by the preview scale s that was last in force.
ShadowParams ShadowFor(int ShadowDic, int ShadowSoft, double s, bool batch_running);


}  // namespace lumetra::layers
