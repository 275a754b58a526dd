#include "audio/backend/OfflineBackend.h"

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
    channel1_.assign(frames, 0);
    channel2_.assign(frames, 0);
    initialized_ = true;
    return kNoErr;
  }
  OSStatus start() override {
    if (disposed()) return kAudioUnitDisposed;
    if (!initialized_) return kAudioUnitNotInitialized;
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
    if (frames > channel1_.size()) return kAudioUnitInvalidProperty;
    const AURenderCallbackStruct& callback = renderCallback();
    if (callback.inputProc == nullptr) return kAudioUnitNotInitialized;
    buffers_[0] = {1, frames * 4, channel1_.data()};
    buffers_[1] = {1, frames * 4, channel2_.data()};
    AudioBufferList list{2, buffers_};
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp timeStamp;
    timeStamp.sampleTime = static_cast<double>(framesRendered_);
    timeStamp.hostTime = timeStamp.sampleTime / backend_.session_->preferredRate();
    const OSStatus status =
        callback.inputProc(callback.inputProcRefCon, &flags, &timeStamp, 0, frames, &list);
    if (status != kNoErr) return status;
    framesRendered_ += frames;
    channel1 = channel1_.data();
    channel2 = channel2_.data();
    return kNoErr;
  }

 private:
  OSStatus release() override {
    started_ = false;
    return kNoErr;
  }

  OfflineBackend& backend_;
  std::vector<int32_t> channel1_;
  std::vector<int32_t> channel2_;
  AudioBuffer buffers_[2];
  uint64_t framesRendered_ = 0;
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
  currentUnit_ = opened.get();
  unit = std::move(opened);
  return kNoErr;
}

OSStatus OfflineBackend::pull(uint32_t frames, const int32_t*& channel1,
                              const int32_t*& channel2) noexcept TONVALE_NONBLOCKING {
  if (currentUnit_ == nullptr) return kAudioUnitNotInitialized;
  return currentUnit_->pull(frames, channel1, channel2);
}

}  // namespace tonvale
