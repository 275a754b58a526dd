#pragma once

#include <cmath>

namespace tonvale::periodic {

// Unit values (-1..+1) of the waveforms computed directly from a signal's clock
// t in seconds, for frequency f and period P = 1/f. A frequency of 0 Hz holds
// the value at the very start of a period (the limit as f goes to 0), so no
// infinite period ever reaches the arithmetic.

// High (+1) while the time since the period began is below the high time.
inline double rectangleValue(double t, double f, double period, double highTime) {
  if (f == 0.0) return 1.0;
  const double q = t - period * std::floor(t * f);
  return highTime > q ? 1.0 : -1.0;
}

// Rises from -1 at the start of the period toward +1 at its end.
inline double sawtoothValue(double t, double f, double period) {
  if (f == 0.0) return -1.0;
  const double q = t - period * std::floor(t * f);
  return f * 2.0 * q - 1.0;
}

// 0 rising to 1, falling through 0 to -1, rising to 0, by quarters. Outside the
// four quarters (a clock below minus a quarter period, or rounding at the very
// end of a period) the previous value stands; `previous` carries it.
inline double triangleValue(double t, double f, double period, double& previous) {
  if (f == 0.0) {
    previous = 0.0;
    return previous;
  }
  const double n = std::trunc(t / period);
  const double q = t - period * n;
  const double k = std::trunc(4.0 * q / period);
  const double s = q - k * period / 4.0;
  if (k == 0.0) {
    previous = 4.0 * f * s;
  } else if (k == 1.0) {
    previous = 1.0 - 4.0 * f * s;
  } else if (k == 2.0) {
    previous = -4.0 * f * s;
  } else if (k == 3.0) {
    previous = 4.0 * f * s - 1.0;
  }
  return previous;
}

}  // namespace tonvale::periodic
