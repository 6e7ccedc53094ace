#include "core/layers/text_placement.h"

#include <algorithm>

#include "core/imaging/fast_bmp.h"
#include "core/imaging/rounding.h"

namespace lumetra::layers {

int SafeRound(double v) {
    constexpr double kLimit = 1 << 30;
    if (!(v == v)) return 0;
    return static_cast<int>(Round(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v)));
}

namespace {
int RoundI(double v) { return SafeRound(v); }
}  // namespace


ShadowParams ShadowFor(int ShadowDic, int ShadowSoft, double s, bool batch_running) {
    if (batch_running) return {RoundI(ShadowDic / s), RoundI(ShadowSoft / s)};
    return {ShadowDic, ClampRange(ShadowSoft, 0, 10)};
}

}  // namespace lumetra::layers
