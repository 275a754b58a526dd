// The device's real-time side: the render and capture callbacks and what they
// do. Render mode allocates nothing and takes no lock; capture mode allocates
// only when the unit asks for more frames than it announced.
#include <algorithm>
#include <cstring>

#include "audio/CAXException.h"
#include "audio/ZEKAURemoteIODevice.h"
#include "base/FlushDenormals.h"

namespace tonvale {
namespace {

void clearBuffer(AudioBuffer& buffer) noexcept {
  if (buffer.data != nullptr) std::memset(buffer.data, 0, buffer.dataByteSize);
}

void clearBuffers(AudioBufferList* list) noexcept {
  for (uint32_t i = 0; i < list->numberBuffers; ++i) clearBuffer(list->buffers[i]);
}

void copyBuffer(const AudioBuffer& from, AudioBuffer& to) noexcept {
  if (from.data == nullptr || to.data == nullptr) return;
  std::memcpy(to.data, from.data, std::min(from.dataByteSize, to.dataByteSize));
}

}  // namespace

OSStatus HandleRemoteIOOutput(void* inRefCon, AudioUnitRenderActionFlags* /*ioActionFlags*/,
                              const AudioTimeStamp* /*inTimeStamp*/, uint32_t /*inBusNumber*/,
                              uint32_t /*inNumberFrames*/, AudioBufferList* ioData) {
  // For this callback only: the render thread belongs to the backend.
  const FlushDenormalsScope flushDenormals;
  auto* device = static_cast<ZEKAURemoteIODevice*>(inRefCon);
  if (device == nullptr || ioData == nullptr || ioData->numberBuffers == 0) {
    return kRenderCallbackInvalidCall;
  }
  device->fillOutputBuffers(ioData);
  return kNoErr;
}

void ZEKAURemoteIODevice::fillOutputBuffers(AudioBufferList* ioData) noexcept {
  if (ioData->numberBuffers < 2) return;
  AudioBuffer& left = ioData->buffers[0];
  AudioBuffer& right = ioData->buffers[1];
  if (left.numberChannels != 1 || right.numberChannels != 1) return;
  clearBuffer(left);
  clearBuffer(right);
  // A format that was never read has no frame size: the block stays silent.
  const uint32_t bytesPerFrame = deviceDataFormat_.bytesPerFrame;
  if (bytesPerFrame == 0) return;
  // The shorter buffer bounds the block, so a list whose second buffer is
  // smaller is never written past its end.
  const uint32_t frames = std::min(left.dataByteSize, right.dataByteSize) / bytesPerFrame;
  AudioDataSource* source = firstDataSource();
  if (source == nullptr) return;
  auto* channel1 = static_cast<int32_t*>(left.data);
  auto* channel2 = static_cast<int32_t*>(right.data);
  source->fillBufferChannel1(channel1, channel2, static_cast<int32_t>(frames),
                             right.numberChannels);
  // The mixed block as the output gets it, for the meter, the scope and the
  // spectrum; the tap only reads it.
  if (OutputTap* tap = outputTap_.load(std::memory_order_acquire)) {
    tap->write(channel1, channel2, static_cast<int32_t>(frames), right.numberChannels);
  }
}

OSStatus HandleRemoteIOInput(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                             const AudioTimeStamp* inTimeStamp, uint32_t /*inBusNumber*/,
                             uint32_t inNumberFrames, AudioBufferList* ioData) {
  auto* device = static_cast<ZEKAURemoteIODevice*>(inRefCon);
  if (device == nullptr) return kRenderCallbackInvalidCall;
  return device->renderCapture(ioActionFlags, inTimeStamp, inNumberFrames, ioData);
}

OSStatus ZEKAURemoteIODevice::renderCapture(AudioUnitRenderActionFlags* ioActionFlags,
                                            const AudioTimeStamp* inTimeStamp,
                                            uint32_t inNumberFrames,
                                            AudioBufferList* ioData) noexcept {
  OutputUnit* unit = aurioUnit_.get();
  if (!isRunning()) {
    if (!playThrough()) {
      clearBuffers(ioData);
      return kNoErr;
    }
    if (unit == nullptr) return kAudioUnitNotInitialized;
    const OSStatus status = unit->render(ioActionFlags, inTimeStamp, 1, inNumberFrames, ioData);
    if (status != kNoErr) return status;
    if (numberOfInputChannels() == 1 && ioData->numberBuffers > 1) {
      copyBuffer(ioData->buffers[0], ioData->buffers[1]);
    }
    return kNoErr;
  }
  if (ioBufferLength() < inNumberFrames || !mInputBuffer_) {
    try {
      configureBufferList();
    } catch (...) {
      // Out of memory for the larger buffers: this block is lost.
      return kAudioUnitNotInitialized;
    }
  }
  if (unit == nullptr) return kAudioUnitNotInitialized;
  AudioBufferList* capture = mInputBuffer_->list();
  const OSStatus status = unit->render(ioActionFlags, inTimeStamp, 1, inNumberFrames, capture);
  if (status != kNoErr) return status;
  if (playThrough()) {
    if (ioData->numberBuffers > 0 && capture->numberBuffers > 0) {
      copyBuffer(capture->buffers[0], ioData->buffers[0]);
    }
    if (ioData->numberBuffers > 1 && capture->numberBuffers > 0) {
      const bool secondChannel = numberOfInputChannels() > 1 && capture->numberBuffers > 1;
      copyBuffer(capture->buffers[secondChannel ? 1 : 0], ioData->buffers[1]);
    }
  } else {
    clearBuffers(ioData);
  }
  routeDataInBufferList();
  return kNoErr;
}

void ZEKAURemoteIODevice::configureBufferList() {
  try {
    uint32_t frames = 0;
    throwIfError(
        aurioUnit_ ? aurioUnit_->getMaximumFramesPerSlice(frames) : kAudioUnitNotInitialized,
        "couldn't get max frames per slice");
    bufferSizeFrames_ = frames;
  } catch (const CAXException&) {
    // The previous size stays.
  }
  const uint32_t bytes = bufferSizeFrames_ * deviceDataFormat_.bytesPerFrame;
  setIoBufferLength(bufferSizeFrames_);
  const bool nonInterleaved = deviceDataFormat_.isNonInterleaved();
  const uint32_t count = nonInterleaved ? deviceDataFormat_.channelsPerFrame : 1;
  if (!mInputBuffer_) mInputBuffer_ = std::make_unique<CaptureBufferList>(count);
  // A format with more channels than the list was first made for gets room.
  mInputBuffer_->ensureRoom(count);
  mInputBuffer_->setCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    AudioBuffer& buffer = mInputBuffer_->buffer(i);
    buffer.numberChannels = nonInterleaved ? 1 : deviceDataFormat_.channelsPerFrame;
    if (buffer.dataByteSize != bytes || buffer.data == nullptr)
      mInputBuffer_->resizeSamples(i, bytes);
  }
}

