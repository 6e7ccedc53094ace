// Filtered resampling: flat areas stay flat, the box filter averages, and results do not depend on luck.

#include "core/imaging/filtered_resample.h"

#include <gtest/gtest.h>

#include "test_pictures.h"

namespace lumetra {
namespace {

TEST(FilteredResize, FlatPicturesStayFlatWithEveryFilter) {
    for (auto f : {ResampleFilter::Box, ResampleFilter::Hermite, ResampleFilter::Lanczos3})
        for (auto [w, h] : {std::pair{3, 5}, std::pair{40, 17}, std::pair{1, 1}, std::pair{97, 2}}) {
            Bitmap src = test::Solid(23, 14, {12, 128, 250}), dst(w, h);
            FilteredResize(src, dst, f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_TRUE(test::SamePixel(dst.at(x, y), {12, 128, 250})) << int(f) << " " << w << "x" << h;
        }
}

TEST(FilteredResize, BoxHalvingAveragesTwoByTwoBlocks) {
    Bitmap src = test::Gradient(8, 6), dst(4, 3);
    FilteredResize(src, dst, ResampleFilter::Box);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // b = mean(2x, 2x + 1) = 2x + ½ and g = 2y + ½ both round half to even, down to 2x and 2y.
            EXPECT_EQ(dst.at(x, y).b, 2 * x) << x;
            EXPECT_EQ(dst.at(x, y).g, 2 * y) << y;
        }
}

TEST(FilteredResize, SameSizeIsACopyAndLanczosKeepsEdgesSharp) {
    Bitmap src = test::Gradient(16, 16), same(16, 16);
    FilteredResize(src, same, ResampleFilter::Lanczos3);
    EXPECT_TRUE(test::SamePixels(src, same));

    // A hard black/white edge enlarged ×4: Lanczos overshoots and is clamped, never wraps around.
    Bitmap edge(8, 1), big(32, 1);
    for (int x = 4; x < 8; ++x) edge.at(x, 0) = {255, 255, 255};
    FilteredResize(edge, big, ResampleFilter::Lanczos3);
    EXPECT_EQ(big.at(0, 0).r, 0);
    EXPECT_EQ(big.at(31, 0).r, 255);
    for (int x = 1; x < 32; ++x) EXPECT_GE(big.at(x, 0).r + 8, big.at(x - 1, 0).r) << "monotone up to ringing";
}

}  // namespace
}  // namespace lumetra
