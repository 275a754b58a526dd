#pragma once

#include <cstdint>

namespace tonvale {

// A uniform source on [0, 1) with the 48-bit linear congruential rule of the C
// library's drand48 family: x = (0x5DEECE66D * x + 0xB) mod 2^48, value x / 2^48.
// Each consumer owns one (the random noise on the render thread, the sequence
// builder on the main thread), so neither ever waits for the other and no
// process-wide state is shared. Not thread-safe: one owner thread per object.
class Rand48 {
 public:
  // The state drand48 starts from when it has never been seeded.
  static constexpr uint64_t kDefaultState = 0x1234ABCD330EULL;

  constexpr Rand48() noexcept = default;
  constexpr explicit Rand48(uint64_t state) noexcept : state_(state & kStateMask) {}

  // The state srand48(seed) gives drand48: the seed in the high 32 bits, 0x330E
  // below. The unseeded state is the one of seed 0x1234ABCD.
  static constexpr Rand48 seeded(uint32_t seed) noexcept {
    return Rand48((uint64_t{seed} << 16) | 0x330EULL);
  }

  // owner thread; wait-free
  constexpr double next() noexcept {
    // Unsigned arithmetic wraps modulo 2^64, so masking afterwards gives the
    // product modulo 2^48 exactly.
    state_ = (kMultiplier * state_ + kIncrement) & kStateMask;
    return static_cast<double>(state_) * 0x1p-48;  // exact: 48 bits fit a double
  }

  constexpr uint64_t state() const noexcept { return state_; }

 private:
  static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
  static constexpr uint64_t kIncrement = 0xBULL;
  static constexpr uint64_t kStateMask = (uint64_t{1} << 48) - 1;

  uint64_t state_ = kDefaultState;
};

}  // namespace tonvale
