#pragma once

namespace tonvale {

// 2π as every generator uses it: 6.28318530717959, fifteen significant digits,
// deliberately not the nearest double to 2π (std::numbers::pi * 2, which is
// 6.283185307179586). Every phase increment, phase wrap, relative phase, sweep
// phase and pseudo-random phase is computed with this value, and the signals
// are defined by it: changing it would move every sample of every file.
inline constexpr double kTwoPi = 6.28318530717959;

}  // namespace tonvale
