#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/OutputSystem.h"

namespace tonvale {

class OutputChoosingBackend;
class PortAudioBackend;
class PortAudioOutputs;

// The window's outputs on every backend that serves one: the sound server's
// sinks ("pulse:NAME", by their descriptions), PortAudio's outputs (scanned
// only when listed, and let go of once the Output dialog closes unless one of
// them plays) and the JACK server while one runs. The output in use is named
// as the backend playing it knows it. main thread, but the counters
class WindowOutputSystem final : public OutputSystem {
 public:
  // The JACK output as the dialog lists it.
  static constexpr const char* kJackName = "JACK server";
  static constexpr const char* kJackHost = "JACK";
  // PortAudio's own JACK outputs, told apart from Tonvale's JACK client.
  static constexpr const char* kPortAudioJackHost = "JACK through PortAudio";

  // `backend` outlives this object.
  explicit WindowOutputSystem(OutputChoosingBackend& backend);
  ~WindowOutputSystem() override;
  WindowOutputSystem(const WindowOutputSystem&) = delete;
  WindowOutputSystem& operator=(const WindowOutputSystem&) = delete;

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
  void listingDone() override;
  bool listJackPorts(std::vector<std::string>& ports, size_t& physical) override;
  void setJackConnections(const std::optional<std::array<std::string, 2>>& ports) override;

 private:
  // PortAudio's side, over the backend's PortAudio as it is now.
  PortAudioOutputs& portAudio();
  // Keeps each sink's description by its PulseAudio name; false when no
  // server answers.
  bool listSinks(std::vector<OutputListing>* listed);

  OutputChoosingBackend& backend_;
  std::unique_ptr<PortAudioOutputs> portAudio_;
  PortAudioBackend* portAudioBackend_ = nullptr;  // the one portAudio_ works on
  std::map<std::string, std::string> sinkNames_;  // description by sink
};

}  // namespace tonvale
