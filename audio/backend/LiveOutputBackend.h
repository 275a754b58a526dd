#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/ChannelRouting.h"
#include "audio/backend/OutputUnit.h"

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

// The output a unit plays on, for display: the route the device sees is only
// the name.
struct OutputInUse {
  std::string name;
  std::string hostApi;
  double sampleRate = 0.0;
  uint32_t framesPerBuffer = 0;
  double latencySeconds = 0.0;
  // The stream's channels: 2; 1 on an output with a single channel, which
  // plays channel 1 alone; as many as the routing reaches.
  int channels = 2;
  ChannelRouting routing;
};

// A backend that plays on a sound card or sound server, as play and the
// window drive it: what it can play on, what it plays on now, and what went
// wrong. PortAudioBackend and PulseBackend say how each answers.
// Main thread only, except the counters.
class LiveOutputBackend : public AudioBackend {
 public:
  static constexpr uint32_t kDefaultFramesPerBuffer = 1024;

  // The outputs there are now; false with `problem` set when the sound system
  // cannot be reached.
  virtual bool listOutputDevices(std::vector<OutputDeviceInfo>& devices, std::string& problem) = 0;
  // Which of `rates` the output of that name (empty: the default) takes.
  virtual std::vector<bool> supportedSampleRates(const std::string& name,
                                                 const std::vector<double>& rates) = 0;
  // The frames per buffer and the routing of the units opened from now on.
  virtual void setFramesPerBuffer(uint32_t framesPerBuffer) = 0;
  virtual uint32_t framesPerBuffer() const noexcept = 0;
  virtual void setChannelRouting(const ChannelRouting& routing) = 0;
  // The output the current unit has open; none when no stream is open.
  virtual std::optional<OutputInUse> outputInUse() const = 0;
  // What went wrong last (opening, starting, losing the output), for the user.
  virtual std::string lastProblem() const = 0;
  // For a device whose output was lost and could not be opened again: tells
  // the session's route listener, as a lost stream does, so that the device
  // tries whatever output is there now. The main loop calls it now and then
  // until the output plays again.
  virtual void lookForOutputAgain() = 0;

  // any thread; since the backend was made
  virtual uint64_t underflows() const noexcept = 0;
  virtual uint64_t clippedSamples() const noexcept = 0;
  virtual uint64_t framesPlayed() const noexcept = 0;
  // Whether the stream is kept while the sound server takes no samples (a
  // suspended output); how many such pauses began.
  virtual bool outputPaused() const noexcept = 0;
  virtual uint64_t pauses() const noexcept = 0;
  // Streams that would not close (a JACK server that died) and were left.
  virtual uint64_t abandonedStreams() const noexcept = 0;
};

// The backend `play` opens `device` on: the PulseAudio server's own for a
// name "pulse:SINK" (the server's default sink when SINK is empty, and when
// no name is given and TONVALE_AUDIO_BACKEND is "pulse"), with `device` set to
// the sink's name; PortAudio for any other name, left as it is.
std::unique_ptr<LiveOutputBackend> makeLiveOutputBackend(uint32_t framesPerBuffer,
                                                         std::string& device);

}  // namespace tonvale
