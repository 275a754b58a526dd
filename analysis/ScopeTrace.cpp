#include "analysis/ScopeTrace.h"

#include "base/SampleScale.h"

namespace tonvale {
namespace {

void copyFrames(const int32_t* from, std::size_t count, std::vector<float>& to) {
  to.resize(count);
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<float>(unitFromSample(from[i]));
}

}  // namespace

ScopeTrace triggeredTrace(const int32_t* channel1, const int32_t* channel2, std::size_t available,
                          std::size_t length) {
  ScopeTrace trace;
  if (length == 0 || available < length) return trace;
  // The latest crossing (below zero, then at or above it) whose trace of
  // length + 1 frames from the frame before it fits within what is there.
  std::size_t first = available - length;  // the trace's first frame, free-running
  // `before` runs down from the last frame that leaves room; the crossing lies
  // between it and the next.
  const std::size_t candidates = available > length ? available - length : 0;
  for (std::size_t before = candidates; before-- > 0;) {
    if (channel1[before] < 0 && channel1[before + 1] >= 0) {
      const auto below = static_cast<double>(channel1[before]);
      const auto above = static_cast<double>(channel1[before + 1]);
      trace.startOffset = -below / (above - below);
      trace.triggered = true;
      first = before;
      break;
    }
  }
  const std::size_t count = trace.triggered ? length + 1 : length;
  copyFrames(channel1 + first, count, trace.channel1);
  copyFrames(channel2 + first, count, trace.channel2);
  return trace;
}

}  // namespace tonvale
