#pragma once
// The full-screen viewer's picture: a photo decoded upright and shrunk to fit the view (never enlarged),
// with the Hermite filter; an animated GIF as every frame composited once on its logical screen, ready to
// be shown one after another. Safe to call from any thread.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/imaging/bitmap.h"

namespace lumetra::thumbnails {

struct FitSize {
    int width = 0;
    int height = 0;
};

// The size a w × h picture is shown at in a box_w × box_h view: its own size when it fits, otherwise shrunk
// with its proportions kept so that it touches the view on one side (rounded half to even, at least 1).
FitSize ShrinkToFit(int w, int h, int box_w, int box_h);

// How long each frame of an animation stays: the first frame's delay (hundredths of a second) × 10 ms, for
// every frame. 0 means it does not play: a single picture, or a first frame without delay.
int AnimationInterval(int frame_count, int first_frame_delay);

struct ViewerPicture {
    std::vector<Bitmap> frames;  // one for a still picture; what is drawn where a GIF is transparent is black
    int interval_ms = 0;           // 0: shown still
    int width = 0;                 // the photo's own upright size
    int height = 0;
    bool animated() const { return frames.size() > 1 && interval_ms > 0; }
};

// The photo at `path` for a box_w × box_h view. Animations whose shrunk frames would together take more
// than `max_animation_bytes` are shown as their first frame. Throws lumetra::Error when the file cannot be
// read as a picture.
ViewerPicture LoadViewerPicture(const std::filesystem::path& path, int box_w, int box_h,
                                int64_t max_animation_bytes = int64_t{512} << 20);

}  // namespace lumetra::thumbnails
