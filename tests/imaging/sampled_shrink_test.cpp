// The sampled shrink of the batch window's previews: where its samples fall, how they are averaged, and the
// size a picture is fitted to.

#include "core/imaging/sampled_shrink.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumetra {
namespace {

// A picture whose red channel is `red` (rows top-down), blue the column and green the row.
Bitmap Picture(const std::vector<std::vector<int>>& red) {
    Bitmap p(int(red[0].size()), int(red.size()));
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) p.at(x, y) = {uint8_t(x), uint8_t(y), uint8_t(red[y][x])};
    return p;
}

TEST(SampledShrink, SamplesAreAveragedExactlyWhereTheyFall) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> red;
        int width, height;
        std::vector<int> want;  // red of the output, row by row
    };
    std::vector<int> odd_columns;
    for (int x = 0; x < 16; ++x) odd_columns.push_back(x % 2 ? 200 : 0);
    const Case cases[] = {
        // Blocks of 4 × 4: the 16 samples are the 16 pixels; 24 / 16 truncates to 1.
        {"4 x 4 blocks", {{0, 0, 0, 8, 1, 1, 1, 1}, {0, 0, 0, 8, 1, 1, 1, 1}, {0, 0, 0, 8, 1, 1, 1, 1},
                          {0, 0, 0, 0, 1, 1, 1, 1}}, 2, 1, {1, 1}},
        // Blocks 8 wide: the samples are the odd columns only.
        {"every other column", {odd_columns, odd_columns, odd_columns, odd_columns}, 2, 1, {200, 200}},
        // Three columns: samples at columns 0, 1, 1, 2, so the middle one counts twice.
        {"three to one", {{0, 0, 160}, {0, 0, 160}, {0, 0, 160}}, 1, 1, {40}},
        {"three to one, middle", {{0, 160, 0}, {0, 160, 0}, {0, 160, 0}}, 1, 1, {80}},
        // The same size gives the picture back.
        {"same size", {{10, 20}, {30, 40}}, 2, 2, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        const Bitmap shrunk = SampledShrink(Picture(c.red), c.width, c.height);
        ASSERT_EQ(shrunk.Width, c.width) << c.what;
        ASSERT_EQ(shrunk.Height, c.height) << c.what;
        std::vector<int> red;
        for (int y = 0; y < shrunk.Height; ++y)
            for (int x = 0; x < shrunk.Width; ++x) red.push_back(shrunk.at(x, y).r);
        EXPECT_EQ(red, c.want) << c.what;
    }
    // Blue is the column: the samples of a 4-wide block average 1.5, truncated to 1, and 5.5 to 5.
    const Bitmap shrunk = SampledShrink(Picture({{0, 0, 0, 0, 0, 0, 0, 0}}), 2, 1);
    EXPECT_EQ(shrunk.at(0, 0).b, 1);
    EXPECT_EQ(shrunk.at(1, 0).b, 5);
    EXPECT_TRUE(SampledShrink(Bitmap(), 4, 4).empty());
}

TEST(SampledShrink, PicturesAreFittedWithoutEnlarging) {
    struct Case {
        int W, H, box_w, box_h, want_w, want_h;
    };
    const Case cases[] = {
        {6000, 4000, 389, 291, 389, 259},  // the width decides
        {3000, 4000, 389, 291, 218, 291},  // the height decides: int(3000 · 0.07275) = 218
        {100, 50, 389, 291, 100, 50},      // smaller than the box: kept
        {100000, 10, 389, 291, 389, 1},    // a sliver keeps one row
    };
    for (const Case& c : cases) {
        const ShrunkSize s = FitWithin(c.W, c.H, c.box_w, c.box_h);
        EXPECT_EQ(s.width, c.want_w) << c.W << "x" << c.H;
        EXPECT_EQ(s.height, c.want_h) << c.W << "x" << c.H;
    }
}

}  // namespace
}  // namespace lumetra
