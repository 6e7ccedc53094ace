/*
 * Implements GifPlayer. The constructor checks the frames and the screen size and allocates the
 * screen and alpha plane, then Restart clears them and draws frame 0. Advance applies the shown
 * frame's disposal to its rectangle and then draws the next frame. Draw saves the rectangle into
 * saved_ and saved_alpha_ before drawing a disposal-3 frame, and Advance copies it back. Clip
 * keeps every rectangle inside the screen, so all row copies stay in range.
 */
#include "core/codecs/gif_playback.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/codecs/read_gif.h"
#include "core/base/error.h"

namespace lumetra::codecs {

GifPlayer::GifPlayer(GifAnimation animation, int64_t max_pixels) : animation_(std::move(animation)) {
    if (animation_.frames.empty()) throw Error("The GIF holds no picture.");
    // The screen is the logical screen, grown to hold the first frame where the screen claims less (as the
    // still decode does).
    const GifFrame& first = animation_.frames.front();
    // Only the first frame grows the screen: a 100×80 screen with a first frame at left 90, width
    // 20 becomes 110 wide; later frames that overhang are clipped instead.
    int w = std::max(animation_.screen_width, first.left + first.width);
    int h = std::max(animation_.screen_height, first.top + first.height);
    // Every frame is checked before anything is drawn, because Draw reads f.indexes row by row at
    // stride f.width and trusts this size.
    for (const GifFrame& f : animation_.frames)
        if (f.width < 0 || f.height < 0 ||
            f.indexes.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
            throw Error("A frame of the GIF is damaged (its pixel data does not match its size).");
    // The product is taken in 64 bits so that two large sides cannot overflow int before the limit
    // test.
    if (w <= 0 || h <= 0 || w > Bitmap::kMaxSide || h > Bitmap::kMaxSide ||
        static_cast<int64_t>(w) * h > Bitmap::kMaxPixels)
        throw Error("The GIF has no usable picture area.");
    // The screen is allocated whole, however small the frames: a header claiming a huge screen is refused
    // like a huge picture.
    if (static_cast<int64_t>(w) * h > max_pixels) throw Error("The GIF's screen is larger than the picture size limit.");
    screen_ = Bitmap(w, h);
    alpha_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    Restart();
}

// Left and top are clamped into [0, screen], and right and bottom into [x0, screen], so x1 >= x0
// always holds. The sum is taken in 64 bits against int overflow. For example, left -5 and width
// 10 on a 100-wide screen give 0..5, and left 120 gives 100..100, which is empty.
GifPlayer::Rect GifPlayer::Clip(const GifFrame& f) const {
    Rect r;
    r.x0 = std::clamp(f.left, 0, screen_.Width);
    r.y0 = std::clamp(f.top, 0, screen_.Height);
    r.x1 = static_cast<int>(std::clamp<int64_t>(int64_t{f.left} + f.width, r.x0, screen_.Width));
    r.y1 = static_cast<int>(std::clamp<int64_t>(int64_t{f.top} + f.height, r.y0, screen_.Height));
    return r;
}

void GifPlayer::Clear() {
    screen_.Fill({0, 0, 0});
    std::fill(alpha_.begin(), alpha_.end(), 0);
}

void GifPlayer::Draw(const GifFrame& f) {
    const Rect r = Clip(f);
    const size_t w = static_cast<size_t>(screen_.Width);
    const bool empty = r.x0 >= r.x1 || r.y0 >= r.y1;  // the frame lies outside the screen
    // The save must come before the drawing below. saved_ holds only the latest disposal-3 frame,
    // and each such frame overwrites it.
    if (f.disposal == 3 && !empty) {
        // Keep the rectangle as it is now, to put it back after the frame.
        saved_ = Bitmap(r.x1 - r.x0, r.y1 - r.y0);
        saved_alpha_.resize(static_cast<size_t>(saved_.Width) * static_cast<size_t>(std::max(saved_.Height, 0)));
        for (int y = r.y0; y < r.y1; ++y) {
            std::memcpy(saved_.row(y - r.y0), screen_.row(y) + static_cast<size_t>(r.x0) * 3,
                        static_cast<size_t>(r.x1 - r.x0) * 3);
            // saved_alpha_ rows are packed at saved_.Width bytes, matching the saved bitmap's
            // rows.
            std::memcpy(saved_alpha_.data() + static_cast<size_t>(y - r.y0) * saved_.Width,
                        alpha_.data() + y * w + r.x0, static_cast<size_t>(r.x1 - r.x0));
        }
    }
    if (empty) return;
    for (int y = r.y0; y < r.y1; ++y) {
        // Skips the frame's clipped-off rows and columns: with f.left = -5, r.x0 is 0, so reading
        // starts at the frame's column 5.
        const uint8_t* idx = f.indexes.data() + static_cast<size_t>(y - f.top) * f.width + (r.x0 - f.left);
        BgrRow line = screen_.Pixels[static_cast<size_t>(y)];
        uint8_t* a = alpha_.data() + y * w;
        for (int x = r.x0; x < r.x1; ++x, ++idx) {
            // Transparent pixels leave both colour and alpha as they were, so earlier frames show
            // through.
            if (f.transparent && *idx == f.transparent_index) continue;
            // An index beyond the palette draws black, as the still decode does.
            const PaletteColor c = *idx < f.palette.size() ? f.palette[*idx] : PaletteColor{};
            line[x] = {c.b, c.g, c.r};
            a[x] = 255;
        }
    }
}

// The clear must come before the draw, so that frame 0 always lands on a fully transparent screen,
// whatever the last frame disposed.
void GifPlayer::Restart() {
    Clear();
    index_ = 0;
    Draw(animation_.frames.front());
}

void GifPlayer::Advance() {
    const GifFrame& shown = animation_.frames[static_cast<size_t>(index_)];
    // After the last frame no disposal is applied; Restart clears the whole screen anyway.
    if (index_ + 1 >= frame_count()) {
        Restart();
        return;
    }
    const Rect r = Clip(shown);
    const size_t w = static_cast<size_t>(screen_.Width);
    if (r.x0 >= r.x1 || r.y0 >= r.y1) {
        // Nothing of the frame was on the screen: nothing to dispose of.
    } else if (shown.disposal == 2) {
        for (int y = r.y0; y < r.y1; ++y) {
            std::memset(screen_.row(y) + static_cast<size_t>(r.x0) * 3, 0, static_cast<size_t>(r.x1 - r.x0) * 3);
            std::memset(alpha_.data() + y * w + r.x0, 0, static_cast<size_t>(r.x1 - r.x0));
        }
    } else if (shown.disposal == 3 && saved_.Width == r.x1 - r.x0 && saved_.Height == r.y1 - r.y0) {
        for (int y = r.y0; y < r.y1; ++y) {
            std::memcpy(screen_.row(y) + static_cast<size_t>(r.x0) * 3, saved_.row(y - r.y0),
                        static_cast<size_t>(r.x1 - r.x0) * 3);
            std::memcpy(alpha_.data() + y * w + r.x0, saved_alpha_.data() + static_cast<size_t>(y - r.y0) * saved_.Width,
                        static_cast<size_t>(r.x1 - r.x0));
        }
    }
    // index_ advances before the draw, so index(), delay() and has_delay() describe the frame now
    // shown.
    ++index_;
    Draw(animation_.frames[static_cast<size_t>(index_)]);
}

GifPlayer OpenGifPlayer(const std::filesystem::path& path, int64_t max_pixels) {
    // Errors thrown by ReadGifAnimation pass through unchanged; only the player's own checks get
    // the path prefix.
    GifAnimation animation = ReadGifAnimation(path, max_pixels);
    try {
        return GifPlayer(std::move(animation), max_pixels);
    } catch (const Error& e) {
        throw Error("Cannot play \"" + path.string() + "\": " + e.what());
    }
}

}  // namespace lumetra::codecs
