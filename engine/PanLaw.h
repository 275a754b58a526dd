#pragma once

#include <cstdint>

namespace tonvale {

// Pan types: 0 splits the level linearly between the channels (the gains sum to
// the level); 1 is a balance control (centre gives the full level on both).
inline constexpr int32_t kPanLinearSplit = 0;
inline constexpr int32_t kPanBalance = 1;

constexpr bool isValidPanType(int32_t panType) noexcept {
  return panType == kPanLinearSplit || panType == kPanBalance;
}

// Channel gains of a signal with level `amplitude` at pan position `pan`
// (-1 channel 1 only, +1 channel 2 only). out[0] scales channel 1, out[1]
// channel 2. Generators only ever hold a valid pan type (setPanType refuses
// others); anything else is read as the linear split.
constexpr void panScale(double amplitude, double pan, int32_t panType, double out[2]) noexcept {
  if (panType == kPanBalance) {
    if (pan >= 0.0) {
      out[0] = amplitude * (1.0 - pan);
      out[1] = amplitude;
    } else {
      out[0] = amplitude;
      out[1] = amplitude * (1.0 + pan);
    }
    return;
  }
  out[0] = amplitude * (1.0 - pan) * 0.5;
  out[1] = amplitude * (1.0 + pan) * 0.5;
}

}  // namespace tonvale
