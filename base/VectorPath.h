#pragma once

#include "base/RealtimeSafety.h"

namespace tonvale {

// The instruction sets the engine's block loops are compiled for: the x86-64
// baseline the build targets (SSE2), and AVX2, which the processor is asked
// for once, when the program loads. Every path gives the same results bit for
// bit; the render takes the widest one, and tests and benchmarks can name each.
enum class VectorPath { kBaseline, kAvx2 };

// Any thread; reads a flag set at load time.
bool isAvailable(VectorPath path) noexcept TONVALE_NONBLOCKING;
VectorPath widestVectorPath() noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale
