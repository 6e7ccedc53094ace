/*
 * Reduces full-colour frames to palette pictures and passes them to one GifWriter, which the first
 * frame creates at its own size, writing a loop count of 0 first. When a frame's control asks for
 * transparency, its palette is held to 255 colours and a gap is opened at the transparent index,
 * so no drawn pixel uses it. Each frame is clipped to the first frame's screen and placed at the
 * top-left corner. Finish returns the encoded bytes.
 */
#include "core/codecs/write_gif_animation.h"

#include <algorithm>

#include "core/codecs/quantize.h"
#include "core/base/error.h"

namespace lumetra::codecs {

IndexedImage ReduceAnimationFrame(const Bitmap& picture, GifAnimationOption option, int reserved) {
    // Only an index from 0 to 255 can be held free. -1, or any other value, means no reservation
    // and the full 256 colours.
    const bool reserve = reserved >= 0 && reserved < 256;
    IndexedImage q;
    switch (option) {
        case GifAnimationOption::ColorJitter:
            q = DitherWebPalette(picture);
            break;
        case GifAnimationOption::OptimizePalette:
            // One colour fewer than 256 when reserving, which leaves room for the inserted gap.
            q = Quantize(picture, reserve ? 255 : 256, 0.0f,
                         std::span<const PaletteColor>(SystemColors().data(), SystemColors().size()));
            break;
        default:
            q = Quantize(picture, reserve ? 255 : 256, 0.0f);
            break;
    }
    if (!reserve) return q;
    // Open a gap at the reserved index: entries from there on move up by one.
    const size_t r = static_cast<size_t>(reserved);
    // A short palette only grows. For example, 20 colours with reserved 40 resizes to 41 entries:
    // indexes 0 to 19 are untouched, and entry 40 exists but no pixel uses it.
    if (q.palette.size() <= r) {
        q.palette.resize(r + 1);
        return q;
    }
    // With reserved 3, a blank colour becomes entry 3, old entries 3 and up move to 4 and up, and
    // every pixel index of 3 or more grows by one, so the picture looks the same. With at most 255
    // colours, the largest index after the shift is 255, which still fits uint8_t.
    q.palette.insert(q.palette.begin() + static_cast<std::ptrdiff_t>(r), PaletteColor{});
    for (uint8_t& v : q.indexes)
        if (v >= r) ++v;
    return q;
}

GifAnimationWriter::GifAnimationWriter(GifAnimationOption option) : option_(option) {}
GifAnimationWriter::~GifAnimationWriter() = default;

void GifAnimationWriter::AddFrame(const Bitmap& picture, const GifControl& control) {
    if (picture.empty()) throw Error("Cannot add an empty frame to an animated GIF.");
    if (!writer_) {
        writer_ = std::make_unique<GifWriter>(picture.Width, picture.Height);
        // The loop extension is written once, before any frame.
        writer_->PutLoop(0);
    }
    // The control's transparent index is reserved only when the control asks for transparency;
    // otherwise -1 is passed.
    IndexedImage q = ReduceAnimationFrame(picture, option_, control.transparent ? control.transparent_index : -1);
    const int w = std::min(q.width, writer_->screen_width());
    const int h = std::min(q.height, writer_->screen_height());
    // Rows are cut to the screen. A 120x80 frame on a 100x100 screen keeps the first 100 columns
    // of each of its 80 rows.
    if (w != q.width || h != q.height) {
        IndexedImage clipped;
        clipped.width = w;
        clipped.height = h;
        clipped.palette = q.palette;
        clipped.indexes.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(&q.indexes[static_cast<size_t>(y) * q.width], w, &clipped.indexes[static_cast<size_t>(y) * w]);
        q = std::move(clipped);
    }
    // Every frame is placed at the screen origin, and the control is passed on unchanged.
    writer_->PutFrame(q, 0, 0, &control);
    ++frames_;
}

std::vector<uint8_t> GifAnimationWriter::Finish() {
    if (!writer_) throw Error("The animated GIF has no frame to write.");
    return writer_->Finish();
}

}  // namespace lumetra::codecs
