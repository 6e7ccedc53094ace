// Fuzzes GIF playback: whatever frames giflib reads (any position, size, disposal, transparency), laying
// them on the screen stays inside the buffers, through two rounds of the animation.

#include <cstddef>
#include <cstdint>

#include "core/codecs/gif_playback.h"
#include "core/codecs/read_gif.h"
#include "core/base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        lumetra::codecs::GifPlayer player(lumetra::codecs::ReadGifAnimationMemory({data, size}, 1 << 20), 1 << 22);
        for (int i = 0; i < 2 * player.frame_count() && i < 64; ++i) player.Advance();
    } catch (const lumetra::Error&) {
    }
    return 0;
}
