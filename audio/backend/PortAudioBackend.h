#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/ChannelRouting.h"
#include "audio/backend/LiveBackend.h"

namespace tonvale {

// One output the sound system offers.
struct OutputDeviceInfo {
  int index = -1;
  std::string hostApi;  // "ALSA", "JACK Audio Connection Kit", ...
  std::string name;
  int channels = 0;
  double defaultSampleRate = 0.0;
  bool isDefault = false;
};

class PortAudioSession;
class PortAudioOutputUnit;

// The sound card through PortAudio (ALSA, which reaches PulseAudio and
// PipeWire, and JACK). The session opens the output chosen by name, or the
// system default, at the preferred rate when the device takes it and at the
// device's own otherwise; the unit plays a non-interleaved stream of the
// output's first two channels (on an output with one channel, channel 1 alone;
// with a routing, up to the highest channel it reaches) whose callback renders
// 8.24 blocks through the render callback and converts them to the device's
// format on the routed channels, silence on the others, counting clipped
// samples and underflows.
//
// A stream that stops by itself, or stops calling back, reaches the session's
// route-change listener on the notice loop; by then the list of devices has
// been taken afresh (PortAudio's list is a snapshot), so the unit made next
// opens on what is there now. The libraries' own error chatter is kept off the
// terminal.
//
// Main thread only, except the counters. The backend outlives its units.
class PortAudioBackend : public LiveBackend {
 public:
  static constexpr uint32_t kDefaultFramesPerBuffer = 1024;

  explicit PortAudioBackend(uint32_t framesPerBuffer = kDefaultFramesPerBuffer);
  ~PortAudioBackend() override;
  PortAudioBackend(const PortAudioBackend&) = delete;
  PortAudioBackend& operator=(const PortAudioBackend&) = delete;

  // PortAudio's own words for its version and revision.
  static std::string versionText();

  AudioSession& session() override;
  OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) override;

  // The outputs there are now; false with `problem` set when the sound system
  // cannot be reached.
  bool listOutputDevices(std::vector<OutputDeviceInfo>& devices, std::string& problem);
  // Which of `rates` the output of that name (empty: the default) takes, as a
  // unit would open it. A rate refused for another reason than the rate (the
  // device busy, the sound system away) counts as taken: only opening tells.
  std::vector<bool> supportedSampleRates(const std::string& name, const std::vector<double>& rates);
  // The frames per buffer of the units opened from now on; the unit open
  // keeps its own until the device makes a new one (a route change).
  void setFramesPerBuffer(uint32_t framesPerBuffer);
  uint32_t framesPerBuffer() const noexcept { return framesPerBuffer_; }
  // The output the current unit has open; none when no stream is open.
  std::optional<OutputInUse> outputInUse() const override;
  // What went wrong last (opening, starting, losing the output), for the user.
  // Once a stream had to be abandoned, that.
  std::string lastProblem() const override;
  // For a device whose output was lost and could not be opened again (the
  // sound server stopped): takes the list of outputs afresh and tells the
  // session's route listener, as a lost stream does, so that the device tries
  // whatever output is there now. The main loop calls it every so often until
  // the output plays again. Nothing while nothing has changed where outputs
  // come from (OutputPresence), nor once a stream had to be abandoned.
  void lookForOutputAgain() override;

  // Streams that would not close (a JACK server that died) and were left.
  uint64_t abandonedStreams() const noexcept override {
    return abandonedStreams_.load(std::memory_order_relaxed);
  }

 private:
  friend class PortAudioSession;
  friend class PortAudioOutputUnit;
  bool ensureInitialized(std::string& problem);
  // Whether PortAudio may be terminated (and so started afresh) without
  // hanging or aborting; if not, its list of outputs stays as it was taken.
  bool canTerminate() const;
  void refreshDeviceList();

  static constexpr std::chrono::minutes kLookAnywayInterval{15};
  static constexpr std::chrono::seconds kSettleTime{10};

  uint32_t framesPerBuffer_;
  bool initialized_ = false;
  // Where outputs come from as last seen (OutputPresence), and since when.
  std::string presenceAtRefresh_;
  std::chrono::steady_clock::time_point presenceChangedAt_{};
  std::chrono::steady_clock::time_point lastRefresh_{};
  bool retrying_ = false;      // the list is taken again by lookForOutputAgain
  bool leakedStream_ = false;  // a stream that could not be closed keeps PortAudio up
  std::unique_ptr<PortAudioSession> session_;
  PortAudioOutputUnit* currentUnit_ = nullptr;
  std::atomic<uint64_t> abandonedStreams_{0};
};

}  // namespace tonvale
