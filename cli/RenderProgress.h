#pragma once

#include <chrono>
#include <cstdint>

namespace tonvale::cli {

// Shows how far a render has come on standard error, but only when wanted (not
// --quiet), when that is a terminal, and when the render takes more than a
// moment.
class RenderProgress {
 public:
  RenderProgress(int64_t totalFrames, double sampleRate, bool wanted = true);
  ~RenderProgress();
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;

  void update(int64_t framesDone);
  // Clears the progress line, so that what follows starts a line of its own.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  int64_t totalFrames_;
  double sampleRate_;
  bool enabled_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point lastShown_;
};

}  // namespace tonvale::cli
