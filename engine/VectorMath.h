#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "base/VectorPath.h"

namespace tonvale {

// The sine and the exponential over blocks, in place, each value within one
// ulp of the exact result: SLEEF's 1-ulp forms without fused multiply-adds,
// which give the same bits on every vector width, so a render is the same on
// every processor. render thread; wait-free.
void sineInPlace(VectorPath path, double* values, int32_t count) noexcept TONVALE_NONBLOCKING;
void expInPlace(VectorPath path, double* values, int32_t count) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
