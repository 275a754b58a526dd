#include "engine/periodic/WaveformBlocks.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "engine/periodic/PeriodicWaveforms.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tonvale::periodic {
namespace {

// The loops below are written without a branch per sample, as selects, so
// that the compiler turns them into vector code; the arithmetic is that of
// PeriodicWaveforms.h, operation for operation. kRound: the instruction set
// rounds to an integer in one instruction (std::floor then inlines as it);
// otherwise floorExactly gives the same values.

template <bool kRound>
[[gnu::always_inline]] inline double floorOf(double x) noexcept {
  if constexpr (kRound) {
    return std::floor(x);
  } else {
    return floorExactly(x);
  }
}

template <bool kRound>
[[gnu::always_inline]] inline double truncOf(double x) noexcept {
  if constexpr (kRound) {
    return std::trunc(x);
  } else {
    return truncExactly(x);
  }
}

template <bool kRound>
[[gnu::always_inline]] inline void rectangleLoop(const ClockedShape& shape,
                                                 const double* __restrict clocks,
                                                 double* __restrict values,
                                                 int32_t frames) noexcept {
  const double f = shape.frequency;
  const double period = shape.period;
  const double highTime = shape.highTime;
  const double offset = shape.readOffset;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = clocks[i] - offset;
    const double q = t - period * floorOf<kRound>(t * f);
    values[i] = highTime > q ? 1.0 : -1.0;
  }
}

template <bool kRound>
[[gnu::always_inline]] inline void sawtoothLoop(const ClockedShape& shape,
                                                const double* __restrict clocks,
                                                double* __restrict values,
                                                int32_t frames) noexcept {
  const double f = shape.frequency;
  const double slope = f * 2.0;
  const double period = shape.period;
  const double offset = shape.readOffset;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = clocks[i] - offset;
    const double q = t - period * floorOf<kRound>(t * f);
    values[i] = slope * q - 1.0;
  }
}

// The least clock values (read behind the clock) whose quotient by the
// period rounds to 1 and to 2 or more; between 0 and the second, the whole
// periods trunc(t / period) are 0 below the first and 1 from it on. Likewise
// the least times into a period whose quotient by the quarter period rounds to
// 1, 2 and 3 or more, which count the whole quarters trunc(q / quarter).
// Division rounds monotonically, so neighbouring doubles settle each exactly.
struct WholePeriods {
  bool usable = false;
  double one = 0.0;
  double two = 0.0;
  double quarters[3] = {};
};

inline double nextUp(double x) noexcept {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(x) + 1);
}
inline double nextDown(double x) noexcept {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(x) - 1);
}

inline double leastReaching(double whole, double period) noexcept {
  double t = whole * period;
  while (nextDown(t) / period >= whole) t = nextDown(t);
  while (t / period < whole) t = nextUp(t);
  return t;
}

// For a positive, normal period with normal multiples and an exact quarter,
// where every clock read within (0, two) falls within the four quarters: q
// below the fourth quarter's start and above minus the first's (subtraction
// rounds monotonically, so the ends of [one, two) bound every q from them).
// Any other divides.
inline WholePeriods wholePeriods(double period) noexcept {
  if (!(period >= 1e-300 && period <= 1e300)) return {};
  const double quarter = period / 4.0;
  const WholePeriods whole{
      true,
      leastReaching(1.0, period),
      leastReaching(2.0, period),
      {leastReaching(1.0, quarter), leastReaching(2.0, quarter), leastReaching(3.0, quarter)}};
  const double fourQuarters = leastReaching(4.0, quarter);
  const bool withinQuarters = whole.one <= fourQuarters &&
                              nextDown(whole.two) - period < fourQuarters &&
                              whole.one - period > -whole.quarters[0];
  return withinQuarters ? whole : WholePeriods{};
}

// Where a frame falls outside the four quarters the value before it stands,
// which carries from frame to frame: the loops below then return false and
// leave the block to the one-by-one form. The flag is kept in integer lanes
// where the instruction set has them for doubles; on the baseline, as a double.
template <bool kRound>
struct OutsideFlag {
  int64_t lanes = 0;
  double value = 0.0;
  [[gnu::always_inline]] void note(bool inside) noexcept {
    if constexpr (kRound) {
      lanes |= inside ? 0 : 1;
    } else {
      value = inside ? value : 1.0;
    }
  }
  bool raised() const noexcept { return lanes != 0 || value != 0.0; }
};

