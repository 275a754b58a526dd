#pragma once

#include <chrono>

namespace tonvale {

// When to look again for an output that was lost (the sound server stopped,
// the headphones were unplugged): every quarter of a second for the first ten
// seconds, then every second. Each look takes the sound system's list of
// outputs afresh, which costs CPU and, in ALSA's plugins, a little memory that
// is never given back, so a long absence is looked at less often; once a
// second still finds a returning output within two. Main thread.
class OutputRetrySchedule {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kSoonInterval{250};
  static constexpr std::chrono::milliseconds kLaterInterval{1000};
  static constexpr std::chrono::seconds kSoonFor{10};

  // The output went away at `now`; the first look is one interval later.
  void lost(Clock::time_point now) noexcept {
    lostAt_ = now;
    next_ = now + kSoonInterval;
  }
  Clock::time_point lostAt() const noexcept { return lostAt_; }
  // When the next look is due, for a loop that sleeps until then.
  Clock::time_point nextLook() const noexcept { return next_; }

  // Whether it is time to look again at `now`; each true moves the next look
  // on by the interval in force.
  bool due(Clock::time_point now) noexcept {
    if (now < next_) return false;
    next_ = now + (now - lostAt_ < kSoonFor ? kSoonInterval : kLaterInterval);
    return true;
  }

 private:
  Clock::time_point lostAt_;
  Clock::time_point next_;
};

}  // namespace tonvale
