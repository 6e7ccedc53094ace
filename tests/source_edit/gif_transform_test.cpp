// Animated GIFs turned frame by frame: full-screen composites with positions, transparency and disposal
// honoured, timing and looping kept.

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/source_edit/gif_transform.h"

namespace lumetra::source_edit {
namespace {

using codecs::GifAnimation;
using codecs::GifFrame;
using codecs::PaletteColor;

const std::vector<PaletteColor> kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};

GifFrame Solid(int left, int top, int w, int h, uint8_t index, int delay, int disposal = 1) {
    GifFrame f;
    f.left = left, f.top = top, f.width = w, f.height = h;
    f.palette = kPalette;
    f.indexes.assign(static_cast<size_t>(w) * h, index);
    f.has_graphic_control = true;
    f.delay = delay;
    f.disposal = disposal;
    return f;
}

bool Is(const TFColor& c, PaletteColor p) { return c.r == p.r && c.g == p.g && c.b == p.b; }
constexpr PaletteColor kWhite{255, 255, 255};

// Screen 6 × 4. Frame 0 red background; frame 1 a green 2 × 2 patch at (1, 1) with transparent corner and
// restore-to-background; frame 2 a blue 1 × 1 at (5, 3); frame 3 has no size; frame 4 without graphic
// control, colour 3 at (0, 0).
GifAnimation FiveFrames() {
    GifAnimation g;
    g.screen_width = 6;
    g.screen_height = 4;
    g.loop_count = 0;
    g.frames.push_back(Solid(0, 0, 6, 4, 0, 10));
    GifFrame patch = Solid(1, 1, 2, 2, 1, 20, 2);
    patch.transparent = true;
    patch.transparent_index = 3;
    patch.indexes[3] = 3;  // bottom-right of the patch is see-through
    g.frames.push_back(patch);
    g.frames.push_back(Solid(5, 3, 1, 1, 2, 30));
    GifFrame empty = Solid(0, 0, 0, 0, 0, 40);
    g.frames.push_back(empty);
    GifFrame plain = Solid(0, 0, 1, 1, 3, 0);
    plain.has_graphic_control = false;
    g.frames.push_back(plain);
    return g;
}

TEST(GifTransform, ComposesFramesInPlayOrderAndKeepsTiming) {
    GifAnimation g = FiveFrames();
    g.frames.push_back(Solid(0, 0, 1, 1, 0, 50));
    g.frames.erase(g.frames.begin() + 3);  // five frames that all draw
    ComposedGif out = gif_mirror(g, false);
    ASSERT_EQ(out.frames.size(), 5u);
    EXPECT_EQ(out.loop_count, 0);
    EXPECT_EQ(out.width, 6);
    EXPECT_EQ(out.height, 4);
    const int delays[] = {10, 20, 30, 0, 50};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(out.frames[k].delay, delays[k]) << k;
        EXPECT_EQ(out.frames[k].picture.Width, 6);
        EXPECT_EQ(out.frames[k].picture.Height, 4);
    }
    EXPECT_FALSE(out.frames[3].has_graphic_control);

    // Mirrored left to right: screen x becomes 5 − x.
    const TFastBMP& f1 = out.frames[1].picture;
    EXPECT_TRUE(Is(f1.at(5 - 1, 1), kPalette[1]));  // patch
    EXPECT_TRUE(Is(f1.at(5 - 2, 2), kPalette[0]));  // transparent pixel shows frame 0's red
    EXPECT_TRUE(Is(f1.at(5 - 0, 0), kPalette[0]));  // outside the patch

    // Frame 1 restores to background: frame 2 starts from white and shows only its own pixel.
    const TFastBMP& f2 = out.frames[2].picture;
    EXPECT_TRUE(Is(f2.at(5 - 5, 3), kPalette[2]));
    EXPECT_TRUE(Is(f2.at(5 - 1, 1), kWhite));
    EXPECT_TRUE(Is(f2.at(5 - 0, 0), kWhite));
}

TEST(GifTransform, QuarterTurnSwapsTheScreenAndSkipsEmptyFrames) {
    int calls = 0, last = -1;
    ComposedGif out = gif_rotation(FiveFrames(), true, [&](int p) {
        ++calls;
        EXPECT_GT(p, last);
        last = p;
    });
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(last, 100);
    ASSERT_EQ(out.frames.size(), 4u);  // the frame of zero size is skipped
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 6);
    // Clockwise: screen (x, y) lands on (H − 1 − y, x) with H = 4.
    const TFastBMP& f0 = out.frames[0].picture;
    ASSERT_EQ(f0.Width, 4);
    ASSERT_EQ(f0.Height, 6);
    EXPECT_TRUE(Is(f0.at(3, 0), kPalette[0]));
    const TFastBMP& f2 = out.frames[2].picture;
    EXPECT_TRUE(Is(f2.at(4 - 1 - 3, 5), kPalette[2]));  // blue pixel from (5, 3)
    // The skipped frame leaves the disposal of frame 2 (keep) in force: frame 4 draws over frame 2's canvas.
    const TFastBMP& f3 = out.frames[3].picture;
    EXPECT_TRUE(Is(f3.at(3, 0), kPalette[3]));
    EXPECT_TRUE(Is(f3.at(0, 5), kPalette[2]));
    EXPECT_EQ(out.frames[3].delay, 0);
}

TEST(GifTransform, HostileFramesAreClippedOrRefused) {
    GifAnimation g;
    g.screen_width = 4;
    g.screen_height = 4;
    GifFrame outside = Solid(-2, 3, 5, 3, 1, 5);  // partly off the screen
    outside.indexes[0] = 200;                    // past the palette
    g.frames.push_back(outside);
    ComposedGif out = gif_mirror(g, true);
    ASSERT_EQ(out.frames.size(), 1u);
    EXPECT_TRUE(Is(out.frames[0].picture.at(0, 0), kPalette[1]));  // (0, 3) mirrored to row 0
    EXPECT_EQ(out.loop_count, -1);                                   // a GIF that played once still does

    GifFrame short_data = Solid(0, 0, 2, 2, 0, 5);
    short_data.indexes.resize(3);
    g.frames = {short_data};
    EXPECT_THROW(gif_mirror(g, false), Error);
    g.screen_width = 0;
    EXPECT_THROW(gif_mirror(g, false), Error);
}

}  // namespace
}  // namespace lumetra::source_edit
