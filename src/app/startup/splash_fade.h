#pragma once
// The splash's timing: fade in by 15 every 30 ms, hold 2 s at full strength, fade out by 10 every 30 ms and
// close. A press and a release of a mouse button each cut it short: during the fade-in to full strength and
// the hold, during the hold to the fade-out; during the fade-out a click changes nothing.

namespace lumetra::app {

class SplashFade {
public:
    static constexpr int kTickMs = 30;
    static constexpr int kHoldMs = 2000;

    // What the window does after an event.
    struct Effect {
        bool draw = false;  // show the picture at `alpha`
        int alpha = 0;
        bool close = false;
    };

    // The window is shown: fade-in from 0, fade timer running.
    void Start();
    // One tick of the fade timer.
    Effect Tick();
    // The hold timer fired once.
    void HoldElapsed();
    // A mouse button went down or up on the splash.
    Effect Click();

    // The alpha a value is drawn with: values outside 0 … 255 are drawn at 255.
    static int DrawnAlpha(int alpha) { return alpha < 0 || alpha > 255 ? 255 : alpha; }
    int alpha() const { return alpha_; }
    bool fadeRunning() const { return fade_running_; }
    bool holdRunning() const { return hold_running_; }
    bool fadingIn() const { return fading_in_; }

private:
    int alpha_ = 0;
    bool fading_in_ = true;
    bool fade_running_ = false;
    bool hold_running_ = false;
};

}  // namespace lumetra::app