// For clocks read between 0 and two periods, the common case: the whole
// periods and quarters are counted against `whole` instead of divided out, and
// each count picks its term. A frame outside (0, whole.two) fails the block,
// for the dividing form to take; inside, wholePeriods made sure every frame
// falls within the four quarters. Where the quarter's quotient truncates
// to -0 (q just below 0), k * quarter is -0 there and +0 here: q less either
// is q, as q is never -0 (t is positive, and t - period is +0 when zero).
template <bool kRound>
[[gnu::always_inline]] inline bool triangleWithinLoop(const ClockedShape& shape,
                                                      const WholePeriods& whole,
                                                      const double* __restrict clocks,
                                                      double* __restrict values,
                                                      int32_t frames) noexcept {
  const double slope = 4.0 * shape.frequency;
  const double period = shape.period;
  const double quarter = period / 4.0;
  const double offset = shape.readOffset;
  const double onePeriod = whole.one;
  const double twoPeriods = whole.two;
  const double firstQuarter = whole.quarters[0];
  const double secondQuarter = whole.quarters[1];
  const double thirdQuarter = whole.quarters[2];
  OutsideFlag<kRound> outside;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = clocks[i] - offset;
    // t - period * 1.0 or t - period * 0.0, as the dividing form has them.
    const double q = t >= onePeriod ? t - period : t;
    const double k = (q >= firstQuarter ? 1.0 : 0.0) + (q >= secondQuarter ? 1.0 : 0.0) +
                     (q >= thirdQuarter ? 1.0 : 0.0);
    const double rising = slope * (q - k * quarter);
    // Quarter 0: rising; 1: -(rising - 1); 2: -(rising - 0); 3: rising - 1,
    // as the dividing form computes them.
    const bool one = k == 1.0;
    const bool two = k == 2.0;
    const bool three = k == 3.0;
    const double shifted = rising - ((one | three) ? 1.0 : 0.0);
    values[i] = ((one | two) ? -1.0 : 1.0) * shifted;
    outside.note((t > 0.0) & (t < twoPeriods));
  }
  return !outside.raised();
}

#if defined(__x86_64__)
// triangleWithinLoop in AVX2, four frames a step, for fewer instructions than
// the compiler finds: the counts select their terms as masks, the quarter's
// start among k * quarter computed once, its shift and sign by bit operations
// (negating a finite value flips its sign bit alone, and a frame that is not
// finite fails the block). The frames after the last whole step go the plain
// way.
[[gnu::target("avx2")]] inline bool triangleWithinAvx2(const ClockedShape& shape,
                                                       const WholePeriods& whole,
                                                       const double* __restrict clocks,
                                                       double* __restrict values,
                                                       int32_t frames) noexcept {
  const double quarter = shape.period / 4.0;
  const __m256d slope = _mm256_set1_pd(4.0 * shape.frequency);
  const __m256d period = _mm256_set1_pd(shape.period);
  const __m256d offset = _mm256_set1_pd(shape.readOffset);
  const __m256d onePeriod = _mm256_set1_pd(whole.one);
  const __m256d twoPeriods = _mm256_set1_pd(whole.two);
  const __m256d firstQuarter = _mm256_set1_pd(whole.quarters[0]);
  const __m256d secondQuarter = _mm256_set1_pd(whole.quarters[1]);
  const __m256d thirdQuarter = _mm256_set1_pd(whole.quarters[2]);
  const __m256d oneQuarter = _mm256_set1_pd(1.0 * quarter);
  const __m256d twoQuarters = _mm256_set1_pd(2.0 * quarter);
  const __m256d threeQuarters = _mm256_set1_pd(3.0 * quarter);
  const __m256d unit = _mm256_set1_pd(1.0);
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d zero = _mm256_setzero_pd();
  __m256d outside = zero;
  int32_t i = 0;
  for (; i + 4 <= frames; i += 4) {
    const __m256d t = _mm256_sub_pd(_mm256_loadu_pd(clocks + i), offset);
    const __m256d q =
        _mm256_blendv_pd(t, _mm256_sub_pd(t, period), _mm256_cmp_pd(t, onePeriod, _CMP_GE_OQ));
    const __m256d one = _mm256_cmp_pd(q, firstQuarter, _CMP_GE_OQ);
    const __m256d two = _mm256_cmp_pd(q, secondQuarter, _CMP_GE_OQ);
    const __m256d three = _mm256_cmp_pd(q, thirdQuarter, _CMP_GE_OQ);
    __m256d start = _mm256_and_pd(one, oneQuarter);
    start = _mm256_blendv_pd(start, twoQuarters, two);
    start = _mm256_blendv_pd(start, threeQuarters, three);
    const __m256d rising = _mm256_mul_pd(slope, _mm256_sub_pd(q, start));
    const __m256d odd = _mm256_xor_pd(_mm256_xor_pd(one, two), three);
    const __m256d shifted = _mm256_sub_pd(rising, _mm256_and_pd(odd, unit));
    const __m256d negated = _mm256_andnot_pd(three, one);
    _mm256_storeu_pd(values + i, _mm256_xor_pd(shifted, _mm256_and_pd(negated, sign)));
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(t, zero, _CMP_GT_OQ), _mm256_cmp_pd(t, twoPeriods, _CMP_LT_OQ));
    outside = _mm256_or_pd(outside, _mm256_andnot_pd(inside, sign));
  }
  if (_mm256_movemask_pd(outside) != 0) return false;
  return triangleWithinLoop<true>(shape, whole, clocks + i, values + i, frames - i);
}
#endif

