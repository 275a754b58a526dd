#pragma once

#include <cstdint>

#include "audio/backend/AudioSession.h"
#include "audio/backend/OutputUnit.h"
#include "base/RealtimeSafety.h"

namespace tonvale {

// What every output unit that only plays answers alike. It takes its samples
// from one render callback on the played stream (input scope, element 0),
// captures nothing, so input stays off and render() has nothing to give, and
// plays its own stream format, never a client's. Once disposed of, every call
// fails as disposed; the unit underneath releases what it holds in release().
class PlaybackOnlyOutputUnit : public OutputUnit {
 public:
  PlaybackOnlyOutputUnit() = default;
  PlaybackOnlyOutputUnit(const PlaybackOnlyOutputUnit&) = delete;
  PlaybackOnlyOutputUnit& operator=(const PlaybackOnlyOutputUnit&) = delete;

  OSStatus setEnableIO(AudioUnitScope scope, uint32_t element, uint32_t enable) final {
    if (disposed_) return kAudioUnitDisposed;
    if (scope != AudioUnitScope::input || element != 1) return kAudioUnitInvalidProperty;
    return enable == 0 ? kNoErr : kAudioUnitInvalidProperty;  // there is nothing to capture
  }
  OSStatus setRenderCallback(AudioUnitScope scope, uint32_t element,
                             const AURenderCallbackStruct& callback) final {
    if (const OSStatus refused = checkPlayedStream(scope, element); refused != kNoErr) {
      return refused;
    }
    callback_ = callback;
    return kNoErr;
  }
  OSStatus setStreamFormat(AudioUnitScope /*scope*/, uint32_t /*element*/,
                           const CAStreamBasicDescription& /*format*/) final {
    return disposed_ ? kAudioUnitDisposed : kAudioUnitInvalidProperty;
  }
  OSStatus dispose() final {
    if (disposed_) return kAudioUnitDisposed;
    const OSStatus status = release();
    disposed_ = true;
    return status;
  }
  OSStatus render(AudioUnitRenderActionFlags* /*actionFlags*/, const AudioTimeStamp* /*timeStamp*/,
                  uint32_t /*bus*/, uint32_t /*frames*/, AudioBufferList* /*data*/) noexcept final {
    return kAudioUnitInvalidProperty;  // no input
  }

 protected:
  // The stream the unit plays, as a client addresses it.
  static constexpr bool isPlayedStream(AudioUnitScope scope, uint32_t element) noexcept {
    return scope == AudioUnitScope::input && element == 0;
  }
  // What a call about the played stream answers before its own work: a unit
  // disposed of and any other stream are refused.
  OSStatus checkPlayedStream(AudioUnitScope scope, uint32_t element) const noexcept {
    if (disposed_) return kAudioUnitDisposed;
    return isPlayedStream(scope, element) ? kNoErr : kAudioUnitInvalidProperty;
  }
  // The played stream's format, which a live unit takes from its output: the
  // canonical one at the rate `session` says the output runs at.
  OSStatus playedStreamFormat(AudioUnitScope scope, uint32_t element, AudioSession& session,
                              CAStreamBasicDescription& format) const {
    if (const OSStatus refused = checkPlayedStream(scope, element); refused != kNoErr) {
      return refused;
    }
    double rate = 0.0;
    const OSStatus status = session.currentHardwareSampleRate(rate);
    if (status != kNoErr) return status;
    format = canonicalOutputFormat(rate);
    return kNoErr;
  }
  bool disposed() const noexcept TONVALE_NONBLOCKING { return disposed_; }
  // render thread too; set on the main thread before the unit starts.
  const AURenderCallbackStruct& renderCallback() const noexcept TONVALE_NONBLOCKING {
    return callback_;
  }

  // Called by dispose(), once: stops whatever plays and lets go of the output;
  // its status is dispose()'s.
  virtual OSStatus release() = 0;

 private:
  AURenderCallbackStruct callback_;
  bool disposed_ = false;
};

}  // namespace tonvale
