#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/backend/AudioStatus.h"
#include "audio/backend/NoticeLoop.h"

namespace tonvale {

using AudioSessionPropertyID = uint32_t;
inline constexpr AudioSessionPropertyID kAudioSessionProperty_AudioRouteChange =
    fourCharCode("roch");

// The categories a session plays in.
inline constexpr uint32_t kAudioSessionCategory_LiveAudio = fourCharCode("live");
inline constexpr uint32_t kAudioSessionCategory_PlayAndRecord = fourCharCode("plar");

// The interruption states an interruption listener receives.
inline constexpr uint32_t kAudioSessionEndInterruption = 0;
inline constexpr uint32_t kAudioSessionBeginInterruption = 1;

// The process's audio session: which output is used, at which rate, and the
// notices about it. Every call is made on the main thread; both listeners are
// called on the notice loop given to initialize().
class AudioSession {
 public:
  using InterruptionListener = void (*)(void* clientData, uint32_t interruptionState);
  using PropertyListener = void (*)(void* clientData, AudioSessionPropertyID property,
                                    uint32_t valueSize, const void* value);

  virtual ~AudioSession() = default;

  virtual OSStatus initialize(NoticeLoop& loop, InterruptionListener listener,
                              void* clientData) = 0;
  virtual OSStatus setActive(bool active) = 0;
  virtual OSStatus setCategory(uint32_t category) = 0;
  // Only route changes can be listened to.
  virtual OSStatus addPropertyListener(AudioSessionPropertyID property, PropertyListener listener,
                                       void* clientData) = 0;
  // The output to open, by the name the backend lists it under; empty for the
  // system default. A name that is not there falls back to the default.
  virtual OSStatus setPreferredOutputDevice(const std::string& name) = 0;
  virtual OSStatus setPreferredHardwareSampleRate(double rate) = 0;
  // The rate the output runs at: the preferred one when the device takes it,
  // else the device's own.
  virtual OSStatus currentHardwareSampleRate(double& rate) = 0;
  virtual OSStatus currentHardwareInputNumberChannels(uint32_t& channels) = 0;
  // The route's name; none when the session has no route to report.
  virtual OSStatus audioRoute(std::optional<std::string>& route) = 0;
};

}  // namespace tonvale
