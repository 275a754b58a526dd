#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"

namespace tonvale {

// The rise of a raised-cosine fade at x in [0, 1]: (1 - cos(pi x)) / 2, from 0
// to 1, level at both ends, so a gain that follows it neither steps nor kinks.
// Taken as 1/2 + sin(pi (x - 1/2)) / 2 with the sine's series to its 15th
// power (within 3e-12 of the exact rise, far below one 8.24 step at any level)
// in plain products and sums: the same bits in a vector lane as one by one,
// and a fraction of a cosine's cost.
constexpr double raisedCosineRise(double x) noexcept {
  constexpr double kPi = 3.141592653589793;
  const double y = kPi * (x - 0.5);
  const double y2 = y * y;
  double series = -1.0 / 1307674368000.0;
  series = series * y2 + 1.0 / 6227020800.0;
  series = series * y2 - 1.0 / 39916800.0;
  series = series * y2 + 1.0 / 362880.0;
  series = series * y2 - 1.0 / 5040.0;
  series = series * y2 + 1.0 / 120.0;
  series = series * y2 - 1.0 / 6.0;
  series = series * y2 + 1.0;
  return 0.5 + 0.5 * (y * series);
}

// The rises of `count` consecutive steps of a fade of `length` steps, from
// step `first`: rises[i] = raisedCosineRise((first + i) / length), the
// quotient taken as a product with 1 / length. render thread; wait-free.
void raisedCosineRises(double* rises, int32_t count, int64_t first,
                       int64_t length) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
