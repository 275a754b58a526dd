#pragma once

#include <cstdint>
#include <numbers>

#include "base/RealtimeSafety.h"

namespace tonvale {

// The sine and cosine of y for |y| <= pi/2 by their series, to the 15th and
// 16th powers (within 1e-11), in plain products and sums: the same bits in a
// vector lane as one by one, on every path.
constexpr double sineSeries(double y) noexcept {
  const double y2 = y * y;
  double series = -1.0 / 1307674368000.0;
  series = series * y2 + 1.0 / 6227020800.0;
  series = series * y2 - 1.0 / 39916800.0;
  series = series * y2 + 1.0 / 362880.0;
  series = series * y2 - 1.0 / 5040.0;
  series = series * y2 + 1.0 / 120.0;
  series = series * y2 - 1.0 / 6.0;
  series = series * y2 + 1.0;
  return y * series;
}

constexpr double cosineSeries(double y) noexcept {
  const double y2 = y * y;
  double series = 1.0 / 20922789888000.0;
  series = series * y2 - 1.0 / 87178291200.0;
  series = series * y2 + 1.0 / 479001600.0;
  series = series * y2 - 1.0 / 3628800.0;
  series = series * y2 + 1.0 / 40320.0;
  series = series * y2 - 1.0 / 720.0;
  series = series * y2 + 1.0 / 24.0;
  series = series * y2 - 0.5;
  return series * y2 + 1.0;
}

// The rise of a raised-cosine fade at x in [0, 1]: (1 - cos(pi x)) / 2, from 0
// to 1, level at both ends, so a gain that follows it neither steps nor kinks.
// Taken as 1/2 + sin(pi (x - 1/2)) / 2 (within 3e-12 of the exact rise, far
// below one 8.24 step at any level).
constexpr double raisedCosineRise(double x) noexcept {
  return 0.5 + 0.5 * sineSeries(std::numbers::pi * (x - 0.5));
}

// The steps of a fade are computed in runs of this many, each starting at a
// multiple of it.
inline constexpr int64_t kRiseRunSteps = 4096;

// The rises of the steps runStart .. runStart + kRiseRunSteps - 1 of a fade
// of `length` steps (runStart a multiple of kRiseRunSteps), or to the last
// step, `length`, if that comes first: rises[i] is the rise at
// (runStart + i) / length. A fade of 64 steps or more turns the
// cosine by the angle of 16 steps at a time from exact values at the start of
// the run, within 1e-13 of the series and at a fraction of its cost; a
// shorter one takes the series step by step. A step's rise depends on the step
// and the length alone, and every vector path gives the same bits. render
// thread; wait-free.
void raisedCosineRun(double* rises, int64_t runStart, int64_t length) noexcept TONVALE_NONBLOCKING;

// One run of one fade's rises, kept while its steps are asked for: each step
// is computed once, whatever blocks the frames come in. render thread only.
class RiseCache {
 public:
  // The rise of `step` (0 to length) of a fade of `length` steps.
  double at(int64_t step, int64_t length) noexcept TONVALE_NONBLOCKING;
  // The rises of `count` consecutive steps from `first`.
  void copy(double* rises, int32_t count, int64_t first,
            int64_t length) noexcept TONVALE_NONBLOCKING;
  // The rises from step `first` to the end of its run, in place; valid until
  // the cache is next asked.
  const double* from(int64_t first, int64_t length) noexcept TONVALE_NONBLOCKING;

 private:
  const double* runOf(int64_t step, int64_t length) noexcept TONVALE_NONBLOCKING;

  double run_[kRiseRunSteps] = {};
  int64_t runStart_ = -1;
  int64_t length_ = 0;
};

}  // namespace tonvale
