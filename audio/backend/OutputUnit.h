#pragma once

#include <cstdint>
#include <memory>

#include "audio/backend/AudioSession.h"
#include "audio/backend/AudioTypes.h"

namespace tonvale {

// The output unit: it calls a render callback for every block it plays.
// Opened, configured, initialised, started and disposed of on the main thread;
// render() is called from inside the render callback, on the render thread.
class OutputUnit {
 public:
  virtual ~OutputUnit() = default;

  // Input on element 1 (1 on, 0 off); output is always on.
  virtual OSStatus setEnableIO(AudioUnitScope scope, uint32_t element, uint32_t enable) = 0;
  virtual OSStatus setRenderCallback(AudioUnitScope scope, uint32_t element,
                                     const AURenderCallbackStruct& callback) = 0;
  virtual OSStatus getStreamFormat(AudioUnitScope scope, uint32_t element,
                                   CAStreamBasicDescription& format) = 0;
  virtual OSStatus setStreamFormat(AudioUnitScope scope, uint32_t element,
                                   const CAStreamBasicDescription& format) = 0;
  virtual OSStatus getMaximumFramesPerSlice(uint32_t& frames) = 0;
  virtual OSStatus initialize() = 0;
  virtual OSStatus start() = 0;
  // Returns once what was handed to the output has been played.
  virtual OSStatus stop() = 0;
  // Releases the unit; every later call but the destructor fails.
  virtual OSStatus dispose() = 0;

  // render thread; captured input of `bus` for the block being rendered.
  virtual OSStatus render(AudioUnitRenderActionFlags* actionFlags, const AudioTimeStamp* timeStamp,
                          uint32_t bus, uint32_t frames, AudioBufferList* data) noexcept = 0;
};

// A session and the units that play through it.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual AudioSession& session() = 0;
  // Finds and opens a new output unit into `unit`, leaving it as it was on a
  // failure.
  virtual OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) = 0;
};

}  // namespace tonvale
