#pragma once

#include <map>
#include <string>
#include <utility>

#include "app/OutputSystem.h"  // OutputListing, OutputStatus

namespace tonvale {

class PortAudioBackend;

// The window's side of PortAudio's outputs: each by the name the sound system
// gives it (a PulseAudio sink's description, ALSA's description of a device),
// worked out once per output and kept, and the rates each takes. main thread
class PortAudioOutputs {
 public:
  // `backend` outlives this object.
  explicit PortAudioOutputs(PortAudioBackend& backend) : backend_(backend) {}

  // As OutputSystem's calls of the same names, for PortAudio's outputs.
  std::optional<OutputStatus::InUse> outputInUse();
  void learnOutputName();
  bool listOutputs(std::vector<OutputListing>& outputs, std::string& problem);
  std::vector<bool> supportedRates(const std::string& device, const std::vector<double>& rates);

 private:
  // By PortAudio's device name and host API.
  using Key = std::pair<std::string, std::string>;
  struct Known {
    std::string name;
    int channels = 0;
  };
  void learn(const std::string& device, const std::string& hostApi, int channels);

  PortAudioBackend& backend_;
  std::map<Key, Known> known_;
};

// The host API as a person calls it: "JACK" for PortAudio's "JACK Audio
// Connection Kit".
std::string shortHostApiName(const std::string& hostApi);

}  // namespace tonvale
