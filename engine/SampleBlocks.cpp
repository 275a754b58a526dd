#include "engine/SampleBlocks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/SampleConversion.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvale {
namespace {

// What the two channels take: a block of unit values and the gain that
// multiplies them (1 for values already at their channel's level).
struct Source {
  const double* values1;
  double gain1;
  const double* values2;
  double gain2;
};

// One frame of one channel the one-by-one way.
inline void addOne(double value, double gain, int32_t& sample) noexcept {
  sample = saturatingAdd(sample, sampleFromUnit(gain * value));
}

void addPlain(const Source& source, int32_t* channel1, int32_t* channel2, int32_t from,
              int32_t frames, std::size_t stride) noexcept {
  for (int32_t i = from; i < frames; ++i) {
    addOne(source.values1[i], source.gain1, channel1[static_cast<std::size_t>(i) * stride]);
    addOne(source.values2[i], source.gain2, channel2[static_cast<std::size_t>(i) * stride]);
  }
}

// The vector forms below convert and add as follows, lane by lane:
// - the value times the gain, scaled to 8.24: gain * 2^24 is exact, and so is
//   scaling a product by a power of two (short of overflow, where both are
//   infinite, and of the subnormal range, where both truncate to 0);
// - a block whose values all scale to within the int32 range converts by
//   plain truncation, which is sampleFromUnit there; a block with any other
//   value (beyond the range, infinite or NaN) goes the one-by-one way;
// - the saturating add wraps, and where both terms have one sign and the sum
//   the other, takes the end of the range on the addend's side.

#if defined(__x86_64__)

enum class Layout { kPairs, kApart, kOther };

// Vector code takes an interleaved pair, or two buffers of stride 1 that do
// not overlap; anything else (one buffer for both channels, say) goes the
// one-by-one way, in its order.
inline Layout layoutOf(const int32_t* channel1, const int32_t* channel2, int32_t frames,
                       uint32_t stride) noexcept {
  if (stride == 2 && channel2 == channel1 + 1) return Layout::kPairs;
  if (stride != 1) return Layout::kOther;
  const auto start1 = reinterpret_cast<std::uintptr_t>(channel1);
  const auto start2 = reinterpret_cast<std::uintptr_t>(channel2);
  const std::uintptr_t bytes = static_cast<std::uintptr_t>(frames) * sizeof(int32_t);
  return start1 + bytes <= start2 || start2 + bytes <= start1 ? Layout::kApart : Layout::kOther;
}

// The largest magnitude a value may have for its product with `scale` to stay
// below 2^31 - 1: a little under the quotient, so that its rounding cannot
// lift it past. Any value at or above it, or NaN, sends the block the
// one-by-one way; so does every value when the scale is not finite.
inline double rangeLimit(double scale) noexcept {
  const double magnitude = std::fabs(scale);
  if (magnitude == 0.0) return std::numeric_limits<double>::infinity();
  if (!(magnitude < std::numeric_limits<double>::infinity())) return 0.0;
  return 2147483647.0 / magnitude * (1.0 - 0x1p-50);
}

inline bool inRange(const double* values, int32_t frames, double limit) noexcept {
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d bound = _mm_set1_pd(limit);
  __m128d outside = _mm_setzero_pd();
  int32_t i = 0;
  for (; i + 2 <= frames; i += 2) {
    const __m128d value = _mm_and_pd(_mm_loadu_pd(values + i), magnitude);
    outside = _mm_or_pd(outside, _mm_cmpnlt_pd(value, bound));  // NaN is not below
  }
  if (_mm_movemask_pd(outside) != 0) return false;
  return i == frames || std::fabs(values[i]) < limit;
}

[[gnu::target("avx2")]] inline bool inRangeAvx2(const double* values, int32_t frames,
                                                double limit) noexcept {
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m256d bound = _mm256_set1_pd(limit);
  __m256d outside = _mm256_setzero_pd();
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m256d value = _mm256_and_pd(_mm256_loadu_pd(values + i), magnitude);
    outside = _mm256_or_pd(outside, _mm256_cmp_pd(value, bound, _CMP_NLT_UQ));
  }
  if (_mm256_movemask_pd(outside) != 0) return false;
  for (; i < frames; ++i) {
    if (!(std::fabs(values[i]) < limit)) return false;
  }
  return true;
}

template <bool kAvx2>
inline bool sourceInRange(const Source& source, int32_t frames) noexcept {
  const auto check = [frames](const double* values, double limit) {
    if constexpr (kAvx2) {
      return inRangeAvx2(values, frames, limit);
    } else {
      return inRange(values, frames, limit);
    }
  };
  const double limit1 = rangeLimit(source.gain1 * kSampleOne);
  const double limit2 = rangeLimit(source.gain2 * kSampleOne);
  if (source.values1 == source.values2) {
    return check(source.values1, limit1 < limit2 ? limit1 : limit2);
  }
  return check(source.values1, limit1) && check(source.values2, limit2);
}

// Four doubles, known to scale within range, to four int32.
inline __m128i convertFour(const double* values, __m128d scale) noexcept {
  const __m128i low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_loadu_pd(values), scale));
  const __m128i high = _mm_cvttpd_epi32(_mm_mul_pd(_mm_loadu_pd(values + 2), scale));
  return _mm_unpacklo_epi64(low, high);
}

