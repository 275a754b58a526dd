/*
 * Turns what the PortAudio backend reports into names and channel counts for a person, kept in
 * known_ under device name and host API. learnOutputName fills a missing entry and listOutputs
 * rewrites the entry of each device it gets, while outputInUse only reads the map. Until one of
 * the other two has run for the output in use, outputInUse therefore gives the backend's own name.
 */
#include "app/PortAudioOutputs.h"

#include "audio/backend/OutputDescriptions.h"
#include "audio/backend/PortAudioBackend.h"

namespace tonvale {

std::string shortHostApiName(const std::string& hostApi) {
  return hostApi == "JACK Audio Connection Kit" ? "JACK" : hostApi;
}

void PortAudioOutputs::learn(const std::string& device, const std::string& hostApi, int channels) {
  const Key key{device, hostApi};
  // A kept entry ends the call before describeOutputs; only listOutputs replaces an entry once it
  // is there.
  if (known_.contains(key)) return;
  OutputDeviceInfo info;
  info.name = device;
  info.hostApi = hostApi;
  info.channels = channels;
  const OutputDescription description = describeOutputs({info}).front();
  known_[key] = Known{description.name.empty() ? device : description.name,
                      description.channels > 0 ? description.channels : channels};
}

std::optional<OutputStatus::InUse> PortAudioOutputs::outputInUse() {
  const std::optional<OutputInUse> inUse = backend_.outputInUse();
  if (!inUse) return std::nullopt;
  // The key holds PortAudio's full host API name, as learn and listOutputs store it. The short
  // name is only for the result; looking up with it would miss JACK outputs.
  const auto found = known_.find(Key{inUse->name, inUse->hostApi});
  return OutputStatus::InUse{found != known_.end() ? found->second.name : inUse->name,
                             shortHostApiName(inUse->hostApi),
                             inUse->sampleRate,
                             inUse->framesPerBuffer,
                             inUse->channels,
                             inUse->latencySeconds,
                             inUse->routing};
}

void PortAudioOutputs::learnOutputName() {
  if (const std::optional<OutputInUse> inUse = backend_.outputInUse()) {
    learn(inUse->name, inUse->hostApi, inUse->channels);
  }
}

bool PortAudioOutputs::listOutputs(std::vector<OutputListing>& outputs, std::string& problem) {
  outputs.clear();
  std::vector<OutputDeviceInfo> devices;
  // On failure `outputs` is already empty and known_ keeps its earlier names.
  if (!backend_.listOutputDevices(devices, problem)) return false;
  // Asked afresh each time: the sound server's default sink may have changed.
  const std::vector<OutputDescription> descriptions = describeOutputs(devices);
  // Descriptions are matched to devices by index, so describeOutputs must keep the order and
  // number of its input.
  for (size_t i = 0; i < devices.size(); ++i) {
    const OutputDeviceInfo& device = devices[i];
    const OutputDescription& description = descriptions[i];
    // Makes the entry or overwrites the old one, so outputInUse follows a changed description.
    Known& kept = known_[Key{device.name, device.hostApi}];
    kept.name = description.name.empty() ? device.name : description.name;
    kept.channels = description.channels > 0 ? description.channels : device.channels;
    outputs.push_back(OutputListing{device.name, kept.name, shortHostApiName(device.hostApi),
                                    kept.channels, device.isDefault});
  }
  return true;
}

std::vector<bool> PortAudioOutputs::supportedRates(const std::string& device,
                                                   const std::vector<double>& rates) {
  return backend_.supportedSampleRates(device, rates);
}

}  // namespace tonvale
