#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/LiveBackend.h"
#include "audio/backend/PortAudioBackend.h"  // OutputDeviceInfo

struct pa_threaded_mainloop;
struct pa_context;

namespace tonvale {

struct PulseLibrary;
class PulseSession;
class PulseOutputUnit;

// A PulseAudio server (or PipeWire's pulse service) spoken to directly over
// libpulse: no ALSA plugin scan and no JACK. The session opens the server's
// default sink, or the sink named by its PulseAudio name, at the preferred
// rate (the server resamples); the unit plays one interleaved float stream of
// the sink's first two channels (one on a sink with one channel; with a
// routing, up to the highest channel it reaches, in ALSA's channel order, as
// the ALSA plugin lays them out) whose latency is two buffers. Its write
// callback, on libpulse's own thread, renders 8.24 blocks through the render
// callback and converts them, counting clipped samples; the server's
// underflows are counted too.
//
// A server that goes away, or a stream it ends, reaches the session's
// route-change listener on the notice loop, and the unit made next connects
// afresh. A suspended sink keeps the stream and counts as paused.
//
// Main thread only, except the counters. The backend outlives its units.
class PulseBackend final : public LiveBackend {
 public:
  static constexpr uint32_t kDefaultFramesPerBuffer = 1024;

  explicit PulseBackend(uint32_t framesPerBuffer = kDefaultFramesPerBuffer);
  ~PulseBackend() override;
  PulseBackend(const PulseBackend&) = delete;
  PulseBackend& operator=(const PulseBackend&) = delete;

  // What the host API of the outputs is called.
  static constexpr const char* kHostApi = "PulseAudio";

  AudioSession& session() override;
  OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) override;

  // Whether a server answers now; the connection is kept for the unit.
  bool serverAnswers();
  // The server's sinks, by their PulseAudio names and indices, and in
  // `descriptions` what a person knows each by.
  bool listOutputDevices(std::vector<OutputDeviceInfo>& devices, std::string& problem,
                         std::vector<std::string>* descriptions = nullptr);
  // Every rate: the server resamples.
  std::vector<bool> supportedSampleRates(const std::string& name, const std::vector<double>& rates);
  void setFramesPerBuffer(uint32_t framesPerBuffer);
  uint32_t framesPerBuffer() const noexcept { return framesPerBuffer_; }
  std::optional<OutputInUse> outputInUse() const override;
  void lookForOutputAgain() override;

  // A stream of libpulse's is always closed.
  uint64_t abandonedStreams() const noexcept override { return 0; }

 private:
  friend class PulseSession;
  friend class PulseOutputUnit;
  // Starts libpulse's thread; false with the problem set.
  bool ensureLoop();
  // With the loop locked: a context ready on the server, connected afresh if
  // the last one failed; false with the problem set.
  bool ensureConnected();
  void dropContext();
  std::string contextError() const;

  const PulseLibrary* pulse_ = nullptr;  // loaded with the loop
  uint32_t framesPerBuffer_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::unique_ptr<PulseSession> session_;
  PulseOutputUnit* currentUnit_ = nullptr;
};

}  // namespace tonvale
