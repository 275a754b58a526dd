#include "engine/noise/PsRandSequence.h"

#include <cmath>

#include "engine/TwoPi.h"

namespace tonvale {

void PsRandSequence::build(int32_t n) {
  // The held length is written only on this thread, so the test needs no lock.
  if (currentLength_ == n) return;
  std::lock_guard<std::mutex> lock(dataLock_);
  currentIndex_ = 0;
  if (n <= 0 || !mxfft_.ZEBMXRFFTSetup(n)) return;

  const auto count = static_cast<uint32_t>(n);
  if (complexBufferLengths_ < count) {
    fRe_ = std::make_unique_for_overwrite<float[]>(count);
    fIm_ = std::make_unique_for_overwrite<float[]>(count);
    tRe_ = std::make_unique_for_overwrite<float[]>(count);
    tIm_ = std::make_unique_for_overwrite<float[]>(count);
    complexBufferLengths_ = count;
  }
  float* fRe = fRe_.get();
  float* fIm = fIm_.get();

  // One random phase per bin, drawn from bin n/2 - 1 down to bin 0 (bin 0 too);
  // the phase is kept in single precision, as are its cosine and sine.
  const int32_t half = n / 2;
  for (int32_t k = half - 1; k >= 0; --k) {
    const auto phase = static_cast<float>((phaseDraws_.next() - 0.5) * kTwoPi);
    fRe[k] = std::cos(phase);
    fIm[k] = std::sin(phase);
  }
  fRe[half] = 1.0f;
  fIm[half] = 0.0f;
  // Conjugate mirror: the transform of bins 1 .. n-1 is then real.
  for (int32_t k = half + 1; k < n; ++k) {
    fRe[k] = fRe[n - k];
    fIm[k] = -fIm[n - k];
  }
  mxfft_.ZEBMXRFFT(fRe, fIm, tRe_.get(), tIm_.get());

  if (availableSequenceStorage_ < count) {
    values_ = std::make_unique_for_overwrite<double[]>(count);
    availableSequenceStorage_ = count;
  }
  double* values = values_.get();
  const float* tRe = tRe_.get();
  const double scale = 1.0 / n;
  double peak = 1e-10;  // keeps the divisor away from zero
  for (uint32_t k = 0; k < count; ++k) {
    values[k] = scale * static_cast<double>(tRe[k]);
    peak = std::fmax(peak, std::fabs(values[k]));
  }
  // The peak, not the power, is fixed: sequences of one length differ a little
  // in RMS level.
  const double normalisation = 0.99 / peak;
  for (uint32_t k = 0; k < count; ++k) values[k] *= normalisation;
  currentLength_ = n;
}

void PsRandSequence::rewind() {
  std::lock_guard<std::mutex> lock(dataLock_);
  currentIndex_ = 0;
}

}  // namespace tonvale
