// The device's capture path: the capture callback, the capture buffers it
// renders the input into, the data destinations each channel goes to, and
// play-through. No part of the app records, so nothing selects capture mode;
// the device keeps this side of its contract for a caller that records, and a
// reader of the playback path can pass this file by. It allocates when the
// unit asks for more frames than it announced, so it is not nonblocking.
#include <algorithm>
#include <cstring>

#include "audio/CAXException.h"
#include "audio/ZEKAURemoteIODevice.h"

namespace tonvale {
namespace {

void clearBuffers(AudioBufferList* list) noexcept {
  for (uint32_t i = 0; i < list->numberBuffers; ++i) {
    AudioBuffer& buffer = list->buffers[i];
    if (buffer.data != nullptr) std::memset(buffer.data, 0, buffer.dataByteSize);
  }
}

void copyBuffer(const AudioBuffer& from, AudioBuffer& to) noexcept {
  if (from.data == nullptr || to.data == nullptr) return;
  std::memcpy(to.data, from.data, std::min(from.dataByteSize, to.dataByteSize));
}

}  // namespace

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
