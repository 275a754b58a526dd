#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "base/RealtimeSafety.h"
#include "base/VectorPath.h"

namespace tonvale {

// The logarithmic sweep's phase, 2 pi T f1' / ln r * r^(t / T), for a block of
// positions t at once: the power is taken as an exponential, scale * e^(rate * t),
// with the scale and the rate known to twice double precision (from long double
// arithmetic) and the two products carried exactly, so that the only rounding
// of note is the exponential's own (at most one ulp). Every phase then lies
// within two ulps of the formula evaluated exactly, closer than the pow of the
// one-by-one form, whose rounding of t / T alone is magnified by ln r.
struct LogSweepPhase {
  // False where the terms are not finite (a sweep between equal frequencies,
  // to 0 Hz, of no length): the caller keeps the one-by-one form.
  bool usable = false;
  double scaleHigh = 0.0;
  double scaleLow = 0.0;
  double rateHigh = 0.0;
  double rateLow = 0.0;
};

// `bottom` is f1' (never below 1e-6 Hz), `seconds` T. main or render thread.
LogSweepPhase logSweepPhase(double bottom, double top, double seconds) noexcept TONVALE_NONBLOCKING;

// Replaces each of `count` positions in `values` by its phase; `scratch` holds
// `count` doubles of working space. render thread; wait-free.
void logSweepPhases(VectorPath path, const LogSweepPhase& phase, double* values, double* scratch,
                    int32_t count) noexcept TONVALE_NONBLOCKING;

// What the sweep's block form works in: the phase terms, kept while the
// frequencies and the length stay as they were, and a block's positions
// (twice: one copy becomes the phases and samples, the other serves the
// taper). render thread only.
struct LogSweepSpace {
  static constexpr int32_t kFrames = 512;
  LogSweepPhase phase;
  double bottom = std::numeric_limits<double>::quiet_NaN();  // what `phase` was found for
  double top = 0.0;
  double seconds = 0.0;
  std::array<double, kFrames> values{};
  std::array<double, kFrames> positions{};
  std::array<double, kFrames> scratch{};
  std::array<double, kFrames> signs{};
  std::array<double, kFrames> left{};
  std::array<double, kFrames> right{};

  const LogSweepPhase& phaseFor(double bottomHz, double topHz, double duration) noexcept {
    if (!(bottomHz == bottom && topHz == top && duration == seconds)) {
      phase = logSweepPhase(bottomHz, topHz, duration);
      bottom = bottomHz;
      top = topHz;
      seconds = duration;
    }
    return phase;
  }
};

}  // namespace tonvale
