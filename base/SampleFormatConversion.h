#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/SampleScale.h"
#include "base/VectorPath.h"

namespace tonvale {

// What 8.24 samples become on their way out of the system, to files, raw
// streams and sound cards alike: floats of full scale 1.0, or PCM integers of
// 16, 24 or 32 bits.
enum class SampleEncoding { kFloat, kPcm16, kPcm24, kPcm32 };

constexpr int bitsPerSample(SampleEncoding encoding) noexcept {
  switch (encoding) {
    case SampleEncoding::kPcm16:
      return 16;
    case SampleEncoding::kPcm24:
      return 24;
    default:
      return 32;
  }
}

constexpr std::size_t bytesPerSample(SampleEncoding encoding) noexcept {
  return static_cast<std::size_t>(bitsPerSample(encoding) / 8);
}

// One sample at a time: the rules themselves. The block conversions below give
// exactly these values and counts, only faster.

// A float keeps the headroom above full scale, so nothing is clipped; a sample
// beyond full scale is still counted, for the render's notice.
constexpr bool isBeyondFullScale(int32_t sample) noexcept {
  return sample > kFullScaleSample || sample < -kFullScaleSample;
}

// Exact for every sample up to full scale, since 2^-24 is a power of two;
// beyond it the float rounds to nearest.
constexpr float floatFromSample(int32_t sample) noexcept {
  return static_cast<float>(unitFromSample(sample));
}

// A device's float: held at full scale, counted when it had to be.
constexpr float saturatedFloatFromSample(int32_t sample) noexcept {
  return floatFromSample(std::clamp(sample, -kFullScaleSample, kFullScaleSample));
}

// Rounds to the nearest step of a `bits`-bit PCM (halves up) and saturates at
// its full scale, setting `clipped` when it had to; returns the value
// left-justified in 32 bits, as libsndfile and 32-bit devices take integers.
constexpr int32_t pcmFromSample(int32_t sample, int bits, bool& clipped) noexcept {
  const int shift = 25 - bits;  // 8.24 has 25 bits up to full scale
  const int64_t maximum = (int64_t{1} << (bits - 1)) - 1;
  const int64_t minimum = -(int64_t{1} << (bits - 1));
  int64_t value = sample;
  if (shift > 0) value = (value + (int64_t{1} << (shift - 1))) >> shift;  // half up
  if (shift < 0) value *= int64_t{1} << -shift;
  clipped = value > maximum || value < minimum;
  value = std::clamp(value, minimum, maximum);
  return static_cast<int32_t>(static_cast<uint32_t>(value) << (32 - bits));
}

// Block conversions; each returns how many of the `count` samples went beyond
// full scale (saturated, for the PCM encodings and a device's floats). Any
// thread, the render thread included: they allocate nothing and never block.

// Floats of full scale 1.0, not clipped (a file keeps the headroom).
uint64_t convertToFloat(const int32_t* samples, std::size_t count,
                        float* out) noexcept TONVALE_NONBLOCKING;

// Floats held at full scale (a sound card takes nothing beyond it).
uint64_t convertToSaturatedFloat(const int32_t* samples, std::size_t count,
                                 float* out) noexcept TONVALE_NONBLOCKING;

// PCM of `encoding` (not kFloat) left-justified in 32 bits.
uint64_t convertToLeftJustifiedPcm(SampleEncoding encoding, const int32_t* samples,
                                   std::size_t count, int32_t* out) noexcept TONVALE_NONBLOCKING;

// `encoding` as raw little-endian bytes, bytesPerSample(encoding) per sample:
// what a raw stream carries.
uint64_t convertToLittleEndian(SampleEncoding encoding, const int32_t* samples, std::size_t count,
                               unsigned char* out) noexcept TONVALE_NONBLOCKING;

// The same on a named instruction set (tests and benchmarks).
uint64_t convertToFloat(VectorPath path, const int32_t* samples, std::size_t count,
                        float* out) noexcept TONVALE_NONBLOCKING;
uint64_t convertToSaturatedFloat(VectorPath path, const int32_t* samples, std::size_t count,
                                 float* out) noexcept TONVALE_NONBLOCKING;
uint64_t convertToLeftJustifiedPcm(VectorPath path, SampleEncoding encoding, const int32_t* samples,
                                   std::size_t count, int32_t* out) noexcept TONVALE_NONBLOCKING;
uint64_t convertToLittleEndian(VectorPath path, SampleEncoding encoding, const int32_t* samples,
                               std::size_t count, unsigned char* out) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
