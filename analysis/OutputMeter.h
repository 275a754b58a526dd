#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "analysis/BlockLevels.h"

namespace tonvale {

// The meter's reading of the output, channel by channel, updated from the
// tap's block levels a few tens of times a second: the peak since the last
// update (falling back at a steady rate, so the bar does not flicker), the
// highest peak of the last moments (the hold), the RMS over the last 300 ms,
// and whether a sample went beyond full scale lately. Levels in dBFS (RMS as
// AES17 reads it: a full-scale sine is 0 dBFS). main thread
class OutputMeter {
 public:
  static constexpr double kHoldSeconds = 1.5;
  static constexpr double kFallDbPerSecond = 24.0;
  static constexpr double kRmsSeconds = 0.3;
  static constexpr double kClipHoldSeconds = 2.0;
  static constexpr double kSilence = -std::numeric_limits<double>::infinity();

  struct Channel {
    double peakDbfs = kSilence;
    double heldPeakDbfs = kSilence;
    double rmsDbfs = kSilence;
    bool clipping = false;
  };

  // The levels of what was played since the last update, `now` in seconds on
  // any steady clock; at `sampleRate` frames a second.
  void update(const LevelTotals& channel1, const LevelTotals& channel2, double sampleRate,
              double now);
  // Forgets everything: the output starts afresh.
  void reset();

  const Channel& channel(int index) const { return channels_[index == 1 ? 1 : 0]; }

 private:
  // One update's share of the RMS window.
  struct Slice {
    uint64_t frames = 0;
    double sumOfSquares = 0.0;
  };
  static constexpr int kSlices = 64;  // 300 ms in updates as short as 5 ms

  struct State {
    Channel shown;
    double heldAt = 0.0;
    double clippedAt = 0.0;
    std::array<Slice, kSlices> slices{};
  };
  void updateChannel(State& state, const LevelTotals& totals, double sampleRate, double now);

  std::array<Channel, 2> channels_{};
  std::array<State, 2> states_{};
  int nextSlice_ = 0;
  double lastUpdate_ = 0.0;
  bool started_ = false;
};

}  // namespace tonvale
