#pragma once

#include <cstdint>

namespace tonvale::test {

// Largest error of one bin of the single-precision FFT, relative to the RMS bin
// magnitude, for length n in `stages` stages. Two causes, in units of one
// rounding (2^-24):
// - The twiddles come from a recursion over the data index d of a stage: d
//   complex products reach the base twiddle, b - 1 more its b-th power. Each
//   product rounds about twice, and the step itself is off by up to half an ulp
//   (its cosine rounds to 1, or just below, once the step is small), an error
//   every step repeats: so the twiddle's error drifts linearly, to about
//   3 b d < 3 r s <= 3 n roundings in the last stage (r its radix, s its data
//   indices). A bin errs by about the worst twiddle's error, relative.
// - The butterflies round a few times per point per stage; 16 per stage covers
//   the 37-point one with its recursively built trigonometric row.
// Measured worst errors, over several seeds, stay 4 to 40 times below this
// (about 1e-3 at 24000 points, 5e-5 at 1369).
inline double fftTolerance(int32_t n, int32_t stages) {
  constexpr double kRounding = 0x1p-24;
  return kRounding * (16.0 * stages + 3.0 * n);
}

}  // namespace tonvale::test
