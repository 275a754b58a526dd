#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tonvale {

// While it lives, the calling thread's floating-point unit flushes subnormal
// results to zero and reads subnormal inputs as zero; it then puts back what
// it found. State that decays toward zero (a sine's increment gliding to 0 Hz
// is 0.999 times itself frame after frame) would otherwise sink into
// subnormal numbers and stay there, and every operation on one costs a
// hundred times an ordinary one on x86. The setting belongs to one thread, so
// each audio callback makes it for its own duration: one made in main() never
// reaches the audio thread.
class FlushDenormalsScope {
 public:
  FlushDenormalsScope() noexcept TONVALE_NONBLOCKING {
#if defined(__x86_64__) || defined(__SSE2__)
    saved_ = _mm_getcsr();
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
    __asm__ volatile("mrs %0, fpcr" : "=r"(saved_));
    __asm__ volatile("msr fpcr, %0" : : "r"(saved_ | kFlushToZero));
#endif
  }
  ~FlushDenormalsScope() TONVALE_NONBLOCKING {
#if defined(__x86_64__) || defined(__SSE2__)
    _mm_setcsr(static_cast<unsigned>(saved_));
#elif defined(__aarch64__)
    __asm__ volatile("msr fpcr, %0" : : "r"(saved_));
#endif
  }
  FlushDenormalsScope(const FlushDenormalsScope&) = delete;
  FlushDenormalsScope& operator=(const FlushDenormalsScope&) = delete;

 private:
#if defined(__x86_64__) || defined(__SSE2__)
  static constexpr unsigned kFlushToZero = 0x8000;     // MXCSR bit 15
  static constexpr unsigned kDenormalsAreZero = 0x40;  // MXCSR bit 6
  unsigned saved_ = 0;
#elif defined(__aarch64__)
  static constexpr uint64_t kFlushToZero = uint64_t{1} << 24;  // FPCR.FZ: both at once
  uint64_t saved_ = 0;
#endif
};

}  // namespace tonvale
