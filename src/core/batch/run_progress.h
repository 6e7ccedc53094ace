#pragma once
// The batch run's progress line: which photo of how many, its file name, and the time left, estimated from
// the photos finished so far.

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra::batch {

// "about 3 min left" and the like for a number of seconds: "less than a minute left" under a minute, whole
// minutes (rounded up) under an hour, then hours and minutes.
std::string TimeLeftText(double seconds);

// "Photo 3 of 41: IMG_0003.jpg, about 2 min left". `finished` photos took `elapsed_seconds` together; with
// none finished yet the time left is not guessed ("Photo 1 of 41: IMG_0001.jpg").
std::string RunProgressText(size_t photo_number, size_t count, std::string_view file_name, size_t finished,
                            double elapsed_seconds);

}  // namespace lumetra::batch
