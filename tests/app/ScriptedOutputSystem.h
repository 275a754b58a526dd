#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/OutputSystem.h"
#include "audio/backend/ScriptedBackend.h"

namespace tonvale::test {

// The sound system's side as a test sets it: the outputs listed, the rates
// each takes (all, for one not named), and the output in use as the scripted
// backend last opened it, under the name `inUseName`.
class ScriptedOutputSystem final : public OutputSystem {
 public:
  explicit ScriptedOutputSystem(const ScriptedBackend& backend) : backend_(backend) {}

  std::vector<OutputListing> outputs;
  std::map<std::string, std::vector<double>> ratesTaken;
  std::string inUseName = "Scripted Output";
  uint32_t framesPerBuffer = 1024;
  ChannelRouting routing;
  // The units the backend had opened when the routing was last set.
  size_t unitsBeforeRouting = 0;

  std::optional<OutputStatus::InUse> outputInUse() override {
    if (backend_.initializedRates().empty()) return std::nullopt;
    return OutputStatus::InUse{
        inUseName, "ALSA", backend_.initializedRates().back(), framesPerBuffer, 2, 0.0, routing};
  }
  bool paused() const override { return false; }
  uint64_t underflows() const override { return 0; }
  uint64_t clippedSamples() const override { return 0; }
  std::string lastProblem() const override { return {}; }
  void lookForOutputAgain() override {}
  bool listOutputs(std::vector<OutputListing>& listed, std::string& /*problem*/) override {
    listed = outputs;
    return true;
  }
  std::vector<bool> supportedRates(const std::string& device,
                                   const std::vector<double>& rates) override {
    std::vector<bool> taken(rates.size(), true);
    const auto named = ratesTaken.find(device);
    if (named == ratesTaken.end()) return taken;
    for (size_t i = 0; i < rates.size(); ++i) {
      taken[i] =
          std::find(named->second.begin(), named->second.end(), rates[i]) != named->second.end();
    }
    return taken;
  }
  void setFramesPerBuffer(uint32_t frames) override { framesPerBuffer = frames; }
  void setChannelRouting(const ChannelRouting& chosen) override {
    routing = chosen;
    unitsBeforeRouting = backend_.initializedRates().size();
  }

 private:
  const ScriptedBackend& backend_;
};

}  // namespace tonvale::test
