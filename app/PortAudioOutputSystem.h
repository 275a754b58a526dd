#pragma once

#include <map>
#include <string>
#include <utility>

#include "app/OutputSystem.h"

namespace tonvale {

class PortAudioBackend;

// The sound card's outputs through PortAudio, each by the name the sound
// system gives it (a PulseAudio sink's description, ALSA's description of a
// device), worked out once per output and kept. main thread
class PortAudioOutputSystem final : public OutputSystem {
 public:
  // `backend` outlives this object.
  explicit PortAudioOutputSystem(PortAudioBackend& backend) : backend_(backend) {}

  std::optional<OutputStatus::InUse> outputInUse() override;
  void learnOutputName() override;
  bool paused() const override;
  uint64_t underflows() const override;
  uint64_t clippedSamples() const override;
  std::string lastProblem() const override;
  void lookForOutputAgain() override;
  bool listOutputs(std::vector<OutputListing>& outputs, std::string& problem) override;
  std::vector<bool> supportedRates(const std::string& device,
                                   const std::vector<double>& rates) override;
  void setFramesPerBuffer(uint32_t frames) override;
  void setChannelRouting(const ChannelRouting& routing) override;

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
