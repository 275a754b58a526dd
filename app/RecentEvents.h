#pragma once

#include <chrono>
#include <cstdint>

namespace tonvale {

// A running total (clipped samples, underflows) turned into what a notice
// should say now: the events of the current episode, which ends once the
// total has not grown for `quiet`, or at once when the user dismisses it.
// main thread
class RecentEvents {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kQuiet{2000};

  explicit RecentEvents(std::chrono::milliseconds quiet = kQuiet) : quiet_(quiet) {}

  // The total as it stands at `now`; returns the events to show (0: none).
  uint64_t update(uint64_t total, Clock::time_point now);
  // Hides the episode shown now; events after it start a new one.
  void dismiss();

 private:
  std::chrono::milliseconds quiet_;
  uint64_t seen_ = 0;          // the total when last updated
  uint64_t episodeStart_ = 0;  // the total before the episode's first event
  bool inEpisode_ = false;
  Clock::time_point lastGrowth_{};
};

}  // namespace tonvale
