// The full-screen viewer's picture: fitted without enlarging, turned upright, and animations composited
// frame by frame exactly as the GIF player shows them.

#include <gtest/gtest.h>

#include <cstring>

#include "../support/hand_built_gif.h"
#include "../support/oriented_pictures.h"
#include "../support/temp_dir.h"
#include "core/base/error.h"
#include "core/codecs/encode.h"
#include "core/codecs/gif_playback.h"
#include "core/thumbnails/viewer_picture.h"

namespace lumetra::thumbnails {
namespace {

void Save(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    lumetra::testing::WriteAll(p, std::string(bytes.begin(), bytes.end()));
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height) return false;
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.Width) * 3) != 0) return false;
    return true;
}

TEST(ViewerPicture, ShrinksToFitAndNeverEnlarges) {
    const struct {
        int w, h, box_w, box_h;
        FitSize want;
    } cases[] = {
        {4000, 3000, 813, 480, {640, 480}},   // taller than the view: the height decides
        {3000, 4000, 813, 480, {360, 480}},
        {2000, 100, 813, 480, {813, 41}},     // a strip: the width decides, Round(40.65)
        {813, 480, 813, 480, {813, 480}},     // exactly the view
        {200, 100, 813, 480, {200, 100}},     // smaller pictures keep their own size
        {814, 10, 813, 480, {813, 10}},       // one pixel too wide; Round(9.99)
        {100000, 1, 813, 480, {813, 1}},      // never thinner than a pixel
        {50, 50, 0, 0, {50, 50}},             // no view yet: the picture's own size
        {0, 10, 813, 480, {0, 0}},
    };
    for (const auto& c : cases) {
        const FitSize got = ShrinkToFit(c.w, c.h, c.box_w, c.box_h);
        EXPECT_EQ(got.width, c.want.width) << c.w << " x " << c.h;
        EXPECT_EQ(got.height, c.want.height) << c.w << " x " << c.h;
    }
}

TEST(ViewerPicture, AnimationIntervalIsTheFirstDelayForEveryFrame) {
    EXPECT_EQ(AnimationInterval(5, 10), 100);
    EXPECT_EQ(AnimationInterval(2, 1), 10);
    EXPECT_EQ(AnimationInterval(5, 0), 0);   // a first frame without delay does not play
    EXPECT_EQ(AnimationInterval(1, 10), 0);  // a single picture does not play
}

// An optimised animation: a full first frame, then small patches with transparency and the three
// disposals, so each shown frame depends on the ones before it.
std::vector<uint8_t> OptimisedGif(int first_delay) {
    using lumetra::testing::GifFrameSpec;
    std::vector<GifFrameSpec> frames;
    frames.push_back({0, 0, 8, 6, std::vector<uint8_t>(48, 3), true, first_delay, 1, -1});
    frames.push_back({2, 1, 3, 2, {1, 0, 1, 1, 0, 1}, true, 50, 3, 0});   // red patch with holes, restore previous
    frames.push_back({4, 2, 2, 2, {2, 2, 2, 2}, true, 7, 2, -1});         // green, restore background
    frames.push_back({1, 4, 2, 2, {5, 5, 5, 5}, true, 0, 1, -1});         // yellow, kept
    frames.push_back({6, 0, 2, 2, {6, 6, 6, 6}, false, 0, 0, -1});        // no control block
    return lumetra::testing::HandBuiltGif(8, 6, frames);
}

TEST(ViewerPicture, AnimationFramesAreThePlayersCompositedFrames) {
    lumetra::testing::TempDir dir;
    const auto path = dir.path() / "anim.gif";
    Save(path, OptimisedGif(10));

    const ViewerPicture shown = LoadViewerPicture(path, 813, 480);
    ASSERT_EQ(shown.frames.size(), 5u);
    EXPECT_EQ(shown.interval_ms, 100);  // frame 0's delay, though the others differ
    EXPECT_TRUE(shown.animated());
    EXPECT_EQ(shown.width, 8);

    codecs::GifPlayer player = codecs::OpenGifPlayer(path);
    for (int k = 0; k < 5; ++k) {
        if (k > 0) player.Advance();
        EXPECT_TRUE(SamePixels(shown.frames[static_cast<size_t>(k)], player.picture())) << "frame " << k;
    }
    // Frame 1 really shows frame 0 through its transparent holes.
    EXPECT_EQ(shown.frames[1].at(3, 1).r, 0);
    EXPECT_EQ(shown.frames[1].at(3, 1).b, 255);

    // Too large for the memory allowed: the first frame, still.
    const ViewerPicture still = LoadViewerPicture(path, 813, 480, 8 * 6 * 3 * 4);
    EXPECT_EQ(still.frames.size(), 1u);
    EXPECT_FALSE(still.animated());

    // A first frame without delay does not play.
    Save(path, OptimisedGif(0));
    EXPECT_FALSE(LoadViewerPicture(path, 813, 480).animated());
}

TEST(ViewerPicture, PhotosAreUprightAndFitted) {
    lumetra::testing::TempDir dir;
    // A 64 × 32 picture stored sideways (orientation 6): upright it is 64 × 32.
    const Bitmap upright = lumetra::testing::FourQuarters(64, 32);
    const auto sideways = dir.path() / "sideways.jpg";
    Save(sideways, lumetra::testing::JpegWithExif(lumetra::testing::StoredFor(upright, 6),
                                                  lumetra::testing::OrientationExif(6)));
    ViewerPicture p = LoadViewerPicture(sideways, 813, 480);
    ASSERT_EQ(p.frames.size(), 1u);
    EXPECT_EQ(p.frames[0].Width, 64);
    EXPECT_EQ(p.frames[0].Height, 32);
    EXPECT_FALSE(p.animated());
    const Bgr top_left = p.frames[0].at(4, 4);  // red in the upright picture
    EXPECT_GT(top_left.r, 200);
    EXPECT_LT(top_left.b, 60);

    // Shrunk: a 64 × 32 view of 16 × 16 gives 16 × 8, the quarters still in place.
    p = LoadViewerPicture(sideways, 16, 16);
    EXPECT_EQ(p.frames[0].Width, 16);
    EXPECT_EQ(p.frames[0].Height, 8);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 32);
    EXPECT_GT(p.frames[0].at(12, 6).r, 200);  // white bottom right
    EXPECT_GT(p.frames[0].at(12, 6).b, 200);

    const auto text = dir.path() / "notes.jpg";
    lumetra::testing::WriteAll(text, "not a picture");
    EXPECT_THROW(LoadViewerPicture(text, 813, 480), Error);
}

}  // namespace
}  // namespace lumetra::thumbnails
