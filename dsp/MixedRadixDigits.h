#pragma once

#include <cstdint>

#include "dsp/ZEBMixedRadixFFT.h"

namespace tonvale::mixed_radix {

// Counts 0, 1, 2, ... in the mixed radix of the stage tables, digit j running
// 0 .. radix[j] - 1 from the digit `lowest` up (the lowest least significant),
// and keeps the digit-reversed index: the sum of every digit times its weight
// remain[j]. It carries like an odometer, so most steps cost one addition: a
// digit that wraps to 0 gives back radix[j] * remain[j] = remain[j - 1].
//
// The caller stops before the top digit would carry, so nothing above the
// stage tables is read.
class DigitReversedCounter {
 public:
  DigitReversedCounter(const int32_t radix[kMaxFFTStages], const int32_t remain[kMaxFFTStages],
                       int32_t lowest) noexcept
      : radix_(radix), remain_(remain), lowest_(lowest) {}

  int32_t index() const noexcept { return index_; }

  void advance() noexcept {
    int32_t j = lowest_;
    index_ += remain_[j];
    digit_[j] += 1;
    while (digit_[j] >= radix_[j]) {
      digit_[j] = 0;
      index_ += remain_[j + 1] - remain_[j - 1];
      j += 1;
      digit_[j] += 1;
    }
  }

 private:
  const int32_t* radix_;
  const int32_t* remain_;
  int32_t lowest_;
  int32_t index_ = 0;
  int32_t digit_[kMaxFFTStages] = {};
};

}  // namespace tonvale::mixed_radix
