// The device's render path: the render callback and the block it fills. It
// allocates nothing and takes no lock. The capture side is in
// RemoteIOCapturePath.cpp.
#include <algorithm>
#include <cstring>

#include "audio/ZEKAURemoteIODevice.h"
#include "base/FlushDenormals.h"

namespace tonvale {
namespace {

void clearBuffer(AudioBuffer& buffer) noexcept {
  if (buffer.data != nullptr) std::memset(buffer.data, 0, buffer.dataByteSize);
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

}  // namespace tonvale
