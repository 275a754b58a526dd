#pragma once

#include <cmath>
#include <cstdint>

#include "audio/backend/AudioSession.h"

namespace tonvale {

// What every session of a backend that only plays answers alike: it is
// initialised once and must be before anything else, its activity is a flag
// that the units read, it takes any finite positive preferred rate, and it
// has no input channels. A backend's session adds how it reaches its sound
// system (open()) and what it reports of the output.
class PlaybackSession : public AudioSession {
 public:
  OSStatus initialize(NoticeLoop& loop, InterruptionListener /*listener*/,
                      void* /*clientData*/) final {
    // Nothing is ever interrupted on a desktop: the listener is never called.
    if (initialized_) return kAudioSessionAlreadyInitialized;
    const OSStatus status = open(loop);
    if (status == kNoErr) initialized_ = true;
    return status;
  }
  OSStatus setActive(bool active) final {
    if (!initialized_) return kAudioSessionNotInitialized;
    active_ = active;
    return kNoErr;
  }
  OSStatus setPreferredHardwareSampleRate(double rate) final {
    if (!initialized_) return kAudioSessionNotInitialized;
    if (!std::isfinite(rate) || rate <= 0.0) return kAudioUnitInvalidProperty;
    preferredRate_ = rate;
    return kNoErr;
  }
  OSStatus currentHardwareInputNumberChannels(uint32_t& channels) final {
    if (!initialized_) return kAudioSessionNotInitialized;
    channels = 0;  // the output plays; nothing is captured
    return kNoErr;
  }

  bool initialized() const noexcept { return initialized_; }
  bool active() const noexcept { return active_; }
  double preferredRate() const noexcept { return preferredRate_; }

 protected:
  // Reaches the sound system, once, from initialize(); a status other than
  // kNoErr leaves the session uninitialised.
  virtual OSStatus open(NoticeLoop& /*loop*/) { return kNoErr; }
  OSStatus checkInitialized() const noexcept {
    return initialized_ ? kNoErr : kAudioSessionNotInitialized;
  }

 private:
  bool initialized_ = false;
  bool active_ = false;
  double preferredRate_ = 48000.0;
};

}  // namespace tonvale
