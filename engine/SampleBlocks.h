#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/VectorPath.h"

namespace tonvale {

// Adds blocks of unit-scale values (1.0 = full scale) into the two channels as
// 8.24 samples, exactly as sampleFromUnit and saturatingAdd do one by one:
// value k of each channel goes to the sample k times `stride` into its buffer.
// An interleaved pair (channel 2 one sample after channel 1, stride 2) and
// separate buffers (stride 1) take vector code; any other stride, a plain loop.
// render thread; wait-free.
void addUnitValues(VectorPath path, const double* values1, const double* values2, int32_t* channel1,
                   int32_t* channel2, int32_t frames, uint32_t stride) noexcept TONVALE_NONBLOCKING;

// One signal into both channels at its two gains: gain1 times each value into
// channel 1, gain2 times it into channel 2, each product converted and added
// as above. render thread; wait-free.
void addPannedValues(VectorPath path, const double* values, double gain1, double gain2,
                     int32_t* channel1, int32_t* channel2, int32_t frames,
                     uint32_t stride) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
