#include "dsp/ZEBMixedRadixFFT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <type_traits>

#include "dsp/MixedRadixButterflies.h"
#include "dsp/MixedRadixDigits.h"
#include "dsp/MixedRadixLanes.h"

namespace tonvale {

namespace {

using namespace mixed_radix;

// pi rounded to single precision; every angle of the transform derives from it.
constexpr float kSinglePi = static_cast<float>(std::numbers::pi);
static_assert(std::bit_cast<uint32_t>(kSinglePi) == 0x40490FDBu);

// The C library's double cosine and sine, rounded to single precision.
inline float cosOf(float x) noexcept {
  return static_cast<float>(std::cos(static_cast<double>(x)));
}
inline float sinOf(float x) noexcept {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

template <class V>
struct Complex {
  V re;
  V im;
};

// (aRe + i aIm)(bRe + i bIm): the one complex product behind the twiddles, their
// powers, the trigonometric rows and the twiddling of the points. Either factor
// may be a float or Lanes; every lane rounds as the float product does.
template <class A, class B>
inline auto complexProduct(A aRe, A aIm, B bRe, B bIm) noexcept {
  using V = decltype(aRe * bRe);
  return Complex<V>{aRe * bRe - aIm * bIm, aRe * bIm + aIm * bRe};
}

// Powers 1 .. count-1 of base into pow[1 ..], by recursion: each the previous
// one times base. Both the twiddle powers of a stage and the trigonometric rows.
template <class V>
inline void powersOf(V baseRe, V baseIm, int32_t count, V* powRe, V* powIm) noexcept {
  if (count < 2) return;
  powRe[1] = baseRe;
  powIm[1] = baseIm;
  for (int32_t b = 2; b < count; ++b) {
    const Complex<V> power = complexProduct(baseRe, baseIm, powRe[b - 1], powIm[b - 1]);
    powRe[b] = power.re;
    powIm[b] = power.im;
  }
}

// The twiddle base e^(-2 pi i d / (s r)) of data index d = 0, 1, 2, ... of a
// stage, by recursion: each step multiplies by the stage's (cosw, sinw).
class TwiddleWalk {
 public:
  TwiddleWalk(float cosw, float sinw) noexcept : step_{cosw, sinw} {}

  // The base of the current data index; moves on to the next one.
  Complex<float> next() noexcept {
    const Complex<float> base = base_;
    base_ = complexProduct(base_.re, base_.im, step_.re, step_.im);
    return base;
  }

 private:
  Complex<float> step_;
  Complex<float> base_{1.0f, 0.0f};
};

// Multiplies point b (1 .. r-1) of every lane by power b of its twiddle base;
// point 0's twiddle is 1.
template <class Power>
inline void twiddlePoints(LanePoints& z, int32_t r, const Power* powRe,
                          const Power* powIm) noexcept {
  for (int32_t b = 1; b < r; ++b) {
    const Complex<Lanes> twiddled = complexProduct(z.re[b], z.im[b], powRe[b], powIm[b]);
    z.re[b] = twiddled.re;
    z.im[b] = twiddled.im;
  }
}

// loadPoints and twiddlePoints in one, each point twiddled as it arrives (fewer
// vectors live at once). With kKeepLane0, lane 0 holds data index 0, whose
// twiddles are all 1: its points stay untouched, as multiplying would still
// turn -0 into +0.
template <bool kKeepLane0>
inline void loadTwiddledPoints(const float* re, const float* im, std::ptrdiff_t pointStride,
                               int32_t r, const Lanes* powRe, const Lanes* powIm,
                               LanePoints& z) noexcept {
  z.re[0] = loadLanes(re);
  z.im[0] = loadLanes(im);
  for (int32_t b = 1; b < r; ++b) {
    const Lanes xRe = loadLanes(re + b * pointStride);
    const Lanes xIm = loadLanes(im + b * pointStride);
    Complex<Lanes> twiddled = complexProduct(xRe, xIm, powRe[b], powIm[b]);
    if constexpr (kKeepLane0) {
      twiddled.re[0] = xRe[0];
      twiddled.im[0] = xIm[0];
    }
    z.re[b] = twiddled.re;
    z.im[b] = twiddled.im;
  }
}

// A stage in place on the output (every stage of the one-call transform, the
// stages after the first of the prepared one): the butterfly of group g
// (0 .. groups-1) and data index d (0 .. s-1) takes its point b from
// g * groupSpan + d + b * pointStride, twiddled by e^(-2 pi i d b / (s r)).
struct StageShape {
  int32_t radix;
  int32_t dataIndices;         // s, the product of the earlier radices
  int32_t groups;              // the product of the later radices
  std::ptrdiff_t pointStride;  // s
  std::ptrdiff_t groupSpan;    // s r
};

// The steps run once per block of butterflies, and a late stage has a single
// group per block: they are inlined into the stage loop (the compiler's stack
// limits would otherwise keep them apart, and a call per block costs more than
// the block's own setup).
//
// Four adjacent data indices d .. d+3, one per lane, through every group: their
// points lie side by side in memory, so they load and store whole. Each lane
// has its own twiddle base and powers.
template <int32_t kRadix, class Butterfly>
[[gnu::always_inline]] inline void runAdjacentDataIndices(StageShape stage, int32_t d,
                                                          TwiddleWalk& twiddle, float* realOut,
                                                          float* imagOut,
                                                          Butterfly butterfly) noexcept {
  const int32_t r = kRadix != 0 ? kRadix : stage.radix;
  Lanes baseRe = {};
  Lanes baseIm = {};
  for (int32_t lane = 0; lane < kLaneCount; ++lane) {
    const Complex<float> base = twiddle.next();
    baseRe[lane] = base.re;
    baseIm[lane] = base.im;
  }
  Lanes powRe[kMaxFFTRadix];
  Lanes powIm[kMaxFFTRadix];
  powersOf(baseRe, baseIm, r, powRe, powIm);
  auto throughGroups = [&](auto keepLane0) {
    for (int32_t g = 0; g < stage.groups; ++g) {
      float* pRe = realOut + g * stage.groupSpan + d;
      float* pIm = imagOut + g * stage.groupSpan + d;
      LanePoints z;
      loadTwiddledPoints<decltype(keepLane0)::value>(pRe, pIm, stage.pointStride, r, powRe, powIm,
                                                     z);
      butterfly(z.re, z.im);
      storePoints(pRe, pIm, stage.pointStride, r, z);
    }
  };
  if (d == 0) {
    throughGroups(std::true_type{});
  } else {
    throughGroups(std::false_type{});
  }
}

// One data index d, whose twiddle base is `base`, through every group, four
// groups side by side sharing its twiddles: the data indices left over by the
// blocks of four, and all of them in a stage with fewer than four.
template <int32_t kRadix, class Butterfly>
[[gnu::always_inline]] inline void runOneDataIndex(StageShape stage, int32_t d, Complex<float> base,
                                                   float* realOut, float* imagOut,
                                                   Butterfly butterfly) noexcept {
  const int32_t r = kRadix != 0 ? kRadix : stage.radix;
  const bool twiddled = d > 0;  // data index 0 is not multiplied at all
  float powRe[kMaxFFTRadix] = {};
  float powIm[kMaxFFTRadix] = {};
  if (twiddled) powersOf(base.re, base.im, r, powRe, powIm);
  for (int32_t g = 0; g < stage.groups; g += kLaneCount) {
    const LaneOffsets lanes = laneOffsets(std::min(kLaneCount, stage.groups - g), stage.groupSpan);
    float* pRe = realOut + g * stage.groupSpan + d;
    float* pIm = imagOut + g * stage.groupSpan + d;
    LanePoints z;
    gatherPoints(pRe, pIm, stage.pointStride, r, lanes, z);
    if (twiddled) twiddlePoints(z, r, powRe, powIm);
    butterfly(z.re, z.im);
    scatterPoints(pRe, pIm, stage.pointStride, r, lanes, z);
  }
}

// Stage 1 read straight from the input. Its group g is outputs g r .. g r + r-1,
// and point b of a group is input k + b * pointStride, k the digit-reversed
// index of the group's digits 2 .. nFactor. The last digit weighs 1 in k, so the
// groups of consecutive last digits read adjacent inputs and share a vector.
struct FirstStageShape {
  int32_t radix;
  int32_t lastRadix;           // the radix of the last digit
  int32_t middleGroups;        // groups per last digit: the radices 2 .. nFactor-1
  std::ptrdiff_t pointStride;  // remain[1], the weight of digit 1
  std::ptrdiff_t laneStride;   // middleGroups r: outputs between consecutive last digits
};

// A single butterfly (a length that is one radix): the whole transform.
template <class Butterfly>
inline void runWholeTransform(int32_t r, const float* realIn, const float* imagIn, float* realOut,
                              float* imagOut, Butterfly butterfly) noexcept {
  const LaneOffsets one = laneOffsets(1, 0);
  LanePoints z;
  gatherPoints(realIn, imagIn, 1, r, one, z);
  butterfly(z.re, z.im);
  scatterPoints(realOut, imagOut, 1, r, one, z);
}

// The points of `used` groups of consecutive last digits from the input at
// (inRe, inIm), the first group's input k; spare lanes repeat the last group.
inline void loadDigitReversed(FirstStageShape stage, int32_t r, int32_t used, const float* inRe,
                              const float* inIm, LanePoints& z) noexcept {
  if (used == kLaneCount) {
    loadPoints(inRe, inIm, stage.pointStride, r, z);
  } else {
    gatherPoints(inRe, inIm, stage.pointStride, r, laneOffsets(used, 1), z);
  }
}

// Stores the `used` groups, their r outputs contiguous from (outRe, outIm) +
// lane * laneStride. Where r is a multiple of the lanes, a transpose turns four
// points of four lanes into four points of each lane, stored whole.
template <int32_t kRadix>
inline void storeGroups(FirstStageShape stage, int32_t r, int32_t used, LanePoints& z, float* outRe,
                        float* outIm) noexcept {
  if constexpr (kRadix != 0 && kRadix % kLaneCount == 0) {
    if (used == kLaneCount) {
      for (int32_t b = 0; b < r; b += kLaneCount) {
        transpose4(z.re[b], z.re[b + 1], z.re[b + 2], z.re[b + 3]);
        transpose4(z.im[b], z.im[b + 1], z.im[b + 2], z.im[b + 3]);
        for (int32_t lane = 0; lane < kLaneCount; ++lane) {
          storeLanes(outRe + lane * stage.laneStride + b, z.re[b + lane]);
          storeLanes(outIm + lane * stage.laneStride + b, z.im[b + lane]);
        }
      }
      return;
    }
  }
  scatterPoints(outRe, outIm, 1, r, laneOffsets(used, stage.laneStride), z);
}

// The groups of one value `middle` of the middle digits (index k from
// (inRe, inIm)), one per last digit, four side by side.
template <int32_t kRadix, class Butterfly>
[[gnu::always_inline]] inline void runMiddleDigitGroups(FirstStageShape stage, int32_t middle,
                                                        const float* inRe, const float* inIm,
                                                        float* realOut, float* imagOut,
                                                        Butterfly butterfly) noexcept {
  const int32_t r = kRadix != 0 ? kRadix : stage.radix;
  for (int32_t t = 0; t < stage.lastRadix; t += kLaneCount) {
    const int32_t used = std::min(kLaneCount, stage.lastRadix - t);
    LanePoints z;
    loadDigitReversed(stage, r, used, inRe + t, inIm + t, z);
    butterfly(z.re, z.im);
    const std::ptrdiff_t firstOutput = (middle + std::ptrdiff_t{t} * stage.middleGroups) * r;
    storeGroups<kRadix>(stage, r, used, z, realOut + firstOutput, imagOut + firstOutput);
  }
}

}  // namespace

ZEBMixedRadixFFT::ZEBMixedRadixFFT() noexcept = default;

bool ZEBMixedRadixFFT::ZEBMXRFFTSetup(int32_t n) noexcept {
  std::lock_guard<std::mutex> hold(FFTSetupLock_);
  FFTLength_ = n;
  Pi_ = kSinglePi;
  TwoPi_ = 2.0f * Pi_;
  if (transTableSetup(sofarRadix_, actualRadix_, remainRadix_, &nFactor_, &n) == 0) return false;
  for (int32_t i = 1; i <= nFactor_; ++i) {
    initTrig(actualRadix_[i], i);
    cOmega_[i] = TwoPi_ / static_cast<float>(sofarRadix_[i] * actualRadix_[i]);
    cCosw_[i] = cosOf(cOmega_[i]);
    cSinw_[i] = -sinOf(cOmega_[i]);
  }
  return true;
}

void ZEBMixedRadixFFT::ZEBMXRFFT(const float* realInput, const float* imagInput, float* realOutput,
                                 float* imagOutput) noexcept {
  // The reordering travels with stage 1: one pass over the data fewer.
  withButterfly(actualRadix_[1], 1, [&](auto radix, auto butterfly) {
    runFirstStageWith<decltype(radix)::value>(realInput, imagInput, realOutput, imagOutput,
                                              butterfly);
  });
  for (int32_t stage = 2; stage <= nFactor_; ++stage) twiddleTransf(stage, realOutput, imagOutput);
}

bool ZEBMixedRadixFFT::ZEBMXRFFT(int32_t n, const float* realInput, const float* imagInput,
                                 float* realOutput, float* imagOutput) noexcept {
  if (transTableSetup(sofarRadix_, actualRadix_, remainRadix_, &nFactor_, &n) == 0) return false;
  permute(n, nFactor_, actualRadix_, remainRadix_, realInput, imagInput, realOutput, imagOutput);
  for (int32_t stage = 1; stage <= nFactor_; ++stage) {
    twiddleTransf(sofarRadix_[stage], actualRadix_[stage], remainRadix_[stage], realOutput,
                  imagOutput);
  }
  return true;
}

void ZEBMixedRadixFFT::twiddleTransf(int32_t stage, float* realOut, float* imagOut) noexcept {
  runStage(sofarRadix_[stage], actualRadix_[stage], remainRadix_[stage], cCosw_[stage],
           cSinw_[stage], stage, realOut, imagOut);
}

void ZEBMixedRadixFFT::twiddleTransf(int32_t sofarRadix, int32_t currentRadix,
                                     int32_t remainingRadix, float* realOut,
                                     float* imagOut) noexcept {
  const float omega = TwoPi_ / static_cast<float>(sofarRadix * currentRadix);
  initTrig(currentRadix);
  runStage(sofarRadix, currentRadix, remainingRadix, cosOf(omega), -sinOf(omega), 0, realOut,
           imagOut);
}

void ZEBMixedRadixFFT::initTrig(int32_t radix, int32_t row) noexcept {
  const float w = TwoPi_ / static_cast<float>(radix);
  trigRe_[row][0] = 1.0f;
  trigIm_[row][0] = 0.0f;
  powersOf(cosOf(w), -sinOf(w), radix, trigRe_[row], trigIm_[row]);
}

// The twiddle bases of consecutive data indices come from one walk, so the data
// indices run in order: blocks of four first, then the ones left over.
template <int32_t kRadix, class Butterfly>
void ZEBMixedRadixFFT::runStageWith(int32_t sofar, int32_t radix, int32_t remain, float cosw,
                                    float sinw, float* realOut, float* imagOut,
                                    Butterfly butterfly) noexcept {
  // A dedicated butterfly's radix is known here, so its loops unroll.
  const int32_t r = kRadix != 0 ? kRadix : radix;
  const StageShape stage{.radix = r,
                         .dataIndices = sofar,
                         .groups = remain,
                         .pointStride = sofar,
                         .groupSpan = std::ptrdiff_t{sofar} * r};
  TwiddleWalk twiddle(cosw, sinw);
  int32_t d = 0;
  for (; d + kLaneCount <= stage.dataIndices; d += kLaneCount) {
    runAdjacentDataIndices<kRadix>(stage, d, twiddle, realOut, imagOut, butterfly);
  }
  for (; d < stage.dataIndices; ++d) {
    runOneDataIndex<kRadix>(stage, d, twiddle.next(), realOut, imagOut, butterfly);
  }
}

// Stage 1 has no twiddles, so its butterflies take their points straight from
// the input in digit-reversed order, counted as permute counts it: the same
// values as permute followed by stage 1, with one pass over the data fewer.
template <int32_t kRadix, class Butterfly>
void ZEBMixedRadixFFT::runFirstStageWith(const float* realIn, const float* imagIn, float* realOut,
                                         float* imagOut, Butterfly butterfly) noexcept {
  const int32_t r = kRadix != 0 ? kRadix : actualRadix_[1];
  if (nFactor_ == 1) {
    runWholeTransform(r, realIn, imagIn, realOut, imagOut, butterfly);
    return;
  }
  const int32_t lastRadix = actualRadix_[nFactor_];
  const int32_t middleGroups = remainRadix_[1] / lastRadix;
  const FirstStageShape stage{.radix = r,
                              .lastRadix = lastRadix,
                              .middleGroups = middleGroups,
                              .pointStride = remainRadix_[1],
                              .laneStride = std::ptrdiff_t{middleGroups} * r};
  // The index k of the middle digits 2 .. nFactor-1.
  DigitReversedCounter middleDigits(actualRadix_, remainRadix_, 2);
  for (int32_t middle = 0; middle < middleGroups; ++middle) {
    runMiddleDigitGroups<kRadix>(stage, middle, realIn + middleDigits.index(),
                                 imagIn + middleDigits.index(), realOut, imagOut, butterfly);
    if (middle + 1 < middleGroups) middleDigits.advance();  // never past the last group
  }
}

template <class Run>
void ZEBMixedRadixFFT::withButterfly(int32_t radix, int32_t row, Run run) noexcept {
  using std::integral_constant;
  switch (radix) {
    case 2:
      run(integral_constant<int32_t, 2>{}, [](Lanes* re, Lanes* im) { fft_2(re, im); });
      break;
    case 3:
      run(integral_constant<int32_t, 3>{}, [](Lanes* re, Lanes* im) { fft_3(re, im); });
      break;
    case 4:
      run(integral_constant<int32_t, 4>{}, [](Lanes* re, Lanes* im) { fft_4(re, im); });
      break;
    case 5:
      run(integral_constant<int32_t, 5>{}, [](Lanes* re, Lanes* im) { fft_5(re, im); });
      break;
    case 8:
      run(integral_constant<int32_t, 8>{}, [](Lanes* re, Lanes* im) { fft_8(re, im); });
      break;
    case 10:
      run(integral_constant<int32_t, 10>{}, [](Lanes* re, Lanes* im) { fft_10(re, im); });
      break;
    default:  // odd primes 7 .. 37, and the single radix 1 of length 1
      run(integral_constant<int32_t, 0>{}, [this, radix, row](Lanes* re, Lanes* im) {
        Lanes vRe[kMaxFFTPairs], vIm[kMaxFFTPairs], wRe[kMaxFFTPairs], wIm[kMaxFFTPairs];
        fft_odd(radix, trigRe_[row], trigIm_[row], re, im, vRe, vIm, wRe, wIm);
      });
      break;
  }
}

void ZEBMixedRadixFFT::runStage(int32_t sofar, int32_t radix, int32_t remain, float cosw,
                                float sinw, int32_t row, float* realOut, float* imagOut) noexcept {
  withButterfly(radix, row, [&](auto constantRadix, auto butterfly) {
    runStageWith<decltype(constantRadix)::value>(sofar, radix, remain, cosw, sinw, realOut, imagOut,
                                                 butterfly);
  });
}

}  // namespace tonvale
