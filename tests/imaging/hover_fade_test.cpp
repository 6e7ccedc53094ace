/*
 * Tests the hover fade: BlendHoverFrame mixes a normal and a hover byte by a 0–255 weight using an
 * arithmetic right shift, and HoverFade steps that weight frame by frame after Enter, Leave or
 * StopAtHover. Each Tick returns a blend frame until the fade lands on a final hover or normal
 * frame.
 */
#include "core/imaging/hover_fade.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumetra {
namespace {

// Each expected value is n + ((h - n) * weight >> 8); a negative product shifts toward minus
// infinity, so fading down lands one below a truncating division.
TEST(HoverFade, BlendShiftsTowardMinusInfinity) {
    struct Case { uint8_t n, h; int weight; uint8_t want; };
    const Case cases[] = {
        {100, 200, 0, 100},    // weight 0 is the normal picture
        {100, 200, 128, 150},  // 128 * 100 >> 8 = 50
        {200, 100, 128, 150},  // -12800 >> 8 = -50
        {200, 199, 10, 199},   // -10 >> 8 = -1, not 0: the shift rounds down
        {0, 255, 255, 254},    // 255 * 255 >> 8 = 254: the blend never quite reaches the hover picture
        {255, 0, 255, 0},      // -65025 >> 8 = -255 (-254.004 rounded down)
    };
    for (const auto& c : cases) {
        uint8_t out = 0;
        BlendHoverFrame(&c.n, &c.h, &out, 1, c.weight);
        EXPECT_EQ(out, c.want) << int(c.n) << "->" << int(c.h) << " at " << c.weight;
    }
}

TEST(HoverFade, EnteringShowsTwentySixStepsThenTheHoverFrame) {
    HoverFade fade;
    fade.Enter();
    std::vector<int> weights;
    HoverFade::Frame frame;
    while ((frame = fade.Tick()).show == HoverFade::Show::kBlend) weights.push_back(frame.weight);
    // The loop keeps the first non-blend frame in frame; weights 0, 10, … 250 make 26 blend frames
    // before the jump to 255.
    ASSERT_EQ(weights.size(), 26u);
    for (size_t i = 0; i < weights.size(); ++i) EXPECT_EQ(weights[i], int(i) * 10);
    EXPECT_EQ(frame.show, HoverFade::Show::kHover);
    EXPECT_FALSE(fade.running());
    EXPECT_EQ(fade.weight(), 255);

    fade.Leave();
    weights.clear();
    while ((frame = fade.Tick()).show == HoverFade::Show::kBlend) weights.push_back(frame.weight);
    // Leaving counts down by 10 from 255, so 255, 245, … 5 is again 26 frames.
    ASSERT_EQ(weights.size(), 26u);
    EXPECT_EQ(weights.front(), 255);
    EXPECT_EQ(weights.back(), 5);
    EXPECT_EQ(frame.show, HoverFade::Show::kNormal);
    EXPECT_EQ(fade.weight(), 0);
}

TEST(HoverFade, LeavingHalfWayTurnsTheFadeRound) {
    HoverFade fade;
    fade.Enter();
    for (int i = 0; i < 5; ++i) fade.Tick();  // 0 … 40 shown, weight now 50
    fade.Leave();
    std::vector<int> weights;
    HoverFade::Frame frame;
    while ((frame = fade.Tick()).show == HoverFade::Show::kBlend) weights.push_back(frame.weight);
    // Leave turns round from the current weight 50 instead of restarting at 255.
    EXPECT_EQ(weights, (std::vector<int>{50, 40, 30, 20, 10, 0}));
    EXPECT_EQ(frame.show, HoverFade::Show::kNormal);
}

TEST(HoverFade, PressEndsAtTheHoverWeight) {
    HoverFade fade;
    fade.Enter();
    fade.Tick();
    // The next Tick gives the hover picture with no further blend frames.
    fade.StopAtHover();
    EXPECT_FALSE(fade.running());
    EXPECT_EQ(fade.Tick().show, HoverFade::Show::kHover);
}

}  // namespace
}  // namespace lumetra
