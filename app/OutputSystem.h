#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/OutputStatus.h"
#include "audio/backend/ChannelRouting.h"

namespace tonvale {

// One output as the sound system offers it.
struct OutputListing {
  std::string device;   // the backend's name of it, which the settings keep
  std::string name;     // what a person knows it by
  std::string hostApi;  // "ALSA", "PulseAudio", "JACK"
  int channels = 0;
  bool isDefault = false;
};

// What the window asks of the sound system beyond the device: the output in
// use and its counters for the status line, the outputs for the Output dialog
// with the rates each takes, and the buffer size of the streams it opens.
// main thread, but the counters
class OutputSystem {
 public:
  virtual ~OutputSystem() = default;

  // The output the stream has open, by the name a person knows it by once
  // learnOutputName has found it (until then by the backend's); none while
  // no stream is open. Never waits for the sound system.
  virtual std::optional<OutputStatus::InUse> outputInUse() = 0;
  // Finds the name a person knows the output in use by, if that is not known
  // yet; may ask the sound system, so never before the window shows.
  virtual void learnOutputName() {}
  virtual bool paused() const = 0;
  // Totals since the start.
  virtual uint64_t underflows() const = 0;
  virtual uint64_t clippedSamples() const = 0;
  virtual std::string lastProblem() const = 0;
  // For an output that was lost: take the outputs afresh and try again.
  virtual void lookForOutputAgain() = 0;

  // The outputs there are now; false with `problem` when the sound system
  // cannot be reached.
  virtual bool listOutputs(std::vector<OutputListing>& outputs, std::string& problem) = 0;
  // Which of `rates` the output `device` (empty: the default) takes.
  virtual std::vector<bool> supportedRates(const std::string& device,
                                           const std::vector<double>& rates) = 0;
  // The frames per buffer of the streams opened from now on.
  virtual void setFramesPerBuffer(uint32_t frames) = 0;
  // The output channels of the streams opened from now on.
  virtual void setChannelRouting(const ChannelRouting& routing) = 0;
  // The Output dialog is closed: the outputs and their rates are not asked
  // for again until the next listOutputs.
  virtual void listingDone() {}

  // The JACK server's ports that take audio, physical ones first, and how
  // many of them are physical; false when no JACK server runs.
  virtual bool listJackPorts(std::vector<std::string>& /*ports*/, size_t& /*physical*/) {
    return false;
  }
  // Where the JACK output's out_1 and out_2 connect in the streams opened
  // from now on ("-" for none); none: the server's first two physical
  // playback ports.
  virtual void setJackConnections(const std::optional<std::array<std::string, 2>>& /*ports*/) {}
};

}  // namespace tonvale
