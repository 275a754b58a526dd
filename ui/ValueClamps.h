#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tonvale {

// The screens clamp what the user types and what the settings file holds, so
// the generators only ever get values their controls allow.

// `value` within [low, high]. NaN gives low, so nothing undefined passes; -0
// gives +0, so a typed "-0" never shows as "-0.000".
inline double clampToRange(double value, double low, double high) {
  if (!(value >= low)) return low;
  if (value > high) return high;
  return value + 0.0;
}

// A selector's stored index within the `count` segments that offer it, the
// nearer end for one outside, so a control always shows the value in play.
inline int32_t clampToSegments(int32_t index, int32_t count) {
  if (index < 0) return 0;
  return index >= count ? count - 1 : index;
}

// A stored frequency as the screens take it before they know the device's
// rate: finite and not negative. The rate's own limit comes with the rate.
inline double clampToFiniteNonNegative(double hertz) {
  return clampToRange(hertz, 0.0, std::numeric_limits<double>::max());
}

// `value` brought within [-halfTurn, +halfTurn] by whole turns: a value above
// +halfTurn ends in (-halfTurn, +halfTurn], one below -halfTurn in
// [-halfTurn, +halfTurn), one within stays. Exact for any size of value (no
// loop of turns); a value that is no finite number gives 0.
inline double normalisedPhase(double value, double halfTurn) {
  if (!std::isfinite(value)) return 0.0;
  const double turn = 2.0 * halfTurn;
  if (value > halfTurn) {
    double within = std::fmod(value, turn);
    if (within > halfTurn) within -= turn;
    return within + 0.0;
  }
  if (value < -halfTurn) {
    double within = std::fmod(value, turn);
    if (within < -halfTurn) within += turn;
    return within + 0.0;
  }
  return value;
}

}  // namespace tonvale
