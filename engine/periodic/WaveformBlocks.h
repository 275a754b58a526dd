#pragma once

#include <cmath>
#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/VectorPath.h"

namespace tonvale::periodic {

// std::floor and std::trunc, bit for bit, in arithmetic that vectorises on the
// x86-64 baseline, which has no rounding instruction (the library call would
// stay a call per sample): below 2^52 in magnitude, adding and subtracting 2^52
// rounds to the nearest integer, which one comparison then corrects. Larger
// values, infinities and NaN are their own result.
inline double floorExactly(double x) noexcept {
  constexpr double kTwo52 = 4503599627370496.0;
  const double magnitude = std::fabs(x);
  const double nearest = std::copysign((magnitude + kTwo52) - kTwo52, x);
  const double below = nearest - (nearest > x ? 1.0 : 0.0);
  return magnitude < kTwo52 ? below : x;
}

inline double truncExactly(double x) noexcept {
  constexpr double kTwo52 = 4503599627370496.0;
  const double magnitude = std::fabs(x);
  const double nearest = (magnitude + kTwo52) - kTwo52;
  const double toward = nearest - (nearest > magnitude ? 1.0 : 0.0);
  return std::copysign(magnitude < kTwo52 ? toward : magnitude, x);
}

enum class ClockedWaveform { kRectangle, kTriangle, kSawtooth };

// What a block of one signal's clocked waveform needs, for a piece.
struct ClockedShape {
  ClockedWaveform waveform;
  double frequency;
  double period;
  double highTime;    // rectangle only
  double readOffset;  // the waveform is read this far behind the clock
};

// The unit value at each of `frames` clock values, exactly as rectangleValue,
// triangleValue and sawtoothValue give them one by one. `triangle` carries the
// previous triangle value in and the last one out. render thread; wait-free.
void clockedValues(VectorPath path, const ClockedShape& shape, const double* clocks, double* values,
                   int32_t frames, double& triangle) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale::periodic
