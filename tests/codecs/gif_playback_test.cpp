// Animated GIF playback: frames laid on the logical screen with transparency and every disposal method,
// read once, with their delays.

#include "core/codecs/gif_playback.h"

#include <gtest/gtest.h>

#include <string>

#include "../support/hand_built_gif.h"
#include "core/codecs/read_gif.h"
#include "core/base/error.h"

namespace lumetra::codecs {
namespace {

using testing::GifFrameSpec;
using testing::HandBuiltGif;

// One letter per screen pixel: r g b w for drawn red, green, blue, white; '.' for transparent.
std::string Screen(const GifPlayer& p) {
    std::string s;
    for (int y = 0; y < p.height(); ++y) {
        if (y) s += '|';
        for (int x = 0; x < p.width(); ++x) {
            if (p.alpha()[static_cast<size_t>(y * p.width() + x)] == 0) {
                const Bgr c = p.picture().at(x, y);
                s += (c.r | c.g | c.b) == 0 ? '.' : '?';  // transparent shows black
                continue;
            }
            const Bgr c = p.picture().at(x, y);
            s += c.r == 255 && c.g == 255 ? 'w' : c.r == 255 ? 'r' : c.g == 255 ? 'g' : c.b == 255 ? 'b' : '?';
        }
    }
    return s;
}

// Screen 4 × 2. Frame 0 paints it red and stays; frame 1 covers (1, 0)–(2, 0) with green and a transparent
// pixel and is restored to the previous picture afterwards; frame 2 puts blue at (0, 1) and is cleared to the
// background; frame 3 (no graphic control) puts white at (3, 1).
std::vector<uint8_t> OptimisedAnimation() {
    return HandBuiltGif(4, 2, {
        GifFrameSpec{0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}, true, 10, 1, -1},
        GifFrameSpec{1, 0, 2, 1, {2, 4}, true, 20, 3, 4},
        GifFrameSpec{0, 1, 1, 1, {3}, true, 30, 2, -1},
        GifFrameSpec{3, 1, 1, 1, {4}, false, 0, 0, -1},
    });
}

TEST(GifPlayback, FramesAreLaidOnTheScreenWithTransparencyAndDisposal) {
    GifPlayer player(ReadGifAnimationMemory(OptimisedAnimation()));
    ASSERT_EQ(player.frame_count(), 4);
    ASSERT_EQ(player.width(), 4);
    ASSERT_EQ(player.height(), 2);
    const struct {
        const char* screen;
        int delay;
        bool has_delay;
    } want[] = {
        {"rrrr|rrrr", 10, true},
        {"rgrr|rrrr", 20, true},  // the transparent pixel leaves red
        {"rrrr|brrr", 30, true},  // frame 1's rectangle restored to what was before it
        {"rrrr|.rrw", 0, false},  // frame 2's pixel cleared to transparent
        {"rrrr|rrrr", 10, true},  // starting over on a cleared screen
        {"rgrr|rrrr", 20, true},
    };
    for (int step = 0; step < 6; ++step) {
        EXPECT_EQ(player.index(), step % 4);
        EXPECT_EQ(Screen(player), want[step].screen) << "step " << step;
        EXPECT_EQ(player.delay(), want[step].delay) << "step " << step;
        EXPECT_EQ(player.has_delay(), want[step].has_delay) << "step " << step;
        player.Advance();
    }
    player.Restart();
    EXPECT_EQ(player.index(), 0);
    EXPECT_EQ(Screen(player), "rrrr|rrrr");
}

TEST(GifPlayback, RestoreToPreviousKeepsTransparencyAndFramesOutsideTheScreenAreClipped) {
    // Frame 0 covers only the left half; frame 1 (restore previous) paints the whole screen blue; frame 2
    // hangs over the right and bottom edges.
    GifPlayer player(ReadGifAnimationMemory(HandBuiltGif(2, 2, {
        GifFrameSpec{0, 0, 1, 2, {1, 1}, true, 5, 1, -1},
        GifFrameSpec{0, 0, 2, 2, {3, 3, 3, 3}, true, 5, 3, -1},
        GifFrameSpec{1, 1, 3, 3, {2, 2, 2, 2, 2, 2, 2, 2, 2}, true, 5, 0, -1},
    })));
    EXPECT_EQ(Screen(player), "r.|r.");
    player.Advance();
    EXPECT_EQ(Screen(player), "bb|bb");
    player.Advance();
    EXPECT_EQ(Screen(player), "r.|rg");
}

TEST(GifPlayback, DamagedInputIsRefusedWithAMessage) {
    EXPECT_THROW(GifPlayer(GifAnimation{}), Error);
    GifAnimation bad;
    bad.screen_width = bad.screen_height = 2;
    GifFrame f;
    f.width = f.height = 2;
    f.indexes = {1};  // too few
    bad.frames.push_back(f);
    EXPECT_THROW(GifPlayer(std::move(bad)), Error);

    // A tiny frame on a screen the header claims is huge: refused before the screen is allocated.
    GifAnimation huge;
    huge.screen_width = huge.screen_height = 30000;
    GifFrame dot;
    dot.width = dot.height = 1;
    dot.indexes = {0};
    huge.frames.push_back(dot);
    EXPECT_THROW(GifPlayer(std::move(huge), 1 << 24), Error);

    // A restore-to-previous frame entirely off the screen saves and restores nothing.
    GifAnimation off;
    off.screen_width = off.screen_height = 2;
    GifFrame outside;
    outside.left = 5;
    outside.width = outside.height = 1;
    outside.indexes = {0};
    outside.disposal = 3;
    off.frames = {outside, outside};
    GifPlayer player(std::move(off));
    player.Advance();
    player.Advance();
    EXPECT_EQ(player.index(), 0);
}

}  // namespace
}  // namespace lumetra::codecs
