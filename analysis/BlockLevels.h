#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/SampleScale.h"
#include "base/VectorPath.h"

namespace tonvale {

// The two figures a level meter needs of a block of one channel: its largest
// magnitude and the sum of its squares, in the samples' own steps, so that a
// stretch's figures are the sums (and maxima) of its blocks' exactly.
struct ChannelLevels {
  uint32_t peak = 0;  // |INT32_MIN| included
  double sumOfSquares = 0.0;
};

// any thread, the render thread included; allocates nothing. `frames`
// samples lying `stride` apart (a negative count measures nothing), on the
// widest instruction set there is.
ChannelLevels measureChannel(const int32_t* samples, int32_t frames,
                             uint32_t stride) noexcept TONVALE_NONBLOCKING;
// The same on a named instruction set, to the same bit (tests and benchmarks).
ChannelLevels measureChannel(VectorPath path, const int32_t* samples, int32_t frames,
                             uint32_t stride) noexcept TONVALE_NONBLOCKING;

// The levels of a stretch of one channel, block by block.
struct LevelTotals {
  uint64_t frames = 0;
  uint32_t peak = 0;
  double sumOfSquares = 0.0;

  void add(const ChannelLevels& block, uint64_t blockFrames) noexcept {
    frames += blockFrames;
    if (block.peak > peak) peak = block.peak;
    sumOfSquares += block.sumOfSquares;
  }
  void add(const LevelTotals& other) noexcept {
    add(ChannelLevels{other.peak, other.sumOfSquares}, other.frames);
  }
  // In full-scale units: `fullScale` steps are 1.0 (2^24 for 8.24 samples).
  double peakValue(double fullScale = kSampleOne) const noexcept { return peak / fullScale; }
  double rmsValue(double fullScale = kSampleOne) const noexcept;
  // Beyond full scale: what a file saturates and a sound card clips.
  bool clipped() const noexcept { return peak > static_cast<uint32_t>(kFullScaleSample); }
};

}  // namespace tonvale
