#include "engine/periodic/WaveformBlocks.h"

#include "engine/periodic/PeriodicWaveforms.h"

namespace tonvale::periodic {
namespace {

// The loops below are written without a branch per sample, as selects, so
// that the compiler turns them into vector code; the arithmetic is that of
// PeriodicWaveforms.h, operation for operation.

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
    const double q = t - period * floorExactly(t * f);
    values[i] = highTime > q ? 1.0 : -1.0;
  }
}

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
    const double q = t - period * floorExactly(t * f);
    values[i] = slope * q - 1.0;
  }
}

// Returns false when a frame fell outside the four quarters, where the value
// before it stands: that carries from frame to frame, so such a block is left
// to the one-by-one form.
[[gnu::always_inline]] inline bool triangleLoop(const ClockedShape& shape,
                                                const double* __restrict clocks,
                                                double* __restrict values,
                                                int32_t frames) noexcept {
  const double slope = 4.0 * shape.frequency;
  const double period = shape.period;
  const double offset = shape.readOffset;
  int64_t outside = 0;
  for (int32_t i = 0; i < frames; ++i) {
    const double t = clocks[i] - offset;
    const double n = truncExactly(t / period);
    const double q = t - period * n;
    const double k = truncExactly(4.0 * q / period);
    const double s = q - k * period / 4.0;
    const double rising = slope * s;
    const double falling = 1.0 - rising;
    const double negative = -rising;
    const double returning = rising - 1.0;
    double v = rising;
    v = k == 1.0 ? falling : v;
    v = k == 2.0 ? negative : v;
    v = k == 3.0 ? returning : v;
    values[i] = v;
    outside |= k >= 0.0 && k <= 3.0 ? 0 : 1;
  }
  return outside == 0;
}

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
      return rectangleLoop(shape, clocks, values, frames);
    case ClockedWaveform::kSawtooth:
      return sawtoothLoop(shape, clocks, values, frames);
    case ClockedWaveform::kTriangle:
      if (triangleLoop(shape, clocks, values, frames)) {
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

void clockedBaseline(const ClockedShape& shape, const double* clocks, double* values,
                     int32_t frames, double& triangle) noexcept {
  clockedBlock(shape, clocks, values, frames, triangle);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void clockedAvx2(const ClockedShape& shape, const double* clocks,
                                         double* values, int32_t frames,
                                         double& triangle) noexcept {
  clockedBlock(shape, clocks, values, frames, triangle);
}
#else
void clockedAvx2(const ClockedShape& shape, const double* clocks, double* values, int32_t frames,
                 double& triangle) noexcept {
  clockedBlock(shape, clocks, values, frames, triangle);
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
