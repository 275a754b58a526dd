#pragma once

#include <cstdint>

// The AVX forms of VectorMath.h, in a file of their own that is compiled for
// AVX: call them only where the processor has it.
namespace tonvale::avx {

void sineInPlace(double* values, int32_t count) noexcept;
void expInPlace(double* values, int32_t count) noexcept;

}  // namespace tonvale::avx
