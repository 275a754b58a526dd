#pragma once

#include <cstdint>

#include "audio/backend/PlaybackSession.h"

namespace tonvale {

// The session of a backend whose output can go away while it plays (a sound
// card, a sound server): it takes the live categories, lets one listener hear
// of route changes, and tells it, on the main thread, once a unit has posted
// that its output was lost.
class RouteChangingSession : public PlaybackSession {
 public:
  OSStatus setCategory(uint32_t category) final {
    if (!initialized()) return kAudioSessionNotInitialized;
    return category == kAudioSessionCategory_LiveAudio ||
                   category == kAudioSessionCategory_PlayAndRecord
               ? kNoErr
               : kAudioUnitInvalidProperty;
  }
  // Only route changes are listened to.
  OSStatus addPropertyListener(AudioSessionPropertyID property, PropertyListener listener,
                               void* clientData) final {
    if (!initialized()) return kAudioSessionNotInitialized;
    if (property != kAudioSessionProperty_AudioRouteChange) return kAudioUnitInvalidProperty;
    routeListener_ = listener;
    routeClientData_ = clientData;
    return kNoErr;
  }

  // any thread, the sound system's own among them; false when the notice
  // could not be posted.
  bool postOutputLost() noexcept {
    return loop_ != nullptr && loop_->postNotice(onOutputLost, this, 0);
  }
  // main thread; what a posted loss does, at once.
  void tellOfOutputLost() { onOutputLost(this, 0); }

 protected:
  // Reaches the sound system, once, before the session counts as initialised.
  virtual OSStatus reachSoundSystem() { return kNoErr; }
  // What the backend does on the main thread before the listener hears of a
  // loss.
  virtual void outputWasLost() {}

 private:
  OSStatus open(NoticeLoop& loop) final {
    const OSStatus status = reachSoundSystem();
    if (status == kNoErr) loop_ = &loop;
    return status;
  }
  static void onOutputLost(void* context, uint64_t /*payload*/) {
    auto* session = static_cast<RouteChangingSession*>(context);
    session->outputWasLost();
    if (session->routeListener_ != nullptr) {
      session->routeListener_(session->routeClientData_, kAudioSessionProperty_AudioRouteChange, 0,
                              nullptr);
    }
  }

  NoticeLoop* loop_ = nullptr;
  PropertyListener routeListener_ = nullptr;
  void* routeClientData_ = nullptr;
};

}  // namespace tonvale
