#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/backend/ChannelRouting.h"

namespace tonvale {

// What the window says about the output: the backend's own name of the device
// in use, its rate and buffer size, whether audio runs, and what went wrong.
struct OutputStatus {
  struct InUse {
    std::string name;
    std::string hostApi;
    double sampleRate = 0.0;
    uint32_t framesPerBuffer = 0;
    int channels = 2;             // 1: the output has one channel and plays channel 1
    double latencySeconds = 0.0;  // as the sound system reports it; 0: not known
    ChannelRouting routing;       // the output channels channel 1 and 2 play on
  };
  std::optional<InUse> output;  // none while no stream is open
  bool running = false;
  bool paused = false;  // the stream is kept while the server takes no samples
  uint64_t underflows = 0;
  uint64_t clippedSamples = 0;
  std::string problem;          // the device's first failed step and the backend's last problem
  std::string settingsProblem;  // the settings store's message about a damaged file
  std::string saveProblem;      // why the settings cannot be saved now
};

// "pulse (ALSA) · 48000 Hz · 1024 frames · 43 ms latency · running"; "No output ·
// audio stopped".
std::string statusLine(const OutputStatus& status);
// One line per thing the user must know, empty when all is well.
std::string statusNotices(const OutputStatus& status);

// An output as the Output dialog lists it: "Built-in Audio Analog Stereo · ALSA · 2 ch".
std::string outputLabel(const std::string& name, const std::string& hostApi, int channels);
// What the notice bar says once a new output choice has taken effect: what
// the output runs at, and in words when that is another rate than the one
// asked for; empty when no stream is open (the notices say why).
std::string outputChangeMessage(const OutputStatus& status, double askedRate);

}  // namespace tonvale
