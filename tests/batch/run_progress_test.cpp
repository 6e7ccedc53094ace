/*
 * Checks the batch run's progress line: photo number, count and file name, then a time-left guess
 * from the average seconds per finished photo times the photos not yet finished.
 */
#include <gtest/gtest.h>

#include "core/batch/run_progress.h"

namespace lumetra::batch {
namespace {

TEST(RunProgress, PhotoOfCountNameAndTimeLeft) {
    // Worked case: {2, 41, 1, 2.0} leaves 41 − 1 = 40 photos at 2 s each, which is 80 s, and the
    // expected text says about 2 min, so part minutes round up.
    const struct {
        size_t number, count, finished;
        double elapsed;
        const char* want;
    } cases[] = {
        {1, 41, 0, 0.0, "Photo 1 of 41: IMG_0001.jpg"},  // nothing finished: no guess
        {2, 41, 1, 2.0, "Photo 2 of 41: IMG_0001.jpg, about 2 min left"},  // 40 left at 2 s
        {40, 41, 39, 78.0, "Photo 40 of 41: IMG_0001.jpg, less than a minute left"},
        {11, 1000, 10, 50.0, "Photo 11 of 1000: IMG_0001.jpg, about 1 h 23 min left"},  // 990 × 5 s
        {61, 121, 60, 3600.0, "Photo 61 of 121: IMG_0001.jpg, about 1 h 1 min left"},
    };
    for (const auto& c : cases) EXPECT_EQ(RunProgressText(c.number, c.count, "IMG_0001.jpg", c.finished, c.elapsed), c.want);
    EXPECT_EQ(TimeLeftText(7200), "about 2 h left");
    EXPECT_EQ(TimeLeftText(-1), "");
    EXPECT_EQ(RunProgressText(3, 3, "", 2, 1.0), "Photo 3 of 3, less than a minute left");
}

}  // namespace
}  // namespace lumetra::batch
