#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "audio/backend/ChannelRouting.h"
#include "audio/backend/DefaultOutputBackend.h"
#include "audio/backend/LiveBackend.h"

namespace tonvale {

class PortAudioBackend;
class PulseBackend;
class JackBackend;

// The backends an output can be played on.
enum class ServingBackend { SoundServer = 0, PortAudio = 1, Jack = 2 };

// The outputs' names beyond PortAudio's own: a sink of the sound server
// ("pulse:" alone for its default sink), and the JACK server, where Tonvale
// plays as a client of its own.
inline constexpr const char* kSoundServerPrefix = "pulse:";
inline constexpr const char* kJackOutput = "jack:";

// The backend that plays the output of that name and its name there; no
// backend for the system default (empty), which the default rule decides.
struct ServedOutput {
  std::optional<ServingBackend> backend;
  std::string name;
};
ServedOutput servedOutput(const std::string& output);

// A backend that plays each output on the backend that serves it, chosen by
// the name the session is given: "pulse:SINK" on the sound server's own,
// kJackOutput on JACK's own, any other name on PortAudio, and the system
// default on the sound server's where one answers when it is first needed
// (soundServerForDefaultOutput), else PortAudio's. Each backend is made when
// first needed, so a start on the sound server scans no ALSA plugin and
// touches no JACK server.
//
// The session forwards to the serving backend's session and keeps what the
// device told it (the notice loop and listeners, category, activity, output,
// rate); a backend switched to is told all of it. While a unit has its
// output open, the switch comes with the next unit: a device disposes of its
// unit before the route-change path opens the next, and until then the old
// unit's backend answers for it. A backend stays made once made, except a
// PortAudio that only listed outputs.
//
// Not a LiveBackend: its counters are the sum of its backends'. Main thread
// only. The backend outlives its units.
class OutputChoosingBackend final : public AudioBackend {
 public:
  // `firstOutput` is what the device will ask for first (the stored choice),
  // so that its first unit is already made on the backend that serves it.
  OutputChoosingBackend(BackendAsked defaultAsked, uint32_t framesPerBuffer,
                        std::string firstOutput);
  ~OutputChoosingBackend() override;
  OutputChoosingBackend(const OutputChoosingBackend&) = delete;
  OutputChoosingBackend& operator=(const OutputChoosingBackend&) = delete;

  AudioSession& session() override;
  OSStatus openOutputUnit(std::unique_ptr<OutputUnit>& unit) override;

  // The backend the current unit was opened on; none before the first.
  std::optional<ServingBackend> serving() const;
  // The backend the system default plays on, decided when first asked.
  ServingBackend defaultBackend();

  // For the units opened from now on, on any backend.
  void setFramesPerBuffer(uint32_t framesPerBuffer);
  void setChannelRouting(const ChannelRouting& routing);
  // Where out_1 and out_2 connect on JACK; none: the first two physical
  // playback ports.
  void setJackConnections(const std::optional<std::array<std::string, 2>>& connections);

  // The serving backend's (LiveBackend's calls of the same names).
  std::optional<OutputInUse> outputInUse() const;
  std::string lastProblem() const;
  void lookForOutputAgain();
  bool outputPaused() const noexcept;
  // Since this backend was made, on all of its backends; main thread, as
  // a backend may be made or let go of meanwhile.
  uint64_t underflows() const noexcept;
  uint64_t clippedSamples() const noexcept;

  // For the Output dialog's list and rates, made if need be.
  PulseBackend& soundServer();
  PortAudioBackend& portAudio();
  // A PortAudio made only to list outputs is let go of, with its ALSA
  // devices and its own JACK client; the next list scans afresh. Whether it
  // was.
  bool releaseListingOnly();

 private:
  class Session;
  struct Served {
    std::unique_ptr<LiveBackend> backend;
    bool sessionInitialized = false;
    OutputChoosingBackend* owner = nullptr;
  };

  Served& served(ServingBackend which) { return served_[static_cast<size_t>(which)]; }
  // Made if need be.
  LiveBackend& backendFor(ServingBackend which);
  // The serving backend, made for the output asked for if there is none yet.
  Served& servingNow();
  ServingBackend backendOf(const std::string& output);
  void switchTo(ServingBackend which);
  // Initialises the session of `served` if the device's session is, and
  // tells it what the device told ours; the status of initialising it.
  OSStatus bringUpToDate(Served& served);
  static void onRouteChange(void* clientData, AudioSessionPropertyID property, uint32_t valueSize,
                            const void* value);

  BackendAsked defaultAsked_;
  std::optional<ServingBackend> default_;
  uint32_t framesPerBuffer_;
  ChannelRouting routing_;
  std::optional<std::array<std::string, 2>> jackConnections_;
  std::array<Served, 3> served_;
  Served* serving_ = nullptr;
  std::unique_ptr<Session> session_;
};

}  // namespace tonvale
