#pragma once

#include <cstdint>
#include <limits>

namespace tonvale {

// The one double-to-integer rule of the system: truncation toward zero,
// saturation at the ends of the target range, and 0 for NaN or infinity. A
// plain cast of an out-of-range double is undefined behaviour in C++, and a
// stored setting or a user's number can be anything.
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

}  // namespace tonvale