// Any clock: the whole periods and quarters divided out.
template <bool kRound>
[[gnu::always_inline]] inline bool triangleDividingLoop(const ClockedShape& shape,
                                                        const double* __restrict clocks,
                                                        double* __restrict values,
                                                        int32_t frames) noexcept {
  const double slope = 4.0 * shape.frequency;
  const double period = shape.period;
  // A quarter period is exact, so q / quarter is the quotient 4q / period and
  // k * quarter is k * period / 4, each rounded once as there.
  const double quarter = period / 4.0;
  const double offset = shape.readOffset;
  OutsideFlag<kRound> outside;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = clocks[i] - offset;
    const double n = truncOf<kRound>(t / period);
    const double q = t - period * n;
    const double k = truncOf<kRound>(q / quarter);
    const double s = q - k * quarter;
    // Quarter 0: rising; 1: 1 - rising, as -(rising - 1); 2: -rising, as
    // -(rising - 0); 3: rising - 1. Subtracting +0.0 and negating change no
    // bit, and -(x - 1) is 1 - x exactly, rounding being symmetric.
    const double rising = slope * s;
    const bool one = k == 1.0;
    const bool two = k == 2.0;
    const bool three = k == 3.0;
    const double shifted = rising - ((one | three) ? 1.0 : 0.0);
    values[i] = ((one | two) ? -1.0 : 1.0) * shifted;
    outside.note(k >= 0.0 && k <= 3.0);
  }
  return !outside.raised();
}

template <bool kRound>
[[gnu::always_inline]] inline bool triangleWithin(const ClockedShape& shape,
                                                  const WholePeriods& whole, const double* clocks,
                                                  double* values, int32_t frames) noexcept {
#if defined(__x86_64__)
  if constexpr (kRound) return triangleWithinAvx2(shape, whole, clocks, values, frames);
#endif
  return triangleWithinLoop<kRound>(shape, whole, clocks, values, frames);
}

template <bool kRound>
[[gnu::always_inline]] inline void clockedBlock(const ClockedShape& shape, const double* clocks,
                                                double* values, int32_t frames,
                                                double& triangle) noexcept {
  if (frames <= 0) return;
  if (shape.frequency == 0.0) {
    // The value at the very start of a period, as the one-by-one forms hold it.
    double held = 1.0;
    if (shape.waveform == ClockedWaveform::kTriangle) held = triangle = 0.0;
    if (shape.waveform == ClockedWaveform::kSawtooth) held = -1.0;
    for (int32_t i = 0; i < frames; ++i) values[i] = held;
    return;
  }
  switch (shape.waveform) {
    case ClockedWaveform::kRectangle:
      return rectangleLoop<kRound>(shape, clocks, values, frames);
    case ClockedWaveform::kSawtooth:
      return sawtoothLoop<kRound>(shape, clocks, values, frames);
    case ClockedWaveform::kTriangle: {
      // The quarter period must be exact and normal for the loop's forms.
      const double quarter = shape.period / 4.0;
      const bool exactQuarter =
          quarter * 4.0 == shape.period && std::fabs(quarter) >= std::numeric_limits<double>::min();
      const WholePeriods whole = wholePeriods(shape.period);
      const bool done =
          exactQuarter &&
          ((whole.usable && triangleWithin<kRound>(shape, whole, clocks, values, frames)) ||
           triangleDividingLoop<kRound>(shape, clocks, values, frames));
      if (done) {
        triangle = values[frames - 1];
        return;
      }
      for (int32_t i = 0; i < frames; ++i) {
        values[i] =
            triangleValue(clocks[i] - shape.readOffset, shape.frequency, shape.period, triangle);
      }
      return;
    }
  }
}

void clockedBaseline(const ClockedShape& shape, const double* clocks, double* values,
                     int32_t frames, double& triangle) noexcept {
  clockedBlock<false>(shape, clocks, values, frames, triangle);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void clockedAvx2(const ClockedShape& shape, const double* clocks,
                                         double* values, int32_t frames,
                                         double& triangle) noexcept {
  clockedBlock<true>(shape, clocks, values, frames, triangle);
}
#else
void clockedAvx2(const ClockedShape& shape, const double* clocks, double* values, int32_t frames,
                 double& triangle) noexcept {
  clockedBlock<false>(shape, clocks, values, frames, triangle);
}
#endif

}  // namespace

void clockedValues(VectorPath path, const ClockedShape& shape, const double* clocks, double* values,
                   int32_t frames, double& triangle) noexcept {
  if (path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)) {
    clockedAvx2(shape, clocks, values, frames, triangle);
  } else {
    clockedBaseline(shape, clocks, values, frames, triangle);
  }
}

}  // namespace tonvale::periodic
