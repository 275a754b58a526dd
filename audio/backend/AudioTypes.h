#pragma once

#include <cstdint>

#include "audio/backend/AudioStatus.h"

namespace tonvale {

// One buffer of samples: `numberChannels` interleaved channels over
// `dataByteSize` bytes at `data`.
struct AudioBuffer {
  uint32_t numberChannels = 0;
  uint32_t dataByteSize = 0;
  void* data = nullptr;
};

// The buffers of one render call; a non-interleaved stream has one buffer per
// channel, buffer 0 being channel 1.
struct AudioBufferList {
  uint32_t numberBuffers = 0;
  AudioBuffer* buffers = nullptr;
};

// The flag of a stream format whose channels lie in buffers of their own.
inline constexpr uint32_t kFormatFlagIsNonInterleaved = 0x20;
inline constexpr uint32_t kFormatFlagIsSignedInteger = 0x4;
// The format identifier of linear samples.
inline constexpr uint32_t kAudioFormatLinearPCM = fourCharCode("lpcm");
// 8.24 fixed point carries its 24 fraction bits in these flag bits.
inline constexpr uint32_t kFormatFlagsFractionShift = 7;

// A stream's sample layout. All zero until read from a unit.
struct CAStreamBasicDescription {
  double sampleRate = 0.0;
  uint32_t formatID = 0;
  uint32_t formatFlags = 0;
  uint32_t bytesPerPacket = 0;
  uint32_t framesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t channelsPerFrame = 0;
  uint32_t bitsPerChannel = 0;
  uint32_t reserved = 0;

  bool isNonInterleaved() const noexcept {
    return (formatFlags & kFormatFlagIsNonInterleaved) != 0;
  }
  bool operator==(const CAStreamBasicDescription&) const = default;
};

// The client format every output unit offers by default: stereo 8.24 fixed
// point, one channel per buffer, 4 bytes per frame of each buffer.
constexpr CAStreamBasicDescription canonicalOutputFormat(double sampleRate) noexcept {
  CAStreamBasicDescription format;
  format.sampleRate = sampleRate;
  format.formatID = kAudioFormatLinearPCM;
  format.formatFlags =
      kFormatFlagIsSignedInteger | kFormatFlagIsNonInterleaved | (24u << kFormatFlagsFractionShift);
  format.bytesPerPacket = 4;
  format.framesPerPacket = 1;
  format.bytesPerFrame = 4;
  format.channelsPerFrame = 2;
  format.bitsPerChannel = 32;
  return format;
}

struct AudioTimeStamp {
  double sampleTime = 0.0;  // frames since the unit started
  double hostTime = 0.0;    // seconds on the backend's clock when the block is heard
};

using AudioUnitRenderActionFlags = uint32_t;

// A render callback: client data, action flags, time stamp, bus number, frame
// count, buffer list. Runs on the render thread.
using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber,
                                      uint32_t inNumberFrames, AudioBufferList* ioData);

struct AURenderCallbackStruct {
  AURenderCallback inputProc = nullptr;
  void* inputProcRefCon = nullptr;
};

// Where a unit property applies: input scope element 0 is what the unit takes
// from its client (the samples to play); element 1 is the capture side.
enum class AudioUnitScope : uint32_t { global = 0, input = 1, output = 2 };

}  // namespace tonvale
