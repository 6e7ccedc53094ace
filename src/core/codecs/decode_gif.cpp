// GIF: the probe walks the block structure (no LZW decoding) to count frames; decoding takes the first
// frame through giflib and places it on the logical screen.

#include <algorithm>
#include <string>

#include "core/codecs/decode_internal.h"
#include "core/codecs/read_gif.h"

namespace lumetra::codecs::detail {
namespace {

void SkipSubBlocks(ByteReader& r) {
    for (;;) {
        const uint8_t n = r.u8();
        if (n == 0) return;
        r.skip(n);
    }
}

}  // namespace

ImageInfo ProbeGif(std::span<const uint8_t> data) {
    ImageInfo info;
    ByteReader r(data, 6);
    info.width = r.le16();
    info.height = r.le16();
    const uint8_t packed = r.u8();
    r.skip(2);
    info.bits_per_sample = (packed & 7) + 1;
    info.samples_per_pixel = 1;
    if (packed & 0x80) r.skip(3u << ((packed & 7) + 1));
    int frames = 0;
    size_t block_at = r.pos();
    try {
        for (;;) {
            block_at = r.pos();
            const uint8_t block = r.u8();
            if (block == 0x3B) break;
            if (block == 0x21) {
                const uint8_t label = r.u8();
                if (label == 0xF9) {
                    const uint8_t n = r.u8();
                    auto gce = r.bytes(n);
                    if (n >= 4 && (gce[0] & 1)) info.has_alpha = true;
                }
                SkipSubBlocks(r);
            } else if (block == 0x2C) {
                r.skip(8);
                const uint8_t fp = r.u8();
                if (fp & 0x80) r.skip(3u << ((fp & 7) + 1));
                r.u8();  // LZW minimum code size
                SkipSubBlocks(r);
                ++frames;
            } else {
                // Readers stop here too; whatever follows (more frames, perhaps) is not read.
                info.warnings.push_back("unknown data after frame " + std::to_string(frames) + " is passed over");
                break;
            }
        }
    } catch (const Error&) {
        if (frames == 0) throw;  // a cut-off animation still shows its complete frames
        // A file that simply ends after a whole frame only lacks its trailer byte.
        if (block_at < data.size()) info.warnings.push_back("it ends within the block after frame " + std::to_string(frames));
    }
    if (frames == 0) Fail("The GIF file holds no picture.");
    info.frame_count = frames;
    // The first frame may lie partly outside a screen that claims to be smaller.
    return info;
}

DecodedImage DecodeGif(std::span<const uint8_t> data, const DecodeOptions& options) {
    GifAnimation anim = ReadGifAnimationMemory(data, options.max_pixels, 1);
    const GifFrame& f = anim.frames.front();
    const int w = std::max(anim.screen_width, f.left + f.width);
    const int h = std::max(anim.screen_height, f.top + f.height);
    const bool covers = f.left == 0 && f.top == 0 && f.width == w && f.height == h;
    DecodedImage image = NewPicture(w, h, f.transparent || !covers, options);
    if (!covers) std::fill(image.alpha.begin(), image.alpha.end(), 0);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* idx = f.indexes.data() + static_cast<size_t>(y) * f.width;
        BgrRow line = image.bitmap.Pixels[static_cast<size_t>(f.top + y)] + f.left;
        uint8_t* a = image.has_alpha() ? image.alpha.data() + static_cast<size_t>(f.top + y) * w + f.left : nullptr;
        for (int x = 0; x < f.width; ++x) {
            const uint8_t i = idx[x];
            const bool clear = f.transparent && i == f.transparent_index;
            if (i < f.palette.size() && !clear) {
                const PaletteColor c = f.palette[i];
                line[x] = {c.b, c.g, c.r};
            }
            if (a) a[x] = clear ? 0 : 255;
        }
    }
    DropOpaqueAlpha(image);
    return image;
}

}  // namespace lumetra::codecs::detail
