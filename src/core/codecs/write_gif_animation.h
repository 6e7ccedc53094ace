#pragma once
// Animated GIF output: full-size frames added one at a time, each reduced to a palette of its own by the
// chosen method, the whole looping for ever.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/codecs/gif_writer.h"
#include "core/codecs/output_options.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

class GifAnimationWriter {
public:
    explicit GifAnimationWriter(GifAnimationOption option);
    ~GifAnimationWriter();

    // The first frame sets the logical screen; a larger later frame is clipped to it. `control` is written
    // as given: a transparent index is kept free in the frame's palette, so no pixel of the composed
    // picture turns see-through.
    void AddFrame(const Bitmap& picture, const GifControl& control);
    int frame_count() const { return frames_; }
    // Throws Error when no frame was added.
    std::vector<uint8_t> Finish();

private:
    GifAnimationOption option_;
    std::unique_ptr<GifWriter> writer_;
    int frames_ = 0;
};

// The palette picture of one frame for the method, leaving index `reserved` (0..255, or -1) unused.
IndexedImage ReduceAnimationFrame(const Bitmap& picture, GifAnimationOption option, int reserved);

}  // namespace lumetra::codecs
