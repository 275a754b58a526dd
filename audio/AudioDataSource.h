#pragma once

#include <cstdint>

namespace tonvale {

// What supplies a device's output: the controller's output mix, or the command
// line's signals.
class AudioDataSource {
 public:
  virtual ~AudioDataSource() = default;
  // render thread; adds numberOfFrames frames of 8.24 samples into the two
  // buffers the device has just cleared, frames lying bufferIndexOffset samples
  // apart. Must not allocate, block or lock.
  virtual void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                                  uint32_t bufferIndexOffset) noexcept = 0;
};

// What receives one captured input channel.
class AudioDataDestination {
 public:
  virtual ~AudioDataDestination() = default;
  // render thread; `data` is the channel's first sample in the device's stream
  // format, valid only during the call.
  virtual void addData(const void* data, uint32_t length, uint32_t stride) noexcept = 0;
};

// The two notices a device gives its controller, on the main thread.
class AudioDeviceNotices {
 public:
  virtual ~AudioDeviceNotices() = default;
  // The output was re-created after a route change: rate, channels or name may
  // differ, and the device may have stopped.
  virtual void audioDevicePropertiesDidChange() = 0;
  // An interruption of the session ended.
  virtual void audioDeviceParametersDidChange() = 0;
};

}  // namespace tonvale
