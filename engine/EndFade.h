#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "engine/RaisedCosine.h"
#include "engine/RelaxedAtomic.h"

namespace tonvale {

// A fade-out of the whole output that ends with a given frame: over the last
// N frames of `totalFrames`, frame k of the fade (1 to N) is scaled by one
// minus the raised cosine's rise at k / N, so that the last frame is 0 and the
// output ends inside its length without a step. A length shorter than the fade
// fades over all of it. After the end every frame is 0.
class EndFade {
 public:
  // main thread, before the render starts
  void schedule(int64_t totalFrames, int32_t fadeFrames) noexcept;
  // Whether a fade is scheduled at all.
  bool isScheduled() const noexcept { return length_.get() > 0; }

  // render thread; wait-free. Scales the frames of this block that lie in the
  // fade, and counts the block.
  void apply(int32_t* channel1, int32_t* channel2, int32_t frames,
             uint32_t stride) noexcept TONVALE_NONBLOCKING;

 private:
  RelaxedAtomic<int64_t> start_;   // the frame before the fade's first
  RelaxedAtomic<int64_t> length_;  // 0: no fade
  int64_t played_ = 0;             // render thread only
  RiseCache rises_;                // render thread only
};

}  // namespace tonvale
