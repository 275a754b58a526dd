#include "engine/SampleBlocks.h"

#include <cstddef>
#include <cstdint>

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

// Whether the one-by-one form must redo a frame: its clamped value is an end.
inline bool atAnEnd(double value, double scale) noexcept {
  const double scaled = value * scale;
  return !(scaled < 2147483647.0 && scaled > -2147483648.0);
}

void redoEnds(const Source& source, int32_t* channel1, int32_t* channel2, int32_t frames,
              std::size_t stride) noexcept {
  const double scale1 = source.gain1 * kSampleOne;
  const double scale2 = source.gain2 * kSampleOne;
  for (int32_t i = 0; i < frames; ++i) {
    const auto at = static_cast<std::size_t>(i) * stride;
    if (atAnEnd(source.values1[i], scale1)) addOne(source.values1[i], source.gain1, channel1[at]);
    if (atAnEnd(source.values2[i], scale2)) addOne(source.values2[i], source.gain2, channel2[at]);
  }
}

// Two doubles to two int32 in the low half, and a mask of the lanes at an end.
inline __m128i convertPair(const double* values, __m128d scale, __m128i& ends) noexcept {
  __m128d scaled = _mm_mul_pd(_mm_loadu_pd(values), scale);
  scaled = _mm_min_pd(scaled, _mm_set1_pd(2147483647.0));  // NaN takes the second operand
  scaled = _mm_max_pd(scaled, _mm_set1_pd(-2147483648.0));
  const __m128i samples = _mm_cvttpd_epi32(scaled);
  const __m128i end = _mm_or_si128(_mm_cmpeq_epi32(samples, _mm_set1_epi32(2147483647)),
                                   _mm_cmpeq_epi32(samples, _mm_set1_epi32(-2147483647 - 1)));
  ends = _mm_or_si128(ends, end);
  return _mm_andnot_si128(end, samples);
}

inline __m128i convertFour(const double* values, __m128d scale, __m128i& ends) noexcept {
  return _mm_unpacklo_epi64(convertPair(values, scale, ends), convertPair(values + 2, scale, ends));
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
  if (layout == Layout::kOther) return addPlain(source, channel1, channel2, 0, frames, stride);
  const bool pairs = layout == Layout::kPairs;
  const __m128d scale1 = _mm_set1_pd(source.gain1 * kSampleOne);
  const __m128d scale2 = _mm_set1_pd(source.gain2 * kSampleOne);
  __m128i ends = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m128i samples1 = convertFour(source.values1 + i, scale1, ends);
    const __m128i samples2 = convertFour(source.values2 + i, scale2, ends);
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
  if (_mm_movemask_epi8(ends) != 0) redoEnds(source, channel1, channel2, i, stride);
}

[[gnu::target("avx2")]] inline __m128i convertFourAvx2(const double* values, __m256d scale,
                                                       __m256i& ends) noexcept {
  __m256d scaled = _mm256_mul_pd(_mm256_loadu_pd(values), scale);
  scaled = _mm256_min_pd(scaled, _mm256_set1_pd(2147483647.0));
  scaled = _mm256_max_pd(scaled, _mm256_set1_pd(-2147483648.0));
  const __m128i samples = _mm256_cvttpd_epi32(scaled);
  const __m128i end = _mm_or_si128(_mm_cmpeq_epi32(samples, _mm_set1_epi32(2147483647)),
                                   _mm_cmpeq_epi32(samples, _mm_set1_epi32(-2147483647 - 1)));
  ends = _mm256_or_si256(ends, _mm256_castsi128_si256(end));
  return _mm_andnot_si128(end, samples);
}

[[gnu::target("avx2")]] inline __m256i convertEightAvx2(const double* values, __m256d scale,
                                                        __m256i& ends) noexcept {
  return _mm256_set_m128i(convertFourAvx2(values + 4, scale, ends),
                          convertFourAvx2(values, scale, ends));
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
  if (layout == Layout::kOther) return addPlain(source, channel1, channel2, 0, frames, stride);
  const bool pairs = layout == Layout::kPairs;
  const __m256d scale1 = _mm256_set1_pd(source.gain1 * kSampleOne);
  const __m256d scale2 = _mm256_set1_pd(source.gain2 * kSampleOne);
  __m256i ends = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 8 <= frames; i += 8) {
    const __m256i samples1 = convertEightAvx2(source.values1 + i, scale1, ends);
    const __m256i samples2 = convertEightAvx2(source.values2 + i, scale2, ends);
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
  if (_mm256_movemask_epi8(ends) != 0) redoEnds(source, channel1, channel2, i, stride);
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
