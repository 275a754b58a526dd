#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/VectorPath.h"

namespace tonvale::periodic {

// A signal's clock advances by one sample period and, once past two periods,
// steps back by one, so it stays between one and two periods. Every clock uses
// exactly this arithmetic, so where a block begins never changes a sample.
inline double advanceClock(double clock, double samplePeriod, double period) noexcept {
  clock += samplePeriod;
  if (period != 0.0 && clock >= 2.0 * period) clock -= period;
  return clock;
}

// The clock values of `frames` frames from `clock`, which advances past them:
// exactly the values advanceClock gives one frame after the other, on every
// instruction set, most of them computed without waiting for the one before.
// render thread; wait-free.
void clockValues(VectorPath path, double& clock, double samplePeriod, double period, double* clocks,
                 int32_t frames) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale::periodic
