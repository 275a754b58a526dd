#pragma once

#include <cstdint>

namespace tonvale {

// 8.24 fixed point: 16777216 stands for 1.0, so full scale is +/-2^24 and the
// format keeps headroom up to +/-128.0.
inline constexpr double kSampleOne = 16777216.0;
// The same scale as an 8.24 sample: the largest value a file holds unclipped.
inline constexpr int32_t kFullScaleSample = static_cast<int32_t>(kSampleOne);

// The inverse scale: an 8.24 sample as a unit-scale value, exactly (every
// int32 is a double, and the scale is a power of two).
constexpr double unitFromSample(int32_t sample) noexcept {
  return static_cast<double>(sample) * (1.0 / kSampleOne);
}

}  // namespace tonvale
