/*
 * Mixes the normal and hover pictures byte by byte and steps the fade weight once per tick.
 */
#include "core/imaging/hover_fade.h"

namespace lumetra {

void BlendHoverFrame(const uint8_t* normal, const uint8_t* hover, uint8_t* out, size_t count, int weight) {
    for (size_t i = 0; i < count; ++i) {
        const int n = normal[i];
        // C++20 defines >> on a negative number as an arithmetic shift (rounds toward minus infinity).
        out[i] = static_cast<uint8_t>(n + ((weight * (hover[i] - n)) >> 8));
    }
}

HoverFade::Frame HoverFade::Tick() {
    // A fade stopped part-way reports the normal picture; only a weight of 255 shows hover.
    if (!running_) return {weight_ >= kMax ? Show::kHover : Show::kNormal, weight_};
    // Entering, 250 steps to 260, then this tick clamps it to 255 and stops.
    if (weight_ > kMax || (entering_ && weight_ == kMax)) {
        weight_ = kMax;
        running_ = false;
        return {Show::kHover, kMax};
    }
    if (weight_ < 0) {
        weight_ = 0;
        running_ = false;
        return {Show::kNormal, 0};
    }
    const Frame frame{Show::kBlend, weight_};
    weight_ += entering_ ? kStep : -kStep;
    return frame;
}

}  // namespace lumetra
