#include "base/VectorPath.h"

namespace tonvale {
namespace {

bool processorHasAvx2() noexcept {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
#else
  return false;
#endif
}

// Asked once, when the program loads, so a render only reads a flag. Before
// then (a static initialiser elsewhere) it reads false: the baseline path.
const bool kAvx2 = processorHasAvx2();

}  // namespace

bool isAvailable(VectorPath path) noexcept {
  return path == VectorPath::kBaseline || kAvx2;
}

VectorPath widestVectorPath() noexcept {
  return kAvx2 ? VectorPath::kAvx2 : VectorPath::kBaseline;
}

}  // namespace tonvale