inline __m128i addSaturating(__m128i sample, __m128i addend) noexcept {
  const __m128i wrapped = _mm_add_epi32(sample, addend);
  const __m128i overflow = _mm_srai_epi32(
      _mm_and_si128(_mm_xor_si128(sample, wrapped), _mm_xor_si128(addend, wrapped)), 31);
  const __m128i end = _mm_xor_si128(_mm_srai_epi32(addend, 31), _mm_set1_epi32(2147483647));
  return _mm_xor_si128(wrapped, _mm_and_si128(_mm_xor_si128(wrapped, end), overflow));
}

inline void addFour(int32_t* samples, __m128i addend) noexcept {
  auto* at = reinterpret_cast<__m128i*>(samples);
  _mm_storeu_si128(at, addSaturating(_mm_loadu_si128(at), addend));
}

void addBaseline(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
                 uint32_t stride) noexcept {
  const Layout layout = layoutOf(channel1, channel2, frames, stride);
  if (layout == Layout::kOther || !sourceInRange<false>(source, frames)) {
    return addPlain(source, channel1, channel2, 0, frames, stride);
  }
  const bool pairs = layout == Layout::kPairs;
  const __m128d scale1 = _mm_set1_pd(source.gain1 * kSampleOne);
  const __m128d scale2 = _mm_set1_pd(source.gain2 * kSampleOne);
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m128i samples1 = convertFour(source.values1 + i, scale1);
    const __m128i samples2 = convertFour(source.values2 + i, scale2);
    if (pairs) {
      int32_t* frame = channel1 + 2 * static_cast<std::size_t>(i);
      addFour(frame, _mm_unpacklo_epi32(samples1, samples2));
      addFour(frame + 4, _mm_unpackhi_epi32(samples1, samples2));
    } else {
      addFour(channel1 + i, samples1);
      addFour(channel2 + i, samples2);
    }
  }
  addPlain(source, channel1, channel2, i, frames, stride);
}

[[gnu::target("avx2")]] inline __m256i convertEightAvx2(const double* values,
                                                        __m256d scale) noexcept {
  const __m128i low = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_loadu_pd(values), scale));
  const __m128i high = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_loadu_pd(values + 4), scale));
  return _mm256_set_m128i(high, low);
}

[[gnu::target("avx2")]] inline void addEightAvx2(int32_t* samples, __m256i addend) noexcept {
  auto* at = reinterpret_cast<__m256i*>(samples);
  const __m256i sample = _mm256_loadu_si256(at);
  const __m256i wrapped = _mm256_add_epi32(sample, addend);
  const __m256i overflow = _mm256_srai_epi32(
      _mm256_and_si256(_mm256_xor_si256(sample, wrapped), _mm256_xor_si256(addend, wrapped)), 31);
  const __m256i end =
      _mm256_xor_si256(_mm256_srai_epi32(addend, 31), _mm256_set1_epi32(2147483647));
  _mm256_storeu_si256(
      at, _mm256_xor_si256(wrapped, _mm256_and_si256(_mm256_xor_si256(wrapped, end), overflow)));
}

[[gnu::target("avx2")]] void addAvx2(const Source& source, int32_t* channel1, int32_t* channel2,
                                     int32_t frames, uint32_t stride) noexcept {
  const Layout layout = layoutOf(channel1, channel2, frames, stride);
  if (layout == Layout::kOther || !sourceInRange<true>(source, frames)) {
    return addPlain(source, channel1, channel2, 0, frames, stride);
  }
  const bool pairs = layout == Layout::kPairs;
  const __m256d scale1 = _mm256_set1_pd(source.gain1 * kSampleOne);
  const __m256d scale2 = _mm256_set1_pd(source.gain2 * kSampleOne);
  int32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256i samples1 = convertEightAvx2(source.values1 + i, scale1);
    const __m256i samples2 = convertEightAvx2(source.values2 + i, scale2);
    if (pairs) {
      // Frame order across the two 128-bit halves: 0-3, then 4-7.
      const __m256i low = _mm256_unpacklo_epi32(samples1, samples2);
      const __m256i high = _mm256_unpackhi_epi32(samples1, samples2);
      int32_t* frame = channel1 + 2 * static_cast<std::size_t>(i);
      addEightAvx2(frame, _mm256_permute2x128_si256(low, high, 0x20));
      addEightAvx2(frame + 8, _mm256_permute2x128_si256(low, high, 0x31));
    } else {
      addEightAvx2(channel1 + i, samples1);
      addEightAvx2(channel2 + i, samples2);
    }
  }
  addPlain(source, channel1, channel2, i, frames, stride);
}

#else

void addBaseline(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
                 uint32_t stride) noexcept {
  addPlain(source, channel1, channel2, 0, frames, stride);
}

void addAvx2(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
             uint32_t stride) noexcept {
  addPlain(source, channel1, channel2, 0, frames, stride);
}

#endif

void addSource(VectorPath path, const Source& source, int32_t* channel1, int32_t* channel2,
               int32_t frames, uint32_t stride) noexcept {
  if (path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)) {
    addAvx2(source, channel1, channel2, frames, stride);
  } else {
    addBaseline(source, channel1, channel2, frames, stride);
  }
}

}  // namespace

void addUnitValues(VectorPath path, const double* values1, const double* values2, int32_t* channel1,
                   int32_t* channel2, int32_t frames, uint32_t stride) noexcept {
  // 1 times a value is the value.
  addSource(path, {values1, 1.0, values2, 1.0}, channel1, channel2, frames, stride);
}

void addPannedValues(VectorPath path, const double* values, double gain1, double gain2,
                     int32_t* channel1, int32_t* channel2, int32_t frames,
                     uint32_t stride) noexcept {
  addSource(path, {values, gain1, values, gain2}, channel1, channel2, frames, stride);
}

}  // namespace tonvale
