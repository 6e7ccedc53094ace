/*
 * Formats the batch progress line. RunProgressText writes the photo count and file name. Once at
 * least one photo is finished, it appends TimeLeftText's estimate, based on the average time per
 * finished photo.
 */
#include "core/batch/run_progress.h"

#include <cmath>

namespace lumetra::batch {

std::string TimeLeftText(double seconds) {
    // The negated comparison also rejects NaN, and infinity is rejected separately; both give no
    // estimate.
    if (!(seconds >= 0) || !std::isfinite(seconds)) return {};
    if (seconds < 60) return "less than a minute left";
    // Example: 125 s gives ceil(2.08) = 3 min; 3720 s gives 62 min, shown as "about 1 h 2 min
    // left".
    const auto minutes = static_cast<long long>(std::ceil(seconds / 60));
    if (minutes < 60) return "about " + std::to_string(minutes) + " min left";
    const long long hours = minutes / 60, rest = minutes % 60;
    return "about " + std::to_string(hours) + " h" + (rest ? " " + std::to_string(rest) + " min" : "") + " left";
}

std::string RunProgressText(size_t photo_number, size_t count, std::string_view file_name, size_t finished,
                            double elapsed_seconds) {
    std::string text = "Photo " + std::to_string(photo_number) + " of " + std::to_string(count);
    if (!file_name.empty()) text += ": " + std::string(file_name);
    // count >= finished keeps the unsigned subtraction below from wrapping.
    if (finished > 0 && count >= finished && elapsed_seconds >= 0) {
        // The photo in hand is not finished: it and the ones after it are left.
        const double left = elapsed_seconds / double(finished) * double(count - finished);
        const std::string estimate = TimeLeftText(left);
        if (!estimate.empty()) text += ", " + estimate;
    }
    return text;
}

}  // namespace lumetra::batch
