#pragma once

#include <cmath>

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
