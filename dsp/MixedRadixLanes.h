#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/ZEBMixedRadixFFT.h"

// The butterflies of a stage are independent, so kLaneCount of them run side by
// side in the lanes of one vector: consecutive data indices (adjacent in memory)
// where a stage has enough of them, else consecutive groups. Every lane performs
// the scalar operations in the scalar order, and nothing is contracted into a
// fused multiply-add (-ffp-contract=off), so each value rounds exactly as a
// one-point-at-a-time transform rounds it.
namespace tonvale::mixed_radix {

inline constexpr int32_t kLaneCount = 4;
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
  std::ptrdiff_t at[kLaneCount];
  int32_t used;
};

inline LaneOffsets laneOffsets(int32_t used, std::ptrdiff_t stride) noexcept {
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

// The r points of butterflies whose lanes are adjacent in memory, point b at
// b * pointStride: whole vectors.
inline void loadPoints(const float* re, const float* im, std::ptrdiff_t pointStride, int32_t r,
                       LanePoints& z) noexcept {
  for (int32_t b = 0; b < r; ++b) {
    z.re[b] = loadLanes(re + b * pointStride);
    z.im[b] = loadLanes(im + b * pointStride);
  }
}

inline void storePoints(float* re, float* im, std::ptrdiff_t pointStride, int32_t r,
                        const LanePoints& z) noexcept {
  for (int32_t b = 0; b < r; ++b) {
    storeLanes(re + b * pointStride, z.re[b]);
    storeLanes(im + b * pointStride, z.im[b]);
  }
}

// The same for butterflies whose lanes lie `lanes` apart.
inline void gatherPoints(const float* re, const float* im, std::ptrdiff_t pointStride, int32_t r,
                         const LaneOffsets& lanes, LanePoints& z) noexcept {
  for (int32_t b = 0; b < r; ++b) {
    z.re[b] = gather(re + b * pointStride, lanes);
    z.im[b] = gather(im + b * pointStride, lanes);
  }
}

inline void scatterPoints(float* re, float* im, std::ptrdiff_t pointStride, int32_t r,
                          const LaneOffsets& lanes, const LanePoints& z) noexcept {
  for (int32_t b = 0; b < r; ++b) {
    scatter(re + b * pointStride, lanes, z.re[b]);
    scatter(im + b * pointStride, lanes, z.im[b]);
  }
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

}  // namespace tonvale::mixed_radix
