#include "dsp/ZEBMixedRadixFFT.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "dsp/MixedRadixButterflies.h"

namespace tonvale {

namespace {

using namespace mixed_radix;

// pi rounded to single precision; every angle of the transform derives from it.
constexpr float kSinglePi = static_cast<float>(std::numbers::pi);
static_assert(std::bit_cast<uint32_t>(kSinglePi) == 0x40490FDBu);

// The butterflies of a stage are independent, so kLaneCount of them run side by
// side in the lanes of one vector: consecutive data indices (adjacent in memory)
// where a stage has enough of them, else consecutive groups. Every lane performs
// the scalar operations in the scalar order, and nothing is contracted into a
// fused multiply-add (-ffp-contract=off), so each value rounds exactly as a
// one-point-at-a-time transform rounds it.
constexpr int32_t kLaneCount = 4;
using Lanes = float __attribute__((vector_size(kLaneCount * sizeof(float))));

inline Lanes loadLanes(const float* p) noexcept {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeLanes(float* p, Lanes v) noexcept {
  std::memcpy(p, &v, sizeof v);
}

// The points of kLaneCount butterflies, point b of every lane in re[b] / im[b].
struct LanePoints {
  Lanes re[kMaxFFTRadix];
  Lanes im[kMaxFFTRadix];
};

// Where each lane's butterfly lies, relative to the first lane's. A block short
// of butterflies repeats its last one in the spare lanes and stores only the
// `used` lanes, so no butterfly ever runs outside the lanes.
struct LaneOffsets {
  int32_t at[kLaneCount];
  int32_t used;
};

inline LaneOffsets laneOffsets(int32_t used, int32_t stride) noexcept {
  LaneOffsets offsets{};
  offsets.used = used;
  for (int32_t lane = 0; lane < kLaneCount; ++lane) {
    offsets.at[lane] = std::min(lane, used - 1) * stride;
  }
  return offsets;
}

static_assert(kLaneCount == 4, "gather() spells out four lanes");
inline Lanes gather(const float* p, const LaneOffsets& offsets) noexcept {
  return Lanes{p[offsets.at[0]], p[offsets.at[1]], p[offsets.at[2]], p[offsets.at[3]]};
}

inline void scatter(float* p, const LaneOffsets& offsets, Lanes v) noexcept {
  for (int32_t lane = 0; lane < offsets.used; ++lane) p[offsets.at[lane]] = v[lane];
}

// Transposes four vectors: lane l of the results holds element l of each input.
inline void transpose4(Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept {
#if defined(__clang__)
  const Lanes ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const Lanes ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const Lanes cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Lanes cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
  b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
  c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
  d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
#else
  using Mask = int32_t __attribute__((vector_size(kLaneCount * sizeof(int32_t))));
  const Lanes ab0 = __builtin_shuffle(a, b, Mask{0, 4, 1, 5});
  const Lanes ab1 = __builtin_shuffle(a, b, Mask{2, 6, 3, 7});
  const Lanes cd0 = __builtin_shuffle(c, d, Mask{0, 4, 1, 5});
  const Lanes cd1 = __builtin_shuffle(c, d, Mask{2, 6, 3, 7});
  a = __builtin_shuffle(ab0, cd0, Mask{0, 1, 4, 5});
  b = __builtin_shuffle(ab0, cd0, Mask{2, 3, 6, 7});
  c = __builtin_shuffle(ab1, cd1, Mask{0, 1, 4, 5});
  d = __builtin_shuffle(ab1, cd1, Mask{2, 3, 6, 7});
#endif
}

// The C library's double cosine and sine, rounded to single precision.
inline float cosOf(float x) noexcept {
  return static_cast<float>(std::cos(static_cast<double>(x)));
}
inline float sinOf(float x) noexcept {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

}  // namespace

ZEBMixedRadixFFT::ZEBMixedRadixFFT() noexcept : Pi_(kSinglePi), TwoPi_(2.0f * kSinglePi) {}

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
  const float c = cosOf(w);
  const float s = -sinOf(w);
  float* re = trigRe_[row];
  float* im = trigIm_[row];
  re[0] = 1.0f;
  im[0] = 0.0f;
  re[1] = c;
  im[1] = s;
  for (int32_t t = 2; t < radix; ++t) {
    re[t] = c * re[t - 1] - s * im[t - 1];
    im[t] = s * re[t - 1] + c * im[t - 1];
  }
}

template <int32_t kRadix, class Butterfly>
void ZEBMixedRadixFFT::runStageWith(int32_t sofar, int32_t radix, int32_t remain, float cosw,
                                    float sinw, float* realOut, float* imagOut,
                                    Butterfly butterfly) noexcept {
  const int32_t s = sofar;
  // A dedicated butterfly's radix is known here, so its loops unroll.
  const int32_t r = kRadix != 0 ? kRadix : radix;
  const int32_t groupSpan = s * r;  // distance between the bases of two groups
  // The twiddle base e^(-2 pi i d / (s r)), by recursion over the data index d.
  float twRe = 1.0f;
  float twIm = 0.0f;
  auto advanceTwiddle = [&twRe, &twIm, cosw, sinw] {
    const float re = twRe * cosw - twIm * sinw;
    twIm = twRe * sinw + twIm * cosw;
    twRe = re;
  };

  // Consecutive data indices side by side, each lane with its own twiddles.
  int32_t d = 0;
  for (; d + kLaneCount <= s; d += kLaneCount) {
    Lanes baseRe = {};
    Lanes baseIm = {};
    for (int32_t lane = 0; lane < kLaneCount; ++lane) {
      baseRe[lane] = twRe;
      baseIm[lane] = twIm;
      advanceTwiddle();
    }
    // Powers 1 .. r-1 of each lane's base.
    Lanes powRe[kMaxFFTRadix];
    Lanes powIm[kMaxFFTRadix];
    powRe[1] = baseRe;
    powIm[1] = baseIm;
    for (int32_t b = 2; b < r; ++b) {
      powRe[b] = baseRe * powRe[b - 1] - baseIm * powIm[b - 1];
      powIm[b] = baseRe * powIm[b - 1] + baseIm * powRe[b - 1];
    }
    const bool holdsDataIndex0 = d == 0;
    for (int32_t g = 0; g < remain; ++g) {
      float* pRe = realOut + g * groupSpan + d;
      float* pIm = imagOut + g * groupSpan + d;
      LanePoints z;
      z.re[0] = loadLanes(pRe);
      z.im[0] = loadLanes(pIm);
      for (int32_t b = 1; b < r; ++b) {
        const Lanes xr = loadLanes(pRe + b * s);
        const Lanes xi = loadLanes(pIm + b * s);
        z.re[b] = xr * powRe[b] - xi * powIm[b];
        z.im[b] = xr * powIm[b] + xi * powRe[b];
        if (holdsDataIndex0) {  // data index 0 is not multiplied at all
          z.re[b][0] = xr[0];
          z.im[b][0] = xi[0];
        }
      }
      butterfly(z.re, z.im);
      for (int32_t b = 0; b < r; ++b) {
        storeLanes(pRe + b * s, z.re[b]);
        storeLanes(pIm + b * s, z.im[b]);
      }
    }
  }

  // The data indices left over (all of them when s < kLaneCount), one at a
  // time, their groups side by side sharing its twiddles.
  for (; d < s; ++d) {
    float powRe[kMaxFFTRadix] = {};
    float powIm[kMaxFFTRadix] = {};
    if (s > 1) {
      powRe[0] = 1.0f;
      powIm[0] = 0.0f;
      powRe[1] = twRe;
      powIm[1] = twIm;
      for (int32_t b = 2; b < r; ++b) {
        powRe[b] = twRe * powRe[b - 1] - twIm * powIm[b - 1];
        powIm[b] = twRe * powIm[b - 1] + twIm * powRe[b - 1];
      }
      advanceTwiddle();
    }
    const bool twiddled = s > 1 && d > 0;
    for (int32_t g = 0; g < remain; g += kLaneCount) {
      const LaneOffsets lanes = laneOffsets(std::min(kLaneCount, remain - g), groupSpan);
      float* pRe = realOut + g * groupSpan + d;
      float* pIm = imagOut + g * groupSpan + d;
      LanePoints z;
      for (int32_t b = 0; b < r; ++b) {
        z.re[b] = gather(pRe + b * s, lanes);
        z.im[b] = gather(pIm + b * s, lanes);
      }
      if (twiddled) {
        for (int32_t b = 1; b < r; ++b) {
          const Lanes xr = z.re[b];
          const Lanes xi = z.im[b];
          z.re[b] = xr * powRe[b] - xi * powIm[b];
          z.im[b] = xr * powIm[b] + xi * powRe[b];
        }
      }
      butterfly(z.re, z.im);
      for (int32_t b = 0; b < r; ++b) {
        scatter(pRe + b * s, lanes, z.re[b]);
        scatter(pIm + b * s, lanes, z.im[b]);
      }
    }
  }
}

// Stage 1 has no twiddles and its group g is outputs g r .. g r + r-1, so its
// butterflies can take their points straight from the input in digit-reversed
// order: point b of a group is input k + b remain[1], k the sum of its digits
// 2 .. nFactor times their remain weights, exactly as permute counts it. The
// same values as permute followed by stage 1, with one pass over the data fewer.
// The last digit weighs 1 in k, so groups differing only in it read adjacent
// inputs: those share a vector, loaded whole.
template <int32_t kRadix, class Butterfly>
void ZEBMixedRadixFFT::runFirstStageWith(const float* realIn, const float* imagIn, float* realOut,
                                         float* imagOut, Butterfly butterfly) noexcept {
  const int32_t r = kRadix != 0 ? kRadix : actualRadix_[1];
  const int32_t pointStride = remainRadix_[1];
  if (nFactor_ == 1) {  // a single butterfly: the whole transform
    const LaneOffsets one = laneOffsets(1, 0);
    LanePoints z;
    for (int32_t b = 0; b < r; ++b) {
      z.re[b] = gather(realIn + b, one);
      z.im[b] = gather(imagIn + b, one);
    }
    butterfly(z.re, z.im);
    for (int32_t b = 0; b < r; ++b) {
      scatter(realOut + b, one, z.re[b]);
      scatter(imagOut + b, one, z.im[b]);
    }
    return;
  }

  const int32_t lastRadix = actualRadix_[nFactor_];
  // Groups per value of the last digit (the product of radices 2 .. nFactor-1);
  // consecutive last digits put their groups this many groups apart.
  const int32_t middleGroups = remainRadix_[1] / lastRadix;
  const int32_t laneStride = middleGroups * r;
  // k of the digits 2 .. nFactor-1, counted up as permute counts it.
  int32_t count[kMaxFFTStages] = {};
  int32_t k = 0;
  auto nextMiddle = [&] {
    int32_t j = 2;
    k += remainRadix_[2];
    count[2] += 1;
    while (count[j] >= actualRadix_[j]) {
      count[j] = 0;
      k += remainRadix_[j + 1] - remainRadix_[j - 1];
      j += 1;
      count[j] += 1;
    }
  };

  for (int32_t middle = 0; middle < middleGroups; ++middle) {
    for (int32_t t = 0; t < lastRadix; t += kLaneCount) {
      const int32_t used = std::min(kLaneCount, lastRadix - t);
      const float* inRe = realIn + k + t;
      const float* inIm = imagIn + k + t;
      LanePoints z;
      if (used == kLaneCount) {
        for (int32_t b = 0; b < r; ++b) {
          z.re[b] = loadLanes(inRe + b * pointStride);
          z.im[b] = loadLanes(inIm + b * pointStride);
        }
      } else {  // spare lanes repeat the last group
        const LaneOffsets adjacent = laneOffsets(used, 1);
        for (int32_t b = 0; b < r; ++b) {
          z.re[b] = gather(inRe + b * pointStride, adjacent);
          z.im[b] = gather(inIm + b * pointStride, adjacent);
        }
      }
      butterfly(z.re, z.im);
      float* outRe = realOut + (middle + t * middleGroups) * r;
      float* outIm = imagOut + (middle + t * middleGroups) * r;
      // A group's r outputs are contiguous: a transpose turns four points of
      // four lanes into four points of each lane, stored whole.
      if constexpr (kRadix != 0 && kRadix % kLaneCount == 0) {
        if (used == kLaneCount) {
          for (int32_t b = 0; b < r; b += kLaneCount) {
            transpose4(z.re[b], z.re[b + 1], z.re[b + 2], z.re[b + 3]);
            transpose4(z.im[b], z.im[b + 1], z.im[b + 2], z.im[b + 3]);
            for (int32_t lane = 0; lane < kLaneCount; ++lane) {
              storeLanes(outRe + lane * laneStride + b, z.re[b + lane]);
              storeLanes(outIm + lane * laneStride + b, z.im[b + lane]);
            }
          }
          continue;
        }
      }
      const LaneOffsets groupStarts = laneOffsets(used, laneStride);
      for (int32_t b = 0; b < r; ++b) {
        scatter(outRe + b, groupStarts, z.re[b]);
        scatter(outIm + b, groupStarts, z.im[b]);
      }
    }
    if (middle + 1 < middleGroups) nextMiddle();  // never past the last group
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
