#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "audio/backend/ChannelRouting.h"
#include "audio/backend/OutputUnit.h"

namespace tonvale {

// The output a unit plays on, for display: the route the device sees is only
// the name.
struct OutputInUse {
  std::string name;
  std::string hostApi;
  double sampleRate = 0.0;
  uint32_t framesPerBuffer = 0;
  double latencySeconds = 0.0;
  // The stream's channels: 2; 1 on an output with a single channel, which
  // plays channel 1 alone; as many as the routing reaches.
  int channels = 2;
  ChannelRouting routing;
};

// A backend that plays on a sound card or sound server as it runs, and what
// `play` watches of it while it plays: the output in use, its losses and
// pauses, and the counters. Main thread only, except the counters.
class LiveBackend : public AudioBackend {
 public:
  // The output channels that carry the device's two channels in the units
  // opened from now on; the unit open keeps its own until the device makes a
  // new one (a route change).
  virtual void setChannelRouting(const ChannelRouting& routing) { routing_ = routing; }
  // The output the current unit has open; none when nothing is open.
  virtual std::optional<OutputInUse> outputInUse() const = 0;
  // What went wrong last (opening, starting, losing the output), for the user.
  virtual std::string lastProblem() const { return lastProblem_; }
  // For a device whose output was lost and could not be opened again: tells
  // the session's route listener, as a loss does, once there may be something
  // to open. The main loop calls it every so often until the output plays.
  virtual void lookForOutputAgain() = 0;

  // any thread; since the backend was made
  uint64_t underflows() const noexcept { return underflows_.load(std::memory_order_relaxed); }
  uint64_t clippedSamples() const noexcept { return clipped_.load(std::memory_order_relaxed); }
  uint64_t framesPlayed() const noexcept { return framesPlayed_.load(std::memory_order_relaxed); }
  // Whether the stream is kept while the output takes no samples (a
  // suspended output); how many such pauses began since the backend was made.
  bool outputPaused() const noexcept { return paused_.load(std::memory_order_relaxed); }
  uint64_t pauses() const noexcept { return pauses_.load(std::memory_order_relaxed); }
  // Streams that would not close and were left: nothing plays again.
  virtual uint64_t abandonedStreams() const noexcept = 0;

 protected:
  // the backend's own threads; a JACK server never holds a client without
  // calling it, so the JACK backend never pauses.
  void setPaused(bool paused) noexcept {
    if (paused_.exchange(paused, std::memory_order_relaxed) != paused && paused) {
      pauses_.fetch_add(1, std::memory_order_relaxed);
    }
  }

  // main thread
  void setProblem(std::string problem) { lastProblem_ = std::move(problem); }
  const ChannelRouting& channelRouting() const noexcept { return routing_; }

  // Counted by the backend's threads and its units' render threads.
  std::atomic<uint64_t> underflows_{0};
  std::atomic<uint64_t> clipped_{0};
  std::atomic<uint64_t> framesPlayed_{0};
  std::atomic<bool> paused_{false};
  std::atomic<uint64_t> pauses_{0};

 private:
  ChannelRouting routing_;
  std::string lastProblem_;
};

}  // namespace tonvale
