#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tonvale {

// What the oscilloscope draws: a stretch of both channels that starts where
// channel 1 crosses zero rising, so that a periodic signal stands still from
// one picture to the next. The crossing falls between two frames; the trace
// starts with the frame before it and says how far past that frame the
// crossing lies, so the picture can be placed to a fraction of a frame.
struct ScopeTrace {
  std::vector<float> channel1;  // full scale 1.0
  std::vector<float> channel2;
  double startOffset = 0.0;  // frames from channel1[0] to the crossing, in (0, 1]
  bool triggered = false;    // false: no crossing, the latest frames as they are
};

// From `available` frames of 8.24 samples, oldest first: `length` frames
// (+1, for the fraction) from the latest rising zero crossing of channel 1
// that leaves room for them; without one, the latest `length` frames.
// main thread (any thread but the render thread: it allocates)
ScopeTrace triggeredTrace(const int32_t* channel1, const int32_t* channel2, std::size_t available,
                          std::size_t length);

}  // namespace tonvale
