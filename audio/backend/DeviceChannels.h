#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "audio/backend/AudioStatus.h"
#include "audio/backend/AudioTypes.h"
#include "base/RealtimeSafety.h"

namespace tonvale {

// The device's two 8.24 channels as a unit renders them, one block at a time,
// through the render callback the device installed; and the frames rendered
// so far, which are the next block's sample time.
class DeviceChannels {
 public:
  // main thread; room for blocks of up to `frames` frames, silent.
  void allocate(uint32_t frames) {
    channel1_.assign(frames, 0);
    channel2_.assign(frames, 0);
  }
  uint32_t capacity() const noexcept { return static_cast<uint32_t>(channel1_.size()); }
  const int32_t* channel1() const noexcept { return channel1_.data(); }
  const int32_t* channel2() const noexcept { return channel2_.data(); }
  uint64_t framesRendered() const noexcept { return framesRendered_; }

  // render thread; the callback's status for a block of `frames` frames (at
  // most capacity()) stamped `hostTime`. The count does not move.
  OSStatus render(const AURenderCallbackStruct& callback, uint32_t frames,
                  double hostTime) noexcept TONVALE_NONBLOCKING {
    buffers_[0] = {1, frames * 4, channel1_.data()};
    buffers_[1] = {1, frames * 4, channel2_.data()};
    AudioBufferList list{2, buffers_};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp timeStamp;
    timeStamp.sampleTime = static_cast<double>(framesRendered_);
    timeStamp.hostTime = hostTime;
    return callback.inputProc != nullptr
               ? callback.inputProc(callback.inputProcRefCon, &flags, &timeStamp, 0, frames, &list)
               : kAudioUnitNotInitialized;
  }
  // render thread; a live output's block: silence where the callback failed,
  // for the output plays on, and the count moves on either way.
  void renderLive(const AURenderCallbackStruct& callback, uint32_t frames,
                  double hostTime) noexcept TONVALE_NONBLOCKING {
    if (render(callback, frames, hostTime) != kNoErr) {
      std::fill_n(channel1_.data(), frames, 0);
      std::fill_n(channel2_.data(), frames, 0);
    }
    framesRendered_ += frames;
  }
  // render thread; after a block rendered with render().
  void advance(uint32_t frames) noexcept TONVALE_NONBLOCKING { framesRendered_ += frames; }

 private:
  std::vector<int32_t> channel1_;
  std::vector<int32_t> channel2_;
  AudioBuffer buffers_[2];
  uint64_t framesRendered_ = 0;
};

}  // namespace tonvale
