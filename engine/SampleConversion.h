#pragma once

#include <cstdint>
#include <limits>

#include "base/SampleScale.h"
#include "base/SaturatingConversion.h"

namespace tonvale {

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
