#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"

// The AVX forms of VectorMath.h, in a file of their own that is compiled for
// AVX: call them only where the processor has it.
namespace tonvale::avx {

void sineInPlace(double* values, int32_t count) noexcept TONVALE_NONBLOCKING;
void expInPlace(double* values, int32_t count) noexcept TONVALE_NONBLOCKING;

}  // namespace tonvale::avx
