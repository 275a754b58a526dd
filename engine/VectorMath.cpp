#include "engine/VectorMath.h"

#include <sleef.h>

#include "engine/VectorMathAvx.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace tonvale {
namespace {

// SLEEF's functions are arithmetic alone (no allocation, no lock, no system
// call), but its header does not tell the compiler so: the compile-time check
// takes this loop on trust, and RealtimeSanitizer still watches it at run time.
TONVALE_ALLOW_BLOCKING_BEGIN
#if defined(__x86_64__)
template <auto kFunction>
void applyInPlace(double* values, int32_t count) noexcept TONVALE_NONBLOCKING {
  int32_t i = 0;
  for (; i + 2 <= count; i += 2) _mm_storeu_pd(values + i, kFunction(_mm_loadu_pd(values + i)));
  if (i < count) values[i] = _mm_cvtsd_f64(kFunction(_mm_set_sd(values[i])));
}

void sineBaseline(double* values, int32_t count) noexcept TONVALE_NONBLOCKING {
  applyInPlace<Sleef_cinz_sind2_u10sse2>(values, count);
}
void expBaseline(double* values, int32_t count) noexcept TONVALE_NONBLOCKING {
  applyInPlace<Sleef_cinz_expd2_u10sse2>(values, count);
}
#else
void sineBaseline(double* values, int32_t count) noexcept TONVALE_NONBLOCKING {
  for (int32_t i = 0; i < count; ++i) values[i] = Sleef_cinz_sind1_u10purec(values[i]);
}
void expBaseline(double* values, int32_t count) noexcept TONVALE_NONBLOCKING {
  for (int32_t i = 0; i < count; ++i) values[i] = Sleef_cinz_expd1_u10purec(values[i]);
}
#endif
TONVALE_ALLOW_BLOCKING_END

// The AVX forms serve the AVX2 path: every processor with AVX2 has AVX.
bool runsAvx(VectorPath path) noexcept {
  return path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2);
}

}  // namespace

void sineInPlace(VectorPath path, double* values, int32_t count) noexcept {
#if defined(__x86_64__)
  if (runsAvx(path)) return avx::sineInPlace(values, count);
#endif
  sineBaseline(values, count);
}

void expInPlace(VectorPath path, double* values, int32_t count) noexcept {
#if defined(__x86_64__)
  if (runsAvx(path)) return avx::expInPlace(values, count);
#endif
  expBaseline(values, count);
}

}  // namespace tonvale
