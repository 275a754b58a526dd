#include "engine/SampleBlocks.h"

#include <cstddef>
#include <cstdint>

#include "engine/SampleConversion.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvale {
namespace {

// One frame of each channel the one-by-one way.
inline void addOne(double value, int32_t& sample) noexcept {
  sample = saturatingAdd(sample, sampleFromUnit(value));
}

void addPlain(const double* values1, const double* values2, int32_t* channel1, int32_t* channel2,
              int32_t from, int32_t frames, std::size_t stride) noexcept {
  for (int32_t i = from; i < frames; ++i) {
    addOne(values1[i], channel1[static_cast<std::size_t>(i) * stride]);
    addOne(values2[i], channel2[static_cast<std::size_t>(i) * stride]);
  }
}

// The vector forms below convert and add as follows, lane by lane:
// - the scaled value is clamped to the int32 range and truncated, which is
//   sampleFromUnit exactly for every value within the range;
// - a lane that lands on either end of the range may have been beyond it,
//   infinite or NaN: it adds 0, and is put right afterwards the one-by-one
//   way (finding its sample untouched);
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

// Whether the one-by-one form must redo frame i: its clamped value is an end.
inline bool atAnEnd(double value) noexcept {
  const double scaled = value * kSampleOne;
  return !(scaled < 2147483647.0 && scaled > -2147483648.0);
}

void redoEnds(const double* values1, const double* values2, int32_t* channel1, int32_t* channel2,
              int32_t frames, std::size_t stride) noexcept {
  for (int32_t i = 0; i < frames; ++i) {
    if (atAnEnd(values1[i])) addOne(values1[i], channel1[static_cast<std::size_t>(i) * stride]);
    if (atAnEnd(values2[i])) addOne(values2[i], channel2[static_cast<std::size_t>(i) * stride]);
  }
}

// Two doubles to two int32 in the low half, and a mask of the lanes at an end.
inline __m128i convertPair(const double* values, __m128i& ends) noexcept {
  __m128d scaled = _mm_mul_pd(_mm_loadu_pd(values), _mm_set1_pd(kSampleOne));
  scaled = _mm_min_pd(scaled, _mm_set1_pd(2147483647.0));  // NaN takes the second operand
  scaled = _mm_max_pd(scaled, _mm_set1_pd(-2147483648.0));
  const __m128i samples = _mm_cvttpd_epi32(scaled);
  const __m128i end = _mm_or_si128(_mm_cmpeq_epi32(samples, _mm_set1_epi32(2147483647)),
                                   _mm_cmpeq_epi32(samples, _mm_set1_epi32(-2147483647 - 1)));
  ends = _mm_or_si128(ends, end);
  return _mm_andnot_si128(end, samples);
}

inline __m128i convertFour(const double* values, __m128i& ends) noexcept {
  return _mm_unpacklo_epi64(convertPair(values, ends), convertPair(values + 2, ends));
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

void addBaseline(const double* values1, const double* values2, int32_t* channel1, int32_t* channel2,
                 int32_t frames, uint32_t stride) noexcept {
  const Layout layout = layoutOf(channel1, channel2, frames, stride);
  if (layout == Layout::kOther) {
    return addPlain(values1, values2, channel1, channel2, 0, frames, stride);
  }
  const bool pairs = layout == Layout::kPairs;
  __m128i ends = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m128i samples1 = convertFour(values1 + i, ends);
    const __m128i samples2 = convertFour(values2 + i, ends);
    if (pairs) {
      int32_t* frame = channel1 + 2 * static_cast<std::size_t>(i);
      addFour(frame, _mm_unpacklo_epi32(samples1, samples2));
      addFour(frame + 4, _mm_unpackhi_epi32(samples1, samples2));
    } else {
      addFour(channel1 + i, samples1);
      addFour(channel2 + i, samples2);
    }
  }
  addPlain(values1, values2, channel1, channel2, i, frames, stride);
  if (_mm_movemask_epi8(ends) != 0) redoEnds(values1, values2, channel1, channel2, i, stride);
}

[[gnu::target("avx2")]] inline __m128i convertFourAvx2(const double* values,
                                                       __m256i& ends) noexcept {
  __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(values), _mm256_set1_pd(kSampleOne));
  scaled = _mm256_min_pd(scaled, _mm256_set1_pd(2147483647.0));
  scaled = _mm256_max_pd(scaled, _mm256_set1_pd(-2147483648.0));
  const __m128i samples = _mm256_cvttpd_epi32(scaled);
  const __m128i end = _mm_or_si128(_mm_cmpeq_epi32(samples, _mm_set1_epi32(2147483647)),
                                   _mm_cmpeq_epi32(samples, _mm_set1_epi32(-2147483647 - 1)));
  ends = _mm256_or_si256(ends, _mm256_castsi128_si256(end));
  return _mm_andnot_si128(end, samples);
}

[[gnu::target("avx2")]] inline __m256i convertEightAvx2(const double* values,
                                                        __m256i& ends) noexcept {
  return _mm256_set_m128i(convertFourAvx2(values + 4, ends), convertFourAvx2(values, ends));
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

[[gnu::target("avx2")]] void addAvx2(const double* values1, const double* values2,
                                     int32_t* channel1, int32_t* channel2, int32_t frames,
                                     uint32_t stride) noexcept {
  const Layout layout = layoutOf(channel1, channel2, frames, stride);
  if (layout == Layout::kOther) {
    return addPlain(values1, values2, channel1, channel2, 0, frames, stride);
  }
  const bool pairs = layout == Layout::kPairs;
  __m256i ends = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256i samples1 = convertEightAvx2(values1 + i, ends);
    const __m256i samples2 = convertEightAvx2(values2 + i, ends);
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
  addPlain(values1, values2, channel1, channel2, i, frames, stride);
  if (_mm256_movemask_epi8(ends) != 0) redoEnds(values1, values2, channel1, channel2, i, stride);
}

#else

void addBaseline(const double* values1, const double* values2, int32_t* channel1, int32_t* channel2,
                 int32_t frames, uint32_t stride) noexcept {
  addPlain(values1, values2, channel1, channel2, 0, frames, stride);
}

void addAvx2(const double* values1, const double* values2, int32_t* channel1, int32_t* channel2,
             int32_t frames, uint32_t stride) noexcept {
  addPlain(values1, values2, channel1, channel2, 0, frames, stride);
}

#endif

}  // namespace

void addUnitValues(VectorPath path, const double* values1, const double* values2, int32_t* channel1,
                   int32_t* channel2, int32_t frames, uint32_t stride) noexcept {
  if (path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)) {
    addAvx2(values1, values2, channel1, channel2, frames, stride);
  } else {
    addBaseline(values1, values2, channel1, channel2, frames, stride);
  }
}

}  // namespace tonvale
