// The stage plan of the mixed-radix FFT: how a length splits into stage
// radices, the per-stage products, and the digit-reversed input order.
#include <cmath>

#include "dsp/MixedRadixDigits.h"
#include "dsp/ZEBMixedRadixFFT.h"

namespace tonvale {

void factorize(int32_t n, int32_t* nFact, int32_t fact[kMaxFFTStages]) {
  // Factors in the order found; the stages take them in reverse.
  int32_t found[kMaxFFTStages] = {};
  int32_t count = 0;
  if (n == 1) found[count++] = 1;

  // The radices with dedicated butterflies, largest first, so 2, 3 and 5 are
  // removed completely.
  constexpr int32_t kRadices[] = {10, 8, 5, 4, 3, 2};
  for (int32_t radix : kRadices) {
    while (n > 1 && n % radix == 0) {
      n /= radix;
      found[count++] = radix;
    }
    if (n <= 1) break;
  }

  // 2 * 8 is better done as 4 * 4.
  if (count > 0 && found[count - 1] == 2) {
    for (int32_t i = count - 2; i >= 0; --i) {
      if (found[i] == 8) {
        found[i] = 4;
        found[count - 1] = 4;
        break;
      }
    }
  }

  // What remains is a product of primes of at least 7, found in ascending order.
  if (n > 1) {
    for (int32_t k = 2; static_cast<double>(k) < std::sqrt(static_cast<double>(n)) + 1.0; ++k) {
      while (n % k == 0) {
        n /= k;
        found[count++] = k;
      }
    }
    if (n > 1) found[count++] = n;
  }

  for (int32_t i = 0; i < count; ++i) fact[i + 1] = found[count - 1 - i];
  *nFact = count;
}

int32_t transTableSetup(int32_t sofar[kMaxFFTStages], int32_t actual[kMaxFFTStages],
                        int32_t remain[kMaxFFTStages], int32_t* nFact, const int32_t* nPoints) {
  factorize(*nPoints, nFact, actual);
  // Stage 1 carries the largest prime factor, so this one test refuses every
  // length the butterflies and the fixed rows cannot hold.
  if (actual[1] > kMaxFFTRadix) return 0;

  remain[0] = *nPoints;
  sofar[1] = 1;
  remain[1] = *nPoints / actual[1];
  for (int32_t i = 2; i <= *nFact; ++i) {
    sofar[i] = sofar[i - 1] * actual[i - 1];
    remain[i] = remain[i - 1] / actual[i];
  }
  return 1;
}

// Output i, written in mixed radix with digit j in 0 .. fact[j] - 1 (digit 1
// least significant), reads input sum digit_j * remain[j]. The stage count
// needs no test: before the last output no carry passes the top digit, and the
// last output is stored apart.
void permute(int32_t n, int32_t /*nFact*/, const int32_t fact[kMaxFFTStages],
             const int32_t remain[kMaxFFTStages], const float* xRe, const float* xIm, float* yRe,
             float* yIm) {
  mixed_radix::DigitReversedCounter source(fact, remain, 1);
  for (int32_t i = 0; i < n - 1; ++i) {
    yRe[i] = xRe[source.index()];
    yIm[i] = xIm[source.index()];
    source.advance();
  }
  // The last output always takes the last input (every digit at its top).
  yRe[n - 1] = xRe[n - 1];
  yIm[n - 1] = xIm[n - 1];
}

}  // namespace tonvale
