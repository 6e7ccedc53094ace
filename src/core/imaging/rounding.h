#pragma once
// The rounding words every pixel computation uses. Round is half to even (never std::round), Trunc drops the
// fraction, Div truncates toward zero, Shr is a logical shift. They live here once so that every
// module rounds the same way.

#include <cmath>
#include <cstdint>

namespace lumetra {

// Round half to even, as the FPU does in its default mode.
inline int64_t Round(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Drop the fraction (toward zero).
inline int64_t Trunc(double v) { return static_cast<int64_t>(std::trunc(v)); }

// Integer division truncating toward zero (C++ division already does; the name says it was meant).
template <typename T>
constexpr T Div(T a, T b) { return a / b; }

// Logical shift right: the bits of the value as unsigned, shifted.
constexpr uint32_t Shr(int32_t v, unsigned n) { return static_cast<uint32_t>(v) >> n; }
constexpr uint64_t Shr(int64_t v, unsigned n) { return static_cast<uint64_t>(v) >> n; }

}  // namespace lumetra
