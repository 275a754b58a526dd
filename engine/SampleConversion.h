#pragma once

#include <cstdint>
#include <limits>

#include "base/SaturatingConversion.h"

namespace tonvale {

// 8.24 fixed point: 16777216 stands for 1.0, so full scale is +/-2^24 and the
// format keeps headroom up to +/-128.0.
inline constexpr double kSampleOne = 16777216.0;
// The same scale as an 8.24 sample: the largest value a file holds unclipped.
inline constexpr int32_t kFullScaleSample = static_cast<int32_t>(kSampleOne);

// A unit-scale signal value (1.0 = full scale) as an 8.24 sample.
constexpr int32_t sampleFromUnit(double unitValue) noexcept {
  return truncToInt32(unitValue * kSampleOne);
}

// The inverse scale: an 8.24 sample as a unit-scale value, exactly (every
// int32 is a double, and the scale is a power of two).
constexpr double unitFromSample(int32_t sample) noexcept {
  return static_cast<double>(sample) * (1.0 / kSampleOne);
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
