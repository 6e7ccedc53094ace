/*
 * Steps the splash's fade state machine. The window calls Start, then Tick, HoldElapsed and Click
 * as its timers and mouse events fire, and it acts on each returned Effect.
 */
#include "app/startup/splash_fade.h"

namespace lumetra::app {

void SplashFade::Start() {
    alpha_ = 0;
    fading_in_ = true;
    fade_running_ = true;
    hold_running_ = false;
}

SplashFade::Effect SplashFade::Tick() {
    if (!fade_running_) return {};
    // The fade-in draws 0, 15, … 255 and leaves alpha at 270. The next tick lands here, clamps
    // alpha to 255 and starts the hold without drawing.
    if (alpha_ >= 256) {
        alpha_ = 255;
        fade_running_ = false;
        hold_running_ = true;
        return {};
    }
    Effect effect{true, DrawnAlpha(alpha_), false};
    alpha_ += fading_in_ ? 15 : -10;
    // The fade-out draws 255, 245, … 5. After 5, alpha is −5, so that last draw also closes the
    // window.
    if (alpha_ < 0) {
        fade_running_ = false;
        effect.close = true;
    }
    return effect;
}

void SplashFade::HoldElapsed() {
    if (!hold_running_) return;
    fading_in_ = false;
    hold_running_ = false;
    fade_running_ = true;
}

SplashFade::Effect SplashFade::Click() {
    if (fade_running_ && fading_in_) {
        alpha_ = 255;
        fade_running_ = false;
        hold_running_ = true;
        return {true, 255, false};
    }
    if (hold_running_) {
        fading_in_ = false;
        hold_running_ = false;
        fade_running_ = true;
    }
    return {};
}

}  // namespace lumetra::app
