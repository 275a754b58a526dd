/*
 * Renders audio on demand: the backend's pull() goes to the unit last opened, which runs the
 * render callback into its own channel buffers and hands back pointers to them. The session's
 * preferred rate sets the unit's stream format and turns its frame count into the time the
 * callback is given. The session must be initialised before the unit is, and active before the
 * unit starts; the first pull comes after both.
 */
#include "audio/backend/OfflineBackend.h"
#include "audio/backend/DeviceChannels.h"

#include <atomic>
#include <cmath>

#include "audio/backend/PlaybackOnlyOutputUnit.h"
#include "audio/backend/PlaybackSession.h"

namespace tonvale {

class OfflineBackend::Session : public PlaybackSession {
 public:
  OSStatus setCategory(uint32_t /*category*/) override { return checkInitialized(); }
  OSStatus addPropertyListener(AudioSessionPropertyID /*property*/, PropertyListener /*listener*/,
                               void* /*clientData*/) override {
    // An offline output never changes route.
    return checkInitialized();
  }
  OSStatus setPreferredOutputDevice(const std::string& /*name*/) override {
    return checkInitialized();
  }
  OSStatus currentHardwareSampleRate(double& rate) override {
    // Offline, any rate is the output's.
    if (!initialized()) return kAudioSessionNotInitialized;
    rate = preferredRate();
    return kNoErr;
  }
  OSStatus audioRoute(std::optional<std::string>& route) override {
    if (!initialized()) return kAudioSessionNotInitialized;
    route = kRouteName;
    return kNoErr;
  }
};

class OfflineOutputUnit : public PlaybackOnlyOutputUnit {
 public:
  explicit OfflineOutputUnit(OfflineBackend& backend) : backend_(backend) {}
  ~OfflineOutputUnit() override {
    // A newer unit may have taken the pointer already, so a unit clears it only while it is still
    // the current one.
    if (backend_.currentUnit_ == this) backend_.currentUnit_ = nullptr;
  }

  OSStatus getStreamFormat(AudioUnitScope scope, uint32_t element,
                           CAStreamBasicDescription& format) override {
    if (const OSStatus refused = checkPlayedStream(scope, element); refused != kNoErr) {
      return refused;
    }
    format = canonicalOutputFormat(backend_.session_->preferredRate());
    return kNoErr;
  }
  OSStatus getMaximumFramesPerSlice(uint32_t& frames) override {
    if (disposed()) return kAudioUnitDisposed;
    frames = backend_.maximumFramesPerSlice_;
    return kNoErr;
  }
  OSStatus initialize() override {
    if (disposed()) return kAudioUnitDisposed;
    if (!backend_.session_->initialized()) return kAudioSessionNotInitialized;
    const std::size_t frames = backend_.maximumFramesPerSlice_;
    // The buffers are sized here because pull() is marked non-blocking; it refuses a block above
    // their capacity instead of growing them.
    channels_.allocate(frames);
    initialized_ = true;
    return kNoErr;
  }
  OSStatus start() override {
    if (disposed()) return kAudioUnitDisposed;
    if (!initialized_) return kAudioUnitNotInitialized;
    // Activity is checked here alone: pull() looks at started_ and does not ask the session again.
    if (!backend_.session_->active()) return kAudioSessionNotActiveError;
    started_ = true;
    return kNoErr;
  }
  OSStatus stop() override {
    if (disposed()) return kAudioUnitDisposed;
    started_ = false;
    return kNoErr;
  }

  OSStatus pull(uint32_t frames, const int32_t*& channel1,
                const int32_t*& channel2) noexcept TONVALE_NONBLOCKING {
    if (disposed()) return kAudioUnitDisposed;
    if (!initialized_) return kAudioUnitNotInitialized;
    if (!started_) return kAudioSessionNotActiveError;
    if (frames > channels_.capacity()) return kAudioUnitInvalidProperty;
    const AURenderCallbackStruct& callback = renderCallback();
    if (callback.inputProc == nullptr) return kAudioUnitNotInitialized;
    // The time passed is that of the block's first frame, in seconds: after 48000 frames at a rate
    // of 48000 it is 1.0.
    const OSStatus status = channels_.render(
        callback, frames,
        static_cast<double>(channels_.framesRendered()) / backend_.session_->preferredRate());
    // A failed render returns before advance() and before the out pointers are set, so the
    // caller's pointers keep their old values.
    if (status != kNoErr) return status;
    channels_.advance(frames);
    channel1 = channels_.channel1();
    channel2 = channels_.channel2();
    return kNoErr;
  }

 private:
  OSStatus release() override {
    started_ = false;
    return kNoErr;
  }

  // Read in pull() and in the destructor, so the backend must outlive the unit.
  OfflineBackend& backend_;
  DeviceChannels channels_;
  bool initialized_ = false;
  // Started and stopped on the main thread while a renderer may be pulling.
  std::atomic<bool> started_{false};
};

OfflineBackend::OfflineBackend(uint32_t maximumFramesPerSlice)
    : maximumFramesPerSlice_(maximumFramesPerSlice), session_(std::make_unique<Session>()) {}

OfflineBackend::~OfflineBackend() = default;

AudioSession& OfflineBackend::session() {
  return *session_;
}

OSStatus OfflineBackend::openOutputUnit(std::unique_ptr<OutputUnit>& unit) {
  auto opened = std::make_unique<OfflineOutputUnit>(*this);
  // A non-owning pointer, set before the move below: if `unit` still holds the previous unit, the
  // move destroys it, and its destructor must find that it is no longer the current one.
  currentUnit_ = opened.get();
  unit = std::move(opened);
  return kNoErr;
}

OSStatus OfflineBackend::pull(uint32_t frames, const int32_t*& channel1,
                              const int32_t*& channel2) noexcept TONVALE_NONBLOCKING {
  // Null before the first unit is opened and after the current one is destroyed.
  if (currentUnit_ == nullptr) return kAudioUnitNotInitialized;
  return currentUnit_->pull(frames, channel1, channel2);
}

}  // namespace tonvale
