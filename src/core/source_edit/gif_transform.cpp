/*
 * Composes each GIF frame onto one white true-colour canvas of the logical screen and emits a
 * turned or mirrored copy of that canvas per frame. The canvas persists across frames, so each
 * output frame shows everything drawn so far. Delays, disposals and the loop count are carried
 * over from the source. gif_rotation and gif_mirror only choose the Transform.
 */
#include "core/source_edit/gif_transform.h"

#include <algorithm>
#include <string>

#include "core/error.h"
#include "core/imaging/rounding.h"

namespace lumetra::source_edit {

namespace {

// White fills the canvas at the start and wherever disposal 2 clears it.
constexpr TFColor kWhite{255, 255, 255};
constexpr TFColor kBlack{0, 0, 0};

// The frame's pixels over the canvas at the frame's position, clipped to the screen; transparent pixels
// leave the canvas as it is. An index past the palette shows black, as most viewers do.
void DrawFrame(TFastBMP& canvas, const codecs::GifFrame& f) {
    // A 10 × 4 frame needs 40 indexes; fewer would let the row pointer read past the vector.
    const std::size_t expected = static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height);
    if (f.indexes.size() < expected) throw Error("A GIF frame holds fewer pixels than its size needs.");
    // The frame rectangle is clipped to the canvas in 64 bits. For example, left −3, width 10 on a
    // 5-wide canvas draws columns 0 to 4 from source columns 3 to 7.
    const int x0 = std::max(f.left, 0), y0 = std::max(f.top, 0);
    const int x1 = std::min<int64_t>(int64_t{f.left} + f.width, canvas.Width);
    const int y1 = std::min<int64_t>(int64_t{f.top} + f.height, canvas.Height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* src = f.indexes.data() + static_cast<std::size_t>(y - f.top) * f.width;
        TFColor* dst = canvas.Pixels[y];
        for (int x = x0; x < x1; ++x) {
            const uint8_t i = src[x - f.left];
            if (f.transparent && i == f.transparent_index) continue;
            if (i < f.palette.size()) {
                const codecs::PaletteColor& c = f.palette[i];
                // The palette's channels are stored in blue, green, red order, the order TFColor
                // is built in throughout this file.
                dst[x] = TFColor{c.b, c.g, c.r};
            } else {
                dst[x] = kBlack;
            }
        }
    }
}

}  // namespace

ComposedGif gif_transform(const codecs::GifAnimation& gif, Transform t, const GifProgress& progress) {
    // The bounds are TFastBMP's limits, checked in 64 bits before the canvas is allocated.
    if (gif.screen_width <= 0 || gif.screen_height <= 0 || gif.screen_width > TFastBMP::kMaxSide ||
        gif.screen_height > TFastBMP::kMaxSide ||
        int64_t{gif.screen_width} * gif.screen_height > TFastBMP::kMaxPixels)
        throw Error("The GIF's screen size is invalid: " + std::to_string(gif.screen_width) + " x " +
                    std::to_string(gif.screen_height) + ".");
    ComposedGif out;
    // A quarter turn swaps the sides: a 320 × 200 screen becomes 200 × 320.
    out.width = IsQuarterTurn(t) ? gif.screen_height : gif.screen_width;
    out.height = IsQuarterTurn(t) ? gif.screen_width : gif.screen_height;
    out.loop_count = gif.loop_count;

    TFastBMP canvas(gif.screen_width, gif.screen_height);
    canvas.Fill(kWhite);
    // The disposal that applies before the next frame is drawn: the last drawn frame's, "none" when it had
    // no graphic control extension. Before the first frame it is the first frame's own.
    const codecs::GifFrame* previous = gif.frames.empty() ? nullptr : &gif.frames.front();
    const std::size_t count = gif.frames.size();
    for (std::size_t k = 0; k < count; ++k) {
        const codecs::GifFrame& frame = gif.frames[k];
        // Only quarter turns report progress; frame 2 of 8 reports 25.
        if (progress && IsQuarterTurn(t))
            progress(static_cast<int>(Round(static_cast<double>(k + 1) / static_cast<double>(count) * 100.0)));
        // A frame with no area yields no output frame and does not become the previous frame for
        // disposal.
        if (frame.width <= 0 || frame.height <= 0) continue;
        // Only disposal 2 clears the canvas, and only when the previous frame carried a graphic
        // control extension.
        if (previous && previous->has_graphic_control && previous->disposal == 2) canvas.Fill(kWhite);
        previous = &frame;
        DrawFrame(canvas, frame);

        ComposedGifFrame composed;
        composed.picture = Apply(canvas, t);
        composed.has_graphic_control = frame.has_graphic_control;
        // Without a graphic control extension, delay and disposal keep their default of 0.
        if (frame.has_graphic_control) {
            composed.delay = frame.delay;
            composed.disposal = frame.disposal;
        }
        out.frames.push_back(std::move(composed));
    }
    return out;
}

ComposedGif gif_rotation(const codecs::GifAnimation& gif, bool clockwise, const GifProgress& progress) {
    return gif_transform(gif, clockwise ? Transform::RotateClockwise : Transform::RotateCounterClockwise, progress);
}

ComposedGif gif_mirror(const codecs::GifAnimation& gif, bool vertical) {
    return gif_transform(gif, vertical ? Transform::FlipVertical : Transform::FlipHorizontal);
}

}  // namespace lumetra::source_edit
