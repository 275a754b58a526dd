#pragma once

#include <cstdint>
#include <mutex>
#include <numbers>

namespace tonvale {

// Bounds of the fixed tables: 37 is the largest radix (largest prime factor) a
// length may have, 19 = (37 + 1) / 2 the mirrored pairs of the generic
// butterfly, and 20 bounds the stage count (every positive int32 length
// factorises into at most 19 stages; entry 0 of the per-stage tables is spare).
inline constexpr int32_t kMaxFFTRadix = 37;
inline constexpr int32_t kMaxFFTPairs = 19;
inline constexpr int32_t kMaxFFTStages = 20;

// Splits n (>= 1) into stage radices: 10, 8, 5, 4, 3, 2 first (a trailing 2
// pairs with an earlier 8 into 4 * 4), then the remaining primes ascending.
// Writes the radices stage 1 first into fact[1 .. *nFact]. Any thread.
void factorize(int32_t n, int32_t* nFact, int32_t fact[kMaxFFTStages]);

// Factorises *nPoints into actual[1 .. *nFact] and, unless the stage 1 radix
// (the largest prime factor) exceeds 37, fills sofar and remain: returns 1 on
// success, 0 on refusal (sofar and remain then untouched). Any thread.
int32_t transTableSetup(int32_t sofar[kMaxFFTStages], int32_t actual[kMaxFFTStages],
                        int32_t remain[kMaxFFTStages], int32_t* nFact, const int32_t* nPoints);

// Copies n points from x into y in mixed-radix digit-reversed order of the
// stage tables. x and y must not overlap. Any thread.
void permute(int32_t n, int32_t nFact, const int32_t fact[kMaxFFTStages],
             const int32_t remain[kMaxFFTStages], const float* xRe, const float* xIm, float* yRe,
             float* yIm);

// Forward DFT without scaling, y[k] = sum x[m] e^(-2 pi i k m / n), in single
// precision, for any length whose prime factors are all at most 37. Twiddles and
// trigonometric rows come from single-precision recursions, not lookups, so the
// error grows with the length of the stages (up to about 1e-3 of the RMS bin
// magnitude at the longest pseudo-random sequence lengths).
//
// The tables are fixed-size members and a transform's working values
// fixed-size arrays on its stack: nothing allocates. One object runs one
// transform at a time; its owner (the pseudo-random sequence builder, under its
// dataLock) serialises transforms and preparations.
class ZEBMixedRadixFFT {
 public:
  // any thread; no length prepared yet.
  ZEBMixedRadixFFT() noexcept;
  ZEBMixedRadixFFT(const ZEBMixedRadixFFT&) = delete;
  ZEBMixedRadixFFT& operator=(const ZEBMixedRadixFFT&) = delete;
  ~ZEBMixedRadixFFT() = default;

  // any thread; takes FFTSetupLock for the preparation; allocates nothing.
  // Prepares transforms of length n (n >= 1). Returns false, leaving the object
  // unprepared, when the largest prime factor of n exceeds 37. Must not overlap a
  // transform on this object (the lock serialises preparations only).
  bool ZEBMXRFFTSetup(int32_t n) noexcept;

  // the owner's thread (main thread, under the builder's dataLock); takes no
  // lock, allocates nothing. Transforms FFTLength() points after a successful
  // ZEBMXRFFTSetup. The inputs are only read; outputs must not overlap inputs.
  void ZEBMXRFFT(const float* realInput, const float* imagInput, float* realOutput,
                 float* imagOutput) noexcept;

  // the owner's thread; takes no lock, allocates nothing. One-call form for
  // length n: computes its trigonometry as it goes. Returns false, computing
  // nothing, when the largest prime factor of n exceeds 37. Rewrites the stage
  // tables, so a length prepared earlier must be prepared again afterwards.
  bool ZEBMXRFFT(int32_t n, const float* realInput, const float* imagInput, float* realOutput,
                 float* imagOutput) noexcept;

  // the owner's thread (not during a preparation); the stage tables as last
  // written. Stages run 1 .. nFactor(); remainRadix(0) is the length.
  int32_t FFTLength() const noexcept { return FFTLength_; }
  int32_t nFactor() const noexcept { return nFactor_; }
  int32_t actualRadix(int32_t stage) const noexcept { return actualRadix_[stage]; }
  int32_t sofarRadix(int32_t stage) const noexcept { return sofarRadix_[stage]; }
  int32_t remainRadix(int32_t stage) const noexcept { return remainRadix_[stage]; }

 private:
  // One stage of the prepared transform, in place on the output.
  void twiddleTransf(int32_t stage, float* realOut, float* imagOut) noexcept;
  // One stage of the one-call transform: its own step, cosine and sine, row 0.
  void twiddleTransf(int32_t sofarRadix, int32_t currentRadix, int32_t remainingRadix,
                     float* realOut, float* imagOut) noexcept;
  // Fills trigonometric row `row` (initTrig(radix) fills row 0) by recursion.
  void initTrig(int32_t radix, int32_t row) noexcept;
  void initTrig(int32_t radix) noexcept { initTrig(radix, 0); }

  // Runs the stage (sofar, radix, remain) with the step (cosw, sinw) and the
  // trigonometric row `row`; shared by both transforms.
  void runStage(int32_t sofar, int32_t radix, int32_t remain, float cosw, float sinw, int32_t row,
                float* realOut, float* imagOut) noexcept;
  // Calls run(radix constant, butterfly) with the butterfly of `radix` (the
  // generic one on trigonometric row `row`, constant 0).
  template <class Run>
  void withButterfly(int32_t radix, int32_t row, Run run) noexcept;
  // The stage loop for one radix (kRadix, or `radix` when kRadix is 0).
  template <int32_t kRadix, class Butterfly>
  void runStageWith(int32_t sofar, int32_t radix, int32_t remain, float cosw, float sinw,
                    float* realOut, float* imagOut, Butterfly butterfly) noexcept;
  // The reordering and stage 1 in one pass (prepared transform).
  template <int32_t kRadix, class Butterfly>
  void runFirstStageWith(const float* realIn, const float* imagIn, float* realOut, float* imagOut,
                         Butterfly butterfly) noexcept;

  // The preparation: what a prepared transform reads. The working values of a
  // stage (twiddles, the points of a butterfly) live on the stack of the
  // transform, in fixed-size arrays of at most 37 points.
  std::mutex FFTSetupLock_;
  int32_t FFTLength_ = 0;
  int32_t sofarRadix_[kMaxFFTStages] = {};
  int32_t actualRadix_[kMaxFFTStages] = {};
  int32_t remainRadix_[kMaxFFTStages] = {};
  float cOmega_[kMaxFFTStages] = {};
  float cCosw_[kMaxFFTStages] = {};
  float cSinw_[kMaxFFTStages] = {};
  int32_t nFactor_ = 0;
  // Single-precision pi, as the twiddle recurrences start from it.
  float Pi_ = static_cast<float>(std::numbers::pi);
  float TwoPi_ = 2.0f * static_cast<float>(std::numbers::pi);
  // Row i: e^(-2 pi i t / r) for t = 0 .. r-1, r the radix of stage i; row 0
  // serves the one-call transform.
  float trigRe_[kMaxFFTStages][kMaxFFTRadix] = {};
  float trigIm_[kMaxFFTStages][kMaxFFTRadix] = {};
};

}  // namespace tonvale
