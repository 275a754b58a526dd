#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/OutputRetrySchedule.h"
#include "audio/backend/LiveBackend.h"

namespace tonvale::cli {

// How play's output is to be described: "NAME (HOST) at 48000 Hz, ...".
std::string describeOutput(const OutputInUse& output);

// What play's main loop saw since its last step.
struct PlaySighting {
  bool paused = false;         // the server keeps the stream but takes no samples
  bool outputChanged = false;  // the device's notices said the output changed
  bool running = false;        // the device plays (read with a change)
  std::optional<OutputInUse> output;
  bool abandoned = false;  // a stream that would not close was left
  std::string problem;     // the backend's last problem, for a loss
  bool finished = false;   // a timed play's last frame was rendered
  int64_t framesPlayed = 0;
  bool stopRequested = false;
  std::string stopSignal;  // "SIGINT"
  int stopStatus = 0;      // 130
};

// What the loop is to do after a step.
struct PlayDecision {
  enum class End { no, now, afterStopping };
  std::vector<std::string> said;  // lines for standard error, printed first
  bool lookForOutput = false;     // the lost output's look is due
  // `afterStopping`: the output is stopped (returning once the last frame was
  // heard) before `saidAtEnd` is printed.
  End end = End::no;
  std::vector<std::string> saidAtEnd;
  int status = 0;
  // Playing on: the next moment a step has something to do without any
  // notice (a look for the lost output, the end of a wait, the time the last
  // frame is due, the next look at the pause).
  std::chrono::steady_clock::time_point wakeBy;
};

// The decisions of a running play, apart from its device, so that each one
// can be taken from a sighting and a time. main thread
class PlayWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // A timed play waits for a lost or paused output as long as it was to last,
  // and at least this long.
  static constexpr double kShortestWaitSeconds = 5.0;
  // The backend's pause is a flag its watch sets, with no notice: it is looked
  // at this often. A pause only counts after two seconds without a callback,
  // so this adds little to when it is said.
  static constexpr std::chrono::milliseconds kPauseLookInterval{500};

  // `frames` is the timed play's length (-1: until stopped), at `rate`;
  // `seconds` its length as asked.
  PlayWatch(int64_t frames, double rate, double seconds);

  PlayDecision step(Clock::time_point now, const PlaySighting& seen);

 private:
  bool timed() const noexcept { return frames_ >= 0; }
  double secondsSince(Clock::time_point then, Clock::time_point now) const {
    return std::chrono::duration<double>(now - then).count();
  }
  Clock::time_point afterLongestWait(Clock::time_point from) const;
  void notePause(Clock::time_point now, bool paused, PlayDecision& decision);
  // False when the change ends the play.
  bool noteChange(Clock::time_point now, const PlaySighting& seen, PlayDecision& decision);
  void endWith(PlayDecision& decision, int status, std::string line);

  int64_t frames_;
  double rate_;
  double longestWait_;
  bool lost_ = false;  // the output is gone, and looked for again now and then
  OutputRetrySchedule retries_;
  bool paused_ = false;
  Clock::time_point pausedAt_;
  // A loss or a pause may drop what the output held, so a timed play cannot
  // say that every frame was heard.
  bool interrupted_ = false;
};

}  // namespace tonvale::cli
