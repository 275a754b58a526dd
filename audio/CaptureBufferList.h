#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/backend/AudioTypes.h"

namespace tonvale {

// The capture buffers a device renders its input into: a buffer list with
// room for a number of buffers, each owning its sample memory.
class CaptureBufferList {
 public:
  explicit CaptureBufferList(uint32_t room);

  AudioBufferList* list() noexcept { return &list_; }
  const AudioBufferList* list() const noexcept { return &list_; }
  uint32_t room() const noexcept { return static_cast<uint32_t>(buffers_.size()); }
  // Makes room for `count` buffers, keeping those there; count() is unchanged.
  void ensureRoom(uint32_t count);
  void setCount(uint32_t count) noexcept { list_.numberBuffers = count; }
  AudioBuffer& buffer(uint32_t index) noexcept { return buffers_[index]; }
  // Gives buffer `index` new sample memory of `bytes` bytes (not cleared).
  void resizeSamples(uint32_t index, uint32_t bytes);

 private:
  std::vector<AudioBuffer> buffers_;
  std::vector<std::unique_ptr<std::byte[]>> samples_;
  AudioBufferList list_;
};

}  // namespace tonvale
