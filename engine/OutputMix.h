#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "engine/EndFade.h"
#include "engine/ZEBGenerator.h"

namespace tonvale {

// The generators of one output mix. An absent generator counts as off.
struct MixSources {
  ZEBGenerator* noise = nullptr;
  ZEBGenerator* sweep = nullptr;
  ZEBGenerator* periodic = nullptr;
  const ZEBGenerator* master = nullptr;  // absent: a master factor of 1.0
  EndFade* endFade = nullptr;            // absent: the output never fades out
};

// render thread; allocates nothing, takes no lock of its own.
// Adds every generator that is on into the two (already cleared) buffers, in the
// order noise, sweep, periodic, feeding the periodic generator in pieces of at
// most its maximumBufferSize, then scales every sample by the master factor,
// and last by the end fade.
// A negative frame count changes nothing.
void mixOutput(const MixSources& sources, int32_t* channel1, int32_t* channel2,
               int32_t numberOfFrames, uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
