#pragma once
// Lengths computed from layer records, which come from project files and so may hold any value. They are
// rounded and then kept within ±2^22: a length or offset that large already puts everything outside any
// picture (sides are at most 2^20), so no visible result changes, while sums of a few of them cannot overflow,
// the rotated blends' span arithmetic stays within int, and a NaN cannot reach an integer conversion.

#include <cmath>
#include <cstdint>

#include "core/imaging/rounding.h"

namespace lumetra::layers {

inline constexpr int kFarLength = 1 << 22;

// Round (half to even), saturated to ±kFarLength; NaN gives 0.
inline int RoundSat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kFarLength) return kFarLength;
    if (v <= -kFarLength) return -kFarLength;
    return static_cast<int>(Round(v));
}

inline int SatInt(int64_t v) {
    return v > kFarLength ? kFarLength : (v < -kFarLength ? -kFarLength : static_cast<int>(v));
}

}  // namespace lumetra::layers
