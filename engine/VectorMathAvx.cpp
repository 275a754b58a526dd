// Compiled with -mavx. Only intrinsics and SLEEF here: an inline function from
// a shared header, compiled for AVX in this file, could be the copy the linker
// keeps for the whole program.
#include "engine/VectorMathAvx.h"

#include <immintrin.h>
#include <sleef.h>

namespace tonvale::avx {
namespace {

// SLEEF's functions are arithmetic alone (no allocation, no lock, no system
// call), but its header does not tell the compiler so: the compile-time check
// takes this loop on trust, and RealtimeSanitizer still watches it at run time.
TONVALE_ALLOW_BLOCKING_BEGIN
template <auto kFunction>
void applyInPlace(double* values, int32_t count) noexcept TONVALE_NONBLOCKING {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    _mm256_storeu_pd(values + i, kFunction(_mm256_loadu_pd(values + i)));
  }
  if (i == count) return;
  // The last one to three values, in lanes of their own.
  double last[4] = {0.0, 0.0, 0.0, 0.0};
  for (int32_t k = 0; i + k < count; ++k) last[k] = values[i + k];
  _mm256_storeu_pd(last, kFunction(_mm256_loadu_pd(last)));
  for (int32_t k = 0; i + k < count; ++k) values[i + k] = last[k];
}
TONVALE_ALLOW_BLOCKING_END

}  // namespace

void sineInPlace(double* values, int32_t count) noexcept {
  applyInPlace<Sleef_cinz_sind4_u10avx>(values, count);
}

void expInPlace(double* values, int32_t count) noexcept {
  applyInPlace<Sleef_cinz_expd4_u10avx>(values, count);
}

}  // namespace tonvale::avx
