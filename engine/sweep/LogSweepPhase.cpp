#include "engine/sweep/LogSweepPhase.h"

#include <cmath>

#include "engine/TwoPi.h"
#include "engine/VectorMath.h"

namespace tonvale {
namespace {

// Splits a double into two halves of 26 bits each, whose products with the
// halves of another double are exact (Dekker).
struct Halves {
  double high;
  double low;
};

[[gnu::always_inline]] inline Halves split(double x) noexcept {
  const double scaled = 134217729.0 * x;  // 2^27 + 1
  const double high = scaled - (scaled - x);
  return {high, x - high};
}

// The rounding error of product = fl(a * b), exactly: a * b - product.
// Every product here is exact, so a fused multiply-add in its place would
// give the same bits.
[[gnu::always_inline]] inline double productError(const Halves& a, const Halves& b,
                                                  double product) noexcept {
  return ((a.high * b.high - product) + a.high * b.low + a.low * b.high) + a.low * b.low;
}

// The limits keep the halving and the products clear of overflow.
bool moderate(double x) noexcept {
  return std::isfinite(x) && std::fabs(x) < 1e250;
}

// The rate times each position, as a high part (in `values`) and a low part
// (in `scratch`): rate * t = high + low to well beyond double precision.
[[gnu::always_inline]] inline void exponents(const LogSweepPhase& phase, double* __restrict values,
                                             double* __restrict scratch, int32_t count) noexcept {
  const Halves rate = split(phase.rateHigh);
  for (int32_t i = 0; i < count; ++i) {
    const double t = values[i];
    const double high = phase.rateHigh * t;
    scratch[i] = productError(rate, split(t), high) + phase.rateLow * t;
    values[i] = high;
  }
}

// From e^high in `values` and low in `scratch`: scale * e^high * (1 + low),
// the products carried exactly, rounded once.
[[gnu::always_inline]] inline void phases(const LogSweepPhase& phase, double* __restrict values,
                                          const double* __restrict scratch,
                                          int32_t count) noexcept {
  const Halves scale = split(phase.scaleHigh);
  for (int32_t i = 0; i < count; ++i) {
    const double power = values[i];
    const double product = phase.scaleHigh * power;
    const double error = productError(scale, split(power), product);
    const double rest = product * scratch[i] + phase.scaleLow * power;
    values[i] = product + (error + rest);
  }
}

void exponentsBaseline(const LogSweepPhase& phase, double* values, double* scratch,
                       int32_t count) noexcept {
  exponents(phase, values, scratch, count);
}
void phasesBaseline(const LogSweepPhase& phase, double* values, const double* scratch,
                    int32_t count) noexcept {
  phases(phase, values, scratch, count);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void exponentsAvx2(const LogSweepPhase& phase, double* values,
                                           double* scratch, int32_t count) noexcept {
  exponents(phase, values, scratch, count);
}
[[gnu::target("avx2")]] void phasesAvx2(const LogSweepPhase& phase, double* values,
                                        const double* scratch, int32_t count) noexcept {
  phases(phase, values, scratch, count);
}
#else
void exponentsAvx2(const LogSweepPhase& phase, double* values, double* scratch,
                   int32_t count) noexcept {
  exponents(phase, values, scratch, count);
}
void phasesAvx2(const LogSweepPhase& phase, double* values, const double* scratch,
                int32_t count) noexcept {
  phases(phase, values, scratch, count);
}
#endif

}  // namespace

LogSweepPhase logSweepPhase(double bottom, double top, double seconds) noexcept {
  // The formula in long double: 2 pi T f1' / ln r and ln r / T, with r = f2 / f1'.
  const long double ratio = static_cast<long double>(top) / static_cast<long double>(bottom);
  const long double logRatio = std::log(ratio);
  const long double duration = seconds;
  const long double scale = static_cast<long double>(kTwoPi) * duration * bottom / logRatio;
  const long double rate = logRatio / duration;
  LogSweepPhase phase;
  phase.scaleHigh = static_cast<double>(scale);
  phase.scaleLow = static_cast<double>(scale - static_cast<long double>(phase.scaleHigh));
  phase.rateHigh = static_cast<double>(rate);
  phase.rateLow = static_cast<double>(rate - static_cast<long double>(phase.rateHigh));
  phase.usable = moderate(phase.scaleHigh) && moderate(phase.rateHigh) &&
                 std::isfinite(phase.scaleLow) && std::isfinite(phase.rateLow);
  return phase;
}

void logSweepPhases(VectorPath path, const LogSweepPhase& phase, double* values, double* scratch,
                    int32_t count) noexcept {
  const bool avx2 = path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2);
  if (avx2) {
    exponentsAvx2(phase, values, scratch, count);
  } else {
    exponentsBaseline(phase, values, scratch, count);
  }
  expInPlace(path, values, count);
  if (avx2) {
    phasesAvx2(phase, values, scratch, count);
  } else {
    phasesBaseline(phase, values, scratch, count);
  }
}

}  // namespace tonvale
