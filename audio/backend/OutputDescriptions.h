#pragma once

#include <string>
#include <vector>

#include "audio/backend/PortAudioBackend.h"

namespace tonvale {

// What a person knows an output by, where the sound system says more than
// PortAudio's name of it ("pulse", "default").
struct OutputDescription {
  std::string name;  // empty: PortAudio's name is all there is
  int channels = 0;  // of what it plays to; 0: the device's own count stands
};

// For each output, in order: for a device that plays through a PulseAudio
// server (PipeWire's among them), the server's name of the sink it plays to
// ("Built-in Audio Analog Stereo") and that sink's channels; for another ALSA
// device, ALSA's own description of it ("JACK Audio Connection Kit"). The
// server is asked once, and given a moment at most. main thread
std::vector<OutputDescription> describeOutputs(const std::vector<OutputDeviceInfo>& devices);

}  // namespace tonvale
