#include "engine/periodic/WaveformBlocks.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "engine/periodic/PeriodicWaveforms.h"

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
// periods trunc(t / period) are 0 below the first and 1 from it on. Division
// rounds monotonically, so neighbouring doubles settle each exactly.
struct WholePeriods {
  bool usable = false;
  double one = 0.0;
  double two = 0.0;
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

// For a positive, normal period with normal multiples; any other divides.
inline WholePeriods wholePeriods(double period) noexcept {
  if (!(period >= 1e-300 && period <= 1e300)) return {};
  return {true, leastReaching(1.0, period), leastReaching(2.0, period)};
}

// Returns false when a frame fell outside the four quarters, where the value
// before it stands: that carries from frame to frame, so such a block is left
// to the one-by-one form. kWithin: the whole periods are counted against
// `whole` instead of divided out, and a frame outside (0, whole.two) fails the
// block as well, for the dividing form to take.
template <bool kRound, bool kWithin>
[[gnu::always_inline]] inline bool triangleLoop(const ClockedShape& shape,
                                                const WholePeriods& whole,
                                                const double* __restrict clocks,
                                                double* __restrict values,
                                                int32_t frames) noexcept {
  const double slope = 4.0 * shape.frequency;
  const double period = shape.period;
  // A quarter period is exact, so q / quarter is the quotient 4q / period and
  // k * quarter is k * period / 4, each rounded once as there.
  const double quarter = period / 4.0;
  const double offset = shape.readOffset;
  const double onePeriod = whole.one;
  const double twoPeriods = whole.two;
  // The flag is kept in integer lanes where the instruction set has them for
  // doubles; on the baseline, as a double.
  int64_t outsideLanes = 0;
  double outside = 0.0;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = clocks[i] - offset;
    bool inside = true;
    double n = 0.0;
    if constexpr (kWithin) {
      n = t >= onePeriod ? 1.0 : 0.0;
      inside = t > 0.0 && t < twoPeriods;
    } else {
      n = truncOf<kRound>(t / period);
    }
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
    inside = inside && k >= 0.0 && k <= 3.0;
    if constexpr (kRound) {
      outsideLanes |= inside ? 0 : 1;
    } else {
      outside = inside ? outside : 1.0;
    }
  }
  return outsideLanes == 0 && outside == 0.0;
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
          ((whole.usable && triangleLoop<kRound, true>(shape, whole, clocks, values, frames)) ||
           triangleLoop<kRound, false>(shape, whole, clocks, values, frames));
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
