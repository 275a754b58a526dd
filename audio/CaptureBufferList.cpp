/*
 * Keeps the buffer descriptors, the sample blocks behind them and the list handed to the unit
 * pointing at one another.
 */
#include "audio/CaptureBufferList.h"

namespace tonvale {

CaptureBufferList::CaptureBufferList(uint32_t room) : buffers_(room), samples_(room) {
  list_.buffers = buffers_.data();
}

void CaptureBufferList::ensureRoom(uint32_t count) {
  if (count <= buffers_.size()) return;
  buffers_.resize(count);
  samples_.resize(count);
  // Growing the vector may move its descriptors, so the list has to be pointed at them again.
  list_.buffers = buffers_.data();
}

void CaptureBufferList::resizeSamples(uint32_t index, uint32_t bytes) {
  AudioBuffer& target = buffers_[index];
  target.dataByteSize = bytes;
  samples_[index].reset();
  // for_overwrite: the unit renders into it before anything reads it.
  samples_[index] = std::make_unique_for_overwrite<std::byte[]>(bytes);
  target.data = samples_[index].get();
}

}  // namespace tonvale
