#include "analysis/BlockLevels.h"

#include <cmath>
#include <cstddef>

namespace tonvale {
namespace {

uint32_t magnitude(int32_t sample) noexcept {
  // In unsigned arithmetic, so that -2^31 has one too.
  const auto bits = static_cast<uint32_t>(sample);
  return sample < 0 ? 0U - bits : bits;
}

}  // namespace

ChannelLevels measureChannel(const int32_t* samples, int32_t frames, uint32_t stride) noexcept {
  ChannelLevels levels;
  if (frames <= 0) return levels;
  uint32_t peak = 0;
  double sum = 0.0;
  if (stride == 1) {
    // The device's buffers: one channel each, a loop the compiler vectorises.
    for (int32_t i = 0; i < frames; ++i) {
      const uint32_t m = magnitude(samples[i]);
      peak = m > peak ? m : peak;
      const auto value = static_cast<double>(samples[i]);
      sum += value * value;
    }
  } else {
    for (int32_t i = 0; i < frames; ++i) {
      const int32_t sample = samples[static_cast<std::size_t>(i) * stride];
      const uint32_t m = magnitude(sample);
      peak = m > peak ? m : peak;
      const auto value = static_cast<double>(sample);
      sum += value * value;
    }
  }
  levels.peak = peak;
  levels.sumOfSquares = sum;
  return levels;
}

double LevelTotals::rmsValue(double fullScale) const noexcept {
  if (frames == 0) return 0.0;
  return std::sqrt(sumOfSquares / static_cast<double>(frames)) / fullScale;
}

}  // namespace tonvale
