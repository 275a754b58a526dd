#pragma once

#include <cmath>
#include <numbers>
#include <string>

namespace tonvale {

// Levels in dBFS, where 0 dB is full scale. A peak is 20 log10 of the
// magnitude. An RMS follows AES17: a sine that reaches full scale reads
// 0 dBFS, so an RMS level is 3.01 dB above 20 log10 of the RMS value, and a
// sine's RMS and peak levels are the same. Silence is -infinity.
inline double peakDbfs(double magnitude) {
  return 20.0 * std::log10(magnitude);
}
inline double rmsDbfs(double rms) {
  return 20.0 * std::log10(rms * std::numbers::sqrt2);
}

// "-20.0" with `decimals` decimals, "-inf" for silence, "+3.0" above full
// scale; the point is "." in every locale.
std::string dbfsNumberText(double dbfs, int decimals = 1);

}  // namespace tonvale
