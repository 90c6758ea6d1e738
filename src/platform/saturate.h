// Float-to-int conversions that saturate. Converting a value outside the
// range of int is undefined behaviour; positions, speeds and table values
// read from a damaged file can be anything, NaN and infinities included, so
// every such conversion goes through these instead of a plain cast.
#pragma once

#include <climits>
#include <cmath>

namespace plat {

// Truncates toward zero like static_cast<int>; values beyond the int range
// give INT_MIN or INT_MAX, and NaN gives 0. Floats convert to double
// exactly, so the limits are exact for both.
constexpr int SaturatingInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT_MAX;
  if (v <= -2147483648.0) return INT_MIN;
  return static_cast<int>(v);
}

// The nearest whole pixel, halves rounded up (floor(v + 0.5)), saturating.
// Below 2^24 every float converts to int exactly, so the floor is the
// truncation, one less where that rounded a negative value up: a few
// instructions instead of the library's floor, on every corner drawn.
inline int SaturatingRound(float v) {
  const float t = v + 0.5f;
  if (std::fabs(t) < 16777216.0f) {
    const int i = static_cast<int>(t);
    return static_cast<float>(i) > t ? i - 1 : i;
  }
  return SaturatingInt(std::floor(t));
}

}  // namespace plat
