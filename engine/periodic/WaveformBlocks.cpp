#include "engine/periodic/WaveformBlocks.h"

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

// Returns false when a frame fell outside the four quarters, where the value
// before it stands: that carries from frame to frame, so such a block is left
// to the one-by-one form.
template <bool kRound>
[[gnu::always_inline]] inline bool triangleLoop(const ClockedShape& shape,
                                                const double* __restrict clocks,
                                                double* __restrict values,
                                                int32_t frames) noexcept {
  const double slope = 4.0 * shape.frequency;
  const double period = shape.period;
  // A quarter period is exact, so q / quarter is the quotient 4q / period and
  // k * quarter is k * period / 4, each rounded once as there.
  const double quarter = period / 4.0;
  const double offset = shape.readOffset;
  // The flag is kept in integer lanes where the instruction set has them for
  // doubles; on the baseline, as a double.
  int64_t outsideLanes = 0;
  double outside = 0.0;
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
    const bool inQuarter = k >= 0.0 && k <= 3.0;
    if constexpr (kRound) {
      outsideLanes |= inQuarter ? 0 : 1;
    } else {
      outside = inQuarter ? outside : 1.0;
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
      if (exactQuarter && triangleLoop<kRound>(shape, clocks, values, frames)) {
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
