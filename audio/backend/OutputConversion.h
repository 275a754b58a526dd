#pragma once

#include <cstdint>

namespace tonvale {

// The conversions from 8.24 samples (2^24 = full scale) to what a sound card
// takes. Each saturates at full scale and returns how many samples it clipped.
// render thread; allocate nothing.

// Floats of full scale 1.0; samples up to full scale convert exactly, since
// 2^-24 is a power of two.
inline uint32_t convertToFloat(const int32_t* samples, float* out, uint32_t count) noexcept {
  constexpr int32_t kFullScale = 1 << 24;
  uint32_t clipped = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t sample = samples[i];
    if (sample > kFullScale) {
      sample = kFullScale;
      ++clipped;
    } else if (sample < -kFullScale) {
      sample = -kFullScale;
      ++clipped;
    }
    out[i] = static_cast<float>(static_cast<double>(sample) * (1.0 / kFullScale));
  }
  return clipped;
}

// Integers of `bits` bits (16 or 32), rounded to nearest (halves up), as the
// PCM files are written.
template <typename Integer, int kBits = sizeof(Integer) * 8>
uint32_t convertToInteger(const int32_t* samples, Integer* out, uint32_t count) noexcept {
  constexpr int kShift = 25 - kBits;  // 8.24 has 25 bits up to full scale
  constexpr int64_t kMaximum = (int64_t{1} << (kBits - 1)) - 1;
  constexpr int64_t kMinimum = -(int64_t{1} << (kBits - 1));
  uint32_t clipped = 0;
  for (uint32_t i = 0; i < count; ++i) {
    int64_t value = samples[i];
    if constexpr (kShift > 0) {
      value = (value + (int64_t{1} << (kShift - 1))) >> kShift;
    } else if constexpr (kShift < 0) {
      value *= int64_t{1} << -kShift;
    }
    if (value > kMaximum) {
      value = kMaximum;
      ++clipped;
    } else if (value < kMinimum) {
      value = kMinimum;
      ++clipped;
    }
    out[i] = static_cast<Integer>(value);
  }
  return clipped;
}

}  // namespace tonvale
