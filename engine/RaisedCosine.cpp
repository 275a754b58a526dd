#include "engine/RaisedCosine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "base/VectorPath.h"

namespace tonvale {
namespace {

constexpr double kPi = std::numbers::pi;

// Sixteen cosines turning side by side, one per lane, each sixteen steps
// apart: four vectors of four, so that four turns are under way at once.
// Written in the compiler's vector extensions, which give one product or sum
// per lane, rounded as one by one.
using Four = double __attribute__((vector_size(32)));
constexpr int64_t kVectors = 4;
constexpr int64_t kLanes = 4 * kVectors;
// Shorter fades take the series at every step.
constexpr int64_t kShortestTurned = 64;

struct Lanes {
  Four cosine[kVectors];
  Four sine[kVectors];
};

// cos and sin of pi k / length for the lanes' steps k = step .. step + 15,
// from the series: cos(pi x) = -sin(y) and sin(pi x) = cos(y), y = pi (x - 1/2).
[[gnu::always_inline]] inline Lanes seed(int64_t step, double inverse) noexcept {
  Lanes lanes{};
  for (int64_t v = 0; v < kVectors; ++v) {
    for (int64_t j = 0; j < 4; ++j) {
      const double y = kPi * (static_cast<double>(step + 4 * v + j) * inverse - 0.5);
      lanes.cosine[v][j] = -sineSeries(y);
      lanes.sine[v][j] = cosineSeries(y);
    }
  }
  return lanes;
}

[[gnu::always_inline]] inline void turnedRun(double* out, int64_t runStart, int64_t steps,
                                             double inverse) noexcept {
  const double angle = kPi * static_cast<double>(kLanes) * inverse;  // at most pi / 4
  const double byCosine = cosineSeries(angle);
  const double bySine = sineSeries(angle);
  Lanes lanes = seed(runStart, inverse);
  for (int64_t group = 0; group < steps; group += kLanes) {
    for (int64_t v = 0; v < kVectors; ++v) {
      const Four rise = 0.5 - 0.5 * lanes.cosine[v];
      std::memcpy(out + group + 4 * v, &rise, sizeof rise);
      const Four c = lanes.cosine[v];
      const Four s = lanes.sine[v];
      lanes.cosine[v] = c * byCosine - s * bySine;
      lanes.sine[v] = s * byCosine + c * bySine;
    }
  }
}

[[gnu::always_inline]] inline void run(double* out, int64_t runStart, int64_t length) noexcept {
  const double inverse = 1.0 / static_cast<double>(length);
  // Whole groups of lanes, up to the fade's last step.
  const int64_t steps = std::min(kRiseRunSteps, length + 1 - runStart);
  if (steps <= 0) return;
  if (length >= kShortestTurned) {
    return turnedRun(out, runStart, (steps + kLanes - 1) / kLanes * kLanes, inverse);
  }
  for (int64_t i = 0; i < steps; ++i) {
    out[i] = raisedCosineRise(static_cast<double>(runStart + i) * inverse);
  }
}

void runBaseline(double* out, int64_t runStart, int64_t length) noexcept {
  run(out, runStart, length);
}

// AVX2 without FMA: each product and sum rounded as on the baseline.
#if defined(__x86_64__)
[[gnu::target("avx2")]] void runAvx2(double* out, int64_t runStart, int64_t length) noexcept {
  run(out, runStart, length);
}
#endif

}  // namespace

void raisedCosineRun(double* rises, int64_t runStart, int64_t length) noexcept {
#if defined(__x86_64__)
  if (widestVectorPath() == VectorPath::kAvx2) return runAvx2(rises, runStart, length);
#endif
  runBaseline(rises, runStart, length);
}

const double* RiseCache::runOf(int64_t step, int64_t length) noexcept {
  const int64_t start = step - step % kRiseRunSteps;
  if (start != runStart_ || length != length_) {
    raisedCosineRun(run_, start, length);
    runStart_ = start;
    length_ = length;
  }
  return run_;
}

double RiseCache::at(int64_t step, int64_t length) noexcept {
  return runOf(step, length)[step % kRiseRunSteps];
}

const double* RiseCache::from(int64_t first, int64_t length) noexcept {
  return runOf(first, length) + first % kRiseRunSteps;
}

void RiseCache::copy(double* rises, int32_t count, int64_t first, int64_t length) noexcept {
  for (int64_t step = first; step < first + count;) {
    const double* values = runOf(step, length);
    const int64_t offset = step % kRiseRunSteps;
    const int64_t n = std::min<int64_t>(kRiseRunSteps - offset, first + count - step);
    std::memcpy(rises + (step - first), values + offset,
                static_cast<std::size_t>(n) * sizeof(double));
    step += n;
  }
}

}  // namespace tonvale
