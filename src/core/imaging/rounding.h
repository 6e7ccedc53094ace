#pragma once
// The rounding words every pixel computation uses, in one place so that every module rounds the same way.
// Round is half to even (never std::round), Trunc drops the fraction, Div truncates toward zero, Shr is a
// logical shift. RoundSat and SafeRound are Round for lengths computed from stored records and scales,
// which may hold any value: they never convert a NaN or an out-of-range value to an integer.

#include <cmath>
#include <cstdint>

namespace lumetra {

// Round half to even, as the FPU does in its default mode.
inline int64_t Round(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Round for values known to lie within ±2^51 (pixel coordinates and sample values), inline: adding and
// removing 1.5 · 2^52 leaves a sum whose unit is 1, so the addition rounds half to even exactly as
// std::nearbyint does in the default mode, without a call into the maths library per pixel.
inline int64_t RoundNear(double v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 · 2^52
    return static_cast<int64_t>((v + kShift) - kShift);
}

// Drop the fraction (toward zero).
inline int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// Integer division truncating toward zero (C++ division already does; the name says it was meant).
template <typename T>
constexpr T Div(T a, T b) { return a / b; }

// Logical shift right: the bits of the value as unsigned, shifted.
constexpr uint32_t Shr(int32_t v, unsigned n) { return static_cast<uint32_t>(v) >> n; }
constexpr uint64_t Shr(int64_t v, unsigned n) { return static_cast<uint64_t>(v) >> n; }

// Lengths and offsets of layer records are kept within ±2^22: a length that large already puts everything
// outside any picture (sides are at most 2^20), so no visible result changes, while sums of a few of them
// cannot overflow, the rotated blends' span arithmetic stays within int, and a NaN cannot reach an integer
// conversion.
inline constexpr int kFarLength = 1 << 22;

// Round, saturated to ±kFarLength; NaN gives 0.
inline int RoundSat(double v) {
    if (std::isnan(v)) return 0;
    if (v >= kFarLength) return kFarLength;
    if (v <= -kFarLength) return -kFarLength;
    return static_cast<int>(Round(v));
}

// An integer saturated to ±kFarLength.
inline int SatInt(int64_t v) {
    return v > kFarLength ? kFarLength : (v < -kFarLength ? -kFarLength : static_cast<int>(v));
}

// Round, saturated to ±2^30 (text sizes, which are checked against the largest picture afterwards); NaN
// gives 0.
inline int SafeRound(double v) {
    constexpr double kLimit = 1 << 30;
    if (std::isnan(v)) return 0;
    return static_cast<int>(Round(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v)));
}

}  // namespace lumetra
