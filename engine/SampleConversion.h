#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tonvale {

// 8.24 fixed point: 16777216 stands for 1.0, so full scale is +/-2^24 and the
// format keeps headroom up to +/-128.0.
inline constexpr double kSampleOne = 16777216.0;

// The one double-to-int32 conversion of the system: truncation toward zero,
// saturation at the ends of the int32 range, and 0 for NaN or infinity. A plain
// cast of an out-of-range double is undefined behaviour in C++.
constexpr int32_t truncToInt32(double value) noexcept {
  // The common case first: one range test, which NaN fails too.
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<int32_t>(value);
  if (!(value == value) || value == std::numeric_limits<double>::infinity() ||
      value == -std::numeric_limits<double>::infinity()) {
    return 0;
  }
  return value > 0.0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// The same rule for 64-bit counts (frames of a long render, sweep lengths).
constexpr int64_t truncToInt64(double value) noexcept {
  if (!(value == value) || value == std::numeric_limits<double>::infinity() ||
      value == -std::numeric_limits<double>::infinity()) {
    return 0;
  }
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// A unit-scale signal value (1.0 = full scale) as an 8.24 sample.
constexpr int32_t sampleFromUnit(double unitValue) noexcept {
  return truncToInt32(unitValue * kSampleOne);
}

// Adds `addend` to an 8.24 sample, saturating instead of overflowing when the
// signals summed into one buffer leave the int32 range.
constexpr int32_t saturatingAdd(int32_t sample, int32_t addend) noexcept {
  int32_t sum = 0;
  if (__builtin_add_overflow(sample, addend, &sum)) {
    return addend > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  return sum;
}

}  // namespace tonvale
