#pragma once
// Playing an animated GIF: the frames laid one after another onto the logical screen, as a viewer shows
// them. The file is decoded once (ReadGifAnimation); each step then only draws one frame's rectangle, so a
// long animation costs its palette indexes in memory, not a full picture per frame.
//
// What each step shows follows GIF89a: a frame's transparent pixels leave the screen as it was; after a
// frame has been shown, its disposal method applies to its rectangle — 0 and 1 leave it, 2 clears it to the
// background (transparent, as browsers do), 3 puts back what was there before the frame was drawn. The
// screen starts transparent and is cleared again when the animation starts over.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/codecs/image_data.h"
#include "core/imaging/bitmap.h"

namespace lumetra::codecs {

class GifPlayer {
public:
    // Takes the frames as read; shows frame 0. Throws lumetra::Error for an animation without frames, a
    // frame whose pixel data does not match its size, or a screen of more than `max_pixels` pixels.
    explicit GifPlayer(GifAnimation animation, int64_t max_pixels = 268'000'000);

    int frame_count() const { return static_cast<int>(animation_.frames.size()); }
    int width() const { return screen_.Width; }
    int height() const { return screen_.Height; }
    int loop_count() const { return animation_.loop_count; }  // -1 no looping extension, 0 forever

    // The frame shown now (0-based) and the screen as it shows: colours (black where transparent) and an
    // alpha plane of width × height bytes, 0 transparent and 255 drawn.
    int index() const { return index_; }
    const Bitmap& picture() const { return screen_; }
    const std::vector<uint8_t>& alpha() const { return alpha_; }
    // The shown frame's delay in hundredths of a second as stored (0 when it has none), and whether it had
    // a graphic-control block at all.
    int delay() const { return animation_.frames[static_cast<size_t>(index_)].delay; }
    bool has_delay() const { return animation_.frames[static_cast<size_t>(index_)].has_graphic_control; }

    // Shows the next frame; after the last, frame 0 on a cleared screen.
    void Advance();
    // Shows frame 0 on a cleared screen.
    void Restart();

private:
    void Clear();
    void Draw(const GifFrame& frame);
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    Rect Clip(const GifFrame& frame) const;

    GifAnimation animation_;
    Bitmap screen_;
    std::vector<uint8_t> alpha_;
    int index_ = 0;
    // What the current frame's rectangle held before it was drawn (disposal 3 only).
    Bitmap saved_;
    std::vector<uint8_t> saved_alpha_;
};

// ReadGifAnimation followed by a player: what the viewer opens.
GifPlayer OpenGifPlayer(const std::filesystem::path& path, int64_t max_pixels = 268'000'000);

}  // namespace lumetra::codecs