void ZEKAURemoteIODevice::routeDataInBufferList() noexcept {
  if (!mInputBuffer_) return;
  const AudioBufferList* capture = mInputBuffer_->list();
  if (capture->numberBuffers == 0) return;
  const uint32_t bytesPerFrame = deviceDataFormat_.bytesPerFrame;
  const uint32_t frames = bytesPerFrame == 0 ? 0 : capture->buffers[0].dataByteSize / bytesPerFrame;
  if (capture->numberBuffers > 1) {
    const uint32_t channels = std::min(capture->numberBuffers, numberOfInputChannels());
    for (uint32_t k = 0; k < channels; ++k) {
      AudioDataDestination* destination = dataDestinationAt(k);
      if (destination != nullptr) destination->addData(capture->buffers[k].data, frames, 1);
    }
    return;
  }
  const AudioBuffer& interleaved = capture->buffers[0];
  const uint32_t channels = interleaved.numberChannels;
  // Samples are bytesPerFrame / channels bytes each; sample k of the first frame
  // starts k samples in.
  const uint32_t sampleBytes = channels == 0 ? 0 : bytesPerFrame / channels;
  for (uint32_t k = 0; k < channels; ++k) {
    AudioDataDestination* destination = dataDestinationAt(k);
    if (destination == nullptr) continue;
    destination->addData(
        static_cast<const std::byte*>(interleaved.data) + std::size_t{k} * sampleBytes, frames,
        channels);
  }
}

}  // namespace tonvale
