#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "engine/RaisedCosine.h"

namespace tonvale {

// The gains of one signal on the two channels.
struct ChannelGains {
  double channel1 = 0.0;
  double channel2 = 0.0;
};

// Moves a signal's two channel gains to new values along a raised cosine
// instead of at once. A ramp of N frames starts from the gains of the frame
// played last; its frames 1 to N - 1 take from + (target - from) times the
// rise at k / N, and frame N and every later one the target exactly. A ramp of
// 0 or 1 frames is no ramp: the next frame plays the target, as without fades.
// render thread only; allocates nothing.
class GainRamp {
 public:
  // The gains to move to. A target that differs from the one followed starts
  // a ramp of `frames` frames; the same target lets the ramp under way go on.
  void follow(const ChannelGains& target, int32_t frames) noexcept TONVALE_NONBLOCKING;
  // At `gains` from the next frame on, without a ramp.
  void jumpTo(const ChannelGains& gains) noexcept TONVALE_NONBLOCKING;

  // No ramp under way: every frame plays target().
  bool isSteady() const noexcept { return remaining_ == 0; }
  // Steady at 0 on both channels: the signal adds nothing.
  bool isSilent() const noexcept TONVALE_NONBLOCKING;
  const ChannelGains& target() const noexcept { return target_; }
  // While a ramp is under way: the frames still to take weights, and the gain
  // of a frame being from + delta times its weight.
  int32_t rampFrames() const noexcept { return remaining_; }
  // The frames the next takeWeights may cover: the ramp's, up to the end of
  // the run of weights computed at once.
  int32_t weightFrames() const noexcept TONVALE_NONBLOCKING;
  const ChannelGains& from() const noexcept { return from_; }
  const ChannelGains& delta() const noexcept { return delta_; }
  // The gains of the frame played last.
  ChannelGains current() noexcept TONVALE_NONBLOCKING;

  // The weights of the next `count` frames (at most weightFrames()), and the
  // ramp moved on by them; they stay valid until the ramp is next used.
  const double* takeWeights(int32_t count) noexcept TONVALE_NONBLOCKING;

 private:
  ChannelGains from_;
  ChannelGains delta_;
  ChannelGains target_;
  int32_t length_ = 0;     // N
  int32_t done_ = 0;       // frames of the ramp played
  int32_t remaining_ = 0;  // frames still weighted: N - 1 - done_
  RiseCache rises_;
};

}  // namespace tonvale
