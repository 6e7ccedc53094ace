#pragma once
// Turning and mirroring an animated GIF frame by frame. Each frame is drawn onto a canvas of the logical
// screen in play order (its position, its transparency, the previous frame's restore-to-background), and a
// turned or mirrored copy of the whole canvas becomes the output frame. So every output frame covers the
// whole (turned) screen, whatever the size and position of its source frame.
//
// The canvas is kept in true colour, so frames with different local palettes compose with their real
// colours; the GIF writer reduces each output frame with the palette mode of the settings.

#include <functional>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/imaging/fast_bmp.h"
#include "core/source_edit/rotation.h"

namespace lumetra::source_edit {

struct ComposedGifFrame {
    TFastBMP picture;  // the whole canvas, turned or mirrored
    bool has_graphic_control = false;
    int delay = 0;     // hundredths of a second, as in the source frame
    int disposal = 0;  // as in the source frame
};

struct ComposedGif {
    int width = 0;  // the turned logical screen
    int height = 0;
    int loop_count = -1;  // the source's: -1 no looping extension, 0 for ever
    std::vector<ComposedGifFrame> frames;
};

// Called after each frame of a quarter turn with the share done, 0..100.
using GifProgress = std::function<void(int percent)>;

ComposedGif gif_transform(const codecs::GifAnimation& gif, Transform t, const GifProgress& progress = {});
ComposedGif gif_rotation(const codecs::GifAnimation& gif, bool clockwise, const GifProgress& progress = {});
ComposedGif gif_mirror(const codecs::GifAnimation& gif, bool vertical);

}  // namespace lumetra::source_edit
