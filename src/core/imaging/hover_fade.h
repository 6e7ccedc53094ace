#pragma once
// The cross-fade of a picture button between its normal and its hover picture: a weight from 0 (normal) to
// 255 (hover) that moves by 10 every tick, and the per-channel blend that mixes the two pictures by it.

#include <cstddef>
#include <cstdint>

namespace lumetra {

// out = normal + ((weight * (hover - normal)) >> 8) for every byte, the shift rounding toward minus infinity.
// The three buffers hold `count` bytes each (any channel order: every byte is blended on its own).
void BlendHoverFrame(const uint8_t* normal, const uint8_t* hover, uint8_t* out, size_t count, int weight);

class HoverFade {
public:
    static constexpr int kStep = 10;
    static constexpr int kMax = 255;

    // What a tick asks the button to show.
    enum class Show { kBlend, kNormal, kHover };
    struct Frame {
        Show show = Show::kNormal;
        int weight = 0;  // for kBlend
    };

    // The pointer entered or left: the fade runs from the current weight in that direction (a pointer that
    // leaves half-way through a fade-in turns it round).
    void Enter() { entering_ = true; running_ = true; }
    void Leave() { entering_ = false; running_ = true; }
    // A press stops the fade with the weight at the hover end.
    void Stop() { running_ = false; }
    void StopAtHover() { running_ = false; weight_ = kMax; }

    // One tick of the running fade: the blend at the current weight, then the weight moves on. Once it has
    // left 0 … 255 the next tick ends the fade exactly on the hover picture (entering, weight 255) or the
    // normal picture (leaving, weight 0) and stops it.
    Frame Tick();

    bool running() const { return running_; }
    bool entering() const { return entering_; }
    int weight() const { return weight_; }

private:
    int weight_ = 0;
    bool entering_ = true;
    bool running_ = false;
};

}  // namespace lumetra
