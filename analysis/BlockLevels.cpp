#include "analysis/BlockLevels.h"

#include <cmath>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvale {
namespace {

uint32_t magnitude(int32_t sample) noexcept {
  // In unsigned arithmetic, so that -2^31 has one too.
  const auto bits = static_cast<uint32_t>(sample);
  return sample < 0 ? 0U - bits : bits;
}

// Eight sums side by side, frame i in lane i % 8: one sum would wait for each
// addition before the next (floating-point additions are never reordered for
// us). Both paths add the same squares into the same lanes in the same order,
// then the lanes in one fixed order, so they agree to the last bit.
constexpr int kLanes = 8;

double laneTotal(const double sums[kLanes]) noexcept {
  return ((sums[0] + sums[4]) + (sums[1] + sums[5])) + ((sums[2] + sums[6]) + (sums[3] + sums[7]));
}

// The frames past the last whole group of eight, into lane 0 one by one.
void addTail(const int32_t* samples, int32_t from, int32_t frames, uint32_t& peak,
             double sums[kLanes]) noexcept {
  for (int32_t i = from; i < frames; ++i) {
    const uint32_t m = magnitude(samples[i]);
    peak = m > peak ? m : peak;
    const auto value = static_cast<double>(samples[i]);
    sums[0] += value * value;
  }
}

ChannelLevels contiguousBaseline(const int32_t* samples, int32_t frames) noexcept {
  double sums[kLanes] = {};
  uint32_t peak = 0;
  const int32_t whole = frames & ~(kLanes - 1);
  for (int32_t i = 0; i < whole; i += kLanes) {
    for (int lane = 0; lane < kLanes; ++lane) {
      const int32_t sample = samples[i + lane];
      const uint32_t m = magnitude(sample);
      peak = m > peak ? m : peak;
      const auto value = static_cast<double>(sample);
      sums[lane] += value * value;
    }
  }
  addTail(samples, whole, frames, peak, sums);
  return ChannelLevels{peak, laneTotal(sums)};
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] ChannelLevels contiguousAvx2(const int32_t* samples,
                                                     int32_t frames) noexcept {
  __m256d low = _mm256_setzero_pd();   // lanes 0 to 3
  __m256d high = _mm256_setzero_pd();  // lanes 4 to 7
  __m256i peaks = _mm256_setzero_si256();
  const int32_t whole = frames & ~(kLanes - 1);
  for (int32_t i = 0; i < whole; i += kLanes) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
    // |-2^31| is 2^31 as an unsigned lane, as magnitude() has it.
    peaks = _mm256_max_epu32(peaks, _mm256_abs_epi32(block));
    const __m256d first = _mm256_cvtepi32_pd(_mm256_castsi256_si128(block));
    const __m256d second = _mm256_cvtepi32_pd(_mm256_extracti128_si256(block, 1));
    low = _mm256_add_pd(low, _mm256_mul_pd(first, first));
    high = _mm256_add_pd(high, _mm256_mul_pd(second, second));
  }
  alignas(32) double sums[kLanes];
  _mm256_store_pd(sums, low);
  _mm256_store_pd(sums + 4, high);
  alignas(32) uint32_t lanePeaks[kLanes];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanePeaks), peaks);
  uint32_t peak = 0;
  for (const uint32_t lanePeak : lanePeaks) peak = lanePeak > peak ? lanePeak : peak;
  addTail(samples, whole, frames, peak, sums);
  return ChannelLevels{peak, laneTotal(sums)};
}
#else
ChannelLevels contiguousAvx2(const int32_t* samples, int32_t frames) noexcept {
  return contiguousBaseline(samples, frames);
}
#endif

}  // namespace

ChannelLevels measureChannel(VectorPath path, const int32_t* samples, int32_t frames,
                             uint32_t stride) noexcept {
  if (frames <= 0) return {};
  if (stride == 1) {
    // The device's buffers, one channel each.
    return path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)
               ? contiguousAvx2(samples, frames)
               : contiguousBaseline(samples, frames);
  }
  uint32_t peak = 0;
  double sum = 0.0;
  for (int32_t i = 0; i < frames; ++i) {
    const int32_t sample = samples[static_cast<std::size_t>(i) * stride];
    const uint32_t m = magnitude(sample);
    peak = m > peak ? m : peak;
    const auto value = static_cast<double>(sample);
    sum += value * value;
  }
  return ChannelLevels{peak, sum};
}

ChannelLevels measureChannel(const int32_t* samples, int32_t frames, uint32_t stride) noexcept {
  return measureChannel(widestVectorPath(), samples, frames, stride);
}

double LevelTotals::rmsValue(double fullScale) const noexcept {
  if (frames == 0) return 0.0;
  return std::sqrt(sumOfSquares / static_cast<double>(frames)) / fullScale;
}

}  // namespace tonvale
