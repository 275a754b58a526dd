#include "engine/GainRamp.h"

#include <algorithm>
#include <bit>

namespace tonvale {
namespace {

// Bit for bit, so that a target is never taken for new merely because it
// holds a NaN, and +0 and -0 count as different gains, as their samples can.
bool same(const ChannelGains& a, const ChannelGains& b) noexcept {
  return std::bit_cast<uint64_t>(a.channel1) == std::bit_cast<uint64_t>(b.channel1) &&
         std::bit_cast<uint64_t>(a.channel2) == std::bit_cast<uint64_t>(b.channel2);
}

}  // namespace

void GainRamp::follow(const ChannelGains& target, int32_t frames) noexcept {
  if (same(target, target_)) return;
  const ChannelGains start = current();
  from_ = start;
  target_ = target;
  delta_ = {target.channel1 - start.channel1, target.channel2 - start.channel2};
  length_ = frames;
  done_ = 0;
  remaining_ = frames > 1 ? frames - 1 : 0;
}

void GainRamp::jumpTo(const ChannelGains& gains) noexcept {
  from_ = gains;
  target_ = gains;
  delta_ = {};
  length_ = 0;
  done_ = 0;
  remaining_ = 0;
}

bool GainRamp::isSilent() const noexcept {
  return remaining_ == 0 && target_.channel1 == 0.0 && target_.channel2 == 0.0;
}

ChannelGains GainRamp::current() noexcept {
  if (remaining_ == 0) return target_;
  if (done_ == 0) return from_;
  // As takeWeights gave it, so that a new ramp starts where this one stands.
  const double weight = rises_.at(done_, length_);
  return {from_.channel1 + delta_.channel1 * weight, from_.channel2 + delta_.channel2 * weight};
}

int32_t GainRamp::weightFrames() const noexcept {
  const int64_t next = int64_t{done_} + 1;
  const int64_t inRun = kRiseRunSteps - next % kRiseRunSteps;
  return static_cast<int32_t>(std::min<int64_t>(remaining_, inRun));
}

const double* GainRamp::takeWeights(int32_t count) noexcept {
  const double* weights = rises_.from(int64_t{done_} + 1, length_);
  done_ += count;
  remaining_ -= count;
  return weights;
}

}  // namespace tonvale
