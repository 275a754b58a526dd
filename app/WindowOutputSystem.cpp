/*
 * Answers for the window which output plays and which ones there are, by asking the backend that
 * serves and wording the result. A listing joins the sound server's sinks, PortAudio's outputs and
 * the JACK server into one list. Listing the sinks also fills sinkNames_, from which outputInUse
 * takes the words for the sink in use. The object for PortAudio's side is made on first need by
 * portAudio() and dropped in listingDone once the backend has let its PortAudio go.
 */
#include "app/WindowOutputSystem.h"

#include <algorithm>

#include "app/PortAudioOutputs.h"
#include "audio/backend/JackBackend.h"
#include "audio/backend/OutputChoosingBackend.h"
#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/PulseBackend.h"

namespace tonvale {

WindowOutputSystem::WindowOutputSystem(OutputChoosingBackend& backend) : backend_(backend) {}

// Defined here because the header only declares PortAudioOutputs, and unique_ptr needs the whole
// type to delete it.
WindowOutputSystem::~WindowOutputSystem() = default;

PortAudioOutputs& WindowOutputSystem::portAudio() {
  PortAudioBackend& backend = backend_.portAudio();
  // The backend can come to hold another PortAudio, so the addresses are compared and the wrapper
  // is made anew when they differ. The reference returned is good only until the next such change
  // or listingDone, so callers fetch it each time.
  if (!portAudio_ || portAudioBackend_ != &backend) {
    portAudio_ = std::make_unique<PortAudioOutputs>(backend);
    portAudioBackend_ = &backend;
  }
  return *portAudio_;
}

std::optional<OutputStatus::InUse> WindowOutputSystem::outputInUse() {
  const std::optional<ServingBackend> serving = backend_.serving();
  const std::optional<OutputInUse> inUse = backend_.outputInUse();
  if (!serving || !inUse) return std::nullopt;
  if (*serving == ServingBackend::PortAudio) return portAudio().outputInUse();
  std::string name = inUse->name;
  if (*serving == ServingBackend::SoundServer) {
    // Only looks in the map and never asks the server. A sink not learned yet, or one without a
    // description, is shown by its PulseAudio name.
    const auto known = sinkNames_.find(inUse->name);
    if (known != sinkNames_.end() && !known->second.empty()) name = known->second;
  }
  return OutputStatus::InUse{name,
                             inUse->hostApi,
                             inUse->sampleRate,
                             inUse->framesPerBuffer,
                             inUse->channels,
                             inUse->latencySeconds,
                             inUse->routing};
}

void WindowOutputSystem::learnOutputName() {
  const std::optional<ServingBackend> serving = backend_.serving();
  if (serving == ServingBackend::PortAudio) {
    portAudio().learnOutputName();
    return;
  }
  if (serving != ServingBackend::SoundServer) return;  // JACK's name says it all
  const std::optional<OutputInUse> inUse = backend_.outputInUse();
  // An entry counts as known even when its description is empty, so repeated calls for the same
  // sink do not ask the server again.
  if (!inUse || sinkNames_.contains(inUse->name)) return;
  // The result is not needed: when no server answers, the entry added below stays empty and
  // outputInUse falls back to the sink's own name.
  listSinks(nullptr);
  // Asked once: a sink the list lacks keeps its PulseAudio name.
  sinkNames_.try_emplace(inUse->name);
}

// With a null `listed` only the names are learned; listOutputs passes a vector to get the entries
// as well.
bool WindowOutputSystem::listSinks(std::vector<OutputListing>* listed) {
  std::vector<OutputDeviceInfo> sinks;
  std::vector<std::string> descriptions;
  std::string noServer;
  if (!backend_.soundServer().listOutputDevices(sinks, noServer, &descriptions)) return false;
  // Makes the index below valid for every sink; one that came without a description gets an empty
  // one.
  descriptions.resize(sinks.size());
  for (size_t i = 0; i < sinks.size(); ++i) {
    const OutputDeviceInfo& sink = sinks[i];
    const std::string& description = descriptions[i];
    // Two sinks a person knows by the same words (two null sinks, two
    // identical interfaces) are told apart in the status line by their names.
    const bool shared = std::count(descriptions.begin(), descriptions.end(), description) > 1;
    // Two sinks described as "Null Output" and named null.1 and null.2 are kept as "Null Output
    // (null.1)" and "Null Output (null.2)". An empty description stays empty, which outputInUse
    // takes as a sign to use the name.
    sinkNames_[sink.name] =
        shared && !description.empty() ? description + " (" + sink.name + ")" : description;
    if (listed == nullptr) continue;
    // The device string carries the sink's name, not its description, so two entries that read
    // alike still choose different sinks.
    listed->push_back(OutputListing{kSoundServerPrefix + sink.name,
                                    description.empty() ? sink.name : description,
                                    PulseBackend::kHostApi, sink.channels, sink.isDefault});
  }
  return true;
}

bool WindowOutputSystem::paused() const {
  return backend_.outputPaused();
}

uint64_t WindowOutputSystem::underflows() const {
  return backend_.underflows();
}

uint64_t WindowOutputSystem::clippedSamples() const {
  return backend_.clippedSamples();
}

std::string WindowOutputSystem::lastProblem() const {
  return backend_.lastProblem();
}

void WindowOutputSystem::lookForOutputAgain() {
  backend_.lookForOutputAgain();
}

bool WindowOutputSystem::listOutputs(std::vector<OutputListing>& outputs, std::string& problem) {
  outputs.clear();
  problem.clear();
  // The default is marked on the backend that plays it.
  const ServingBackend byDefault = backend_.defaultBackend();
  std::vector<OutputListing> sinks;
  listSinks(&sinks);  // none while no sound server answers
  for (OutputListing& sink : sinks) {
    // Each backend marks a default of its own. The mark survives only where default playback goes,
    // so a sink and a PortAudio output are never both marked.
    sink.isDefault = sink.isDefault && byDefault == ServingBackend::SoundServer;
    outputs.push_back(std::move(sink));
  }
  std::vector<OutputListing> portAudioOutputs;
  // A failure here does not end the listing: the sinks are already in and JACK is still tried. The
  // caller then gets false together with a list that can be used.
  if (!portAudio().listOutputs(portAudioOutputs, problem)) problem = "PortAudio: " + problem;
  for (OutputListing& output : portAudioOutputs) {
    // PortAudio's host would otherwise read the same as the JACK entry added below.
    if (output.hostApi == kJackHost) output.hostApi = kPortAudioJackHost;
    output.isDefault = output.isDefault && byDefault == ServingBackend::PortAudio;
    outputs.push_back(std::move(output));
  }
  std::vector<std::string> ports;
  size_t physical = 0;
  // No running JACK server is not a problem to report; the entry is just left out.
  if (listJackPorts(ports, physical)) {
    // One physical output plays channel 1 alone, as the JACK backend opens it.
    outputs.push_back(
        OutputListing{kJackOutput, kJackName, kJackHost, physical == 1 ? 1 : 2, false});
  }
  return problem.empty();
}

std::vector<bool> WindowOutputSystem::supportedRates(const std::string& device,
                                                     const std::vector<double>& rates) {
  const ServedOutput served = servedOutput(device);
  // A device string that names no backend is judged by the one that plays the default.
  const ServingBackend backend = served.backend ? *served.backend : backend_.defaultBackend();
  // The sound server resamples; a JACK server runs at its own rate, which
  // the output's message then names.
  if (backend != ServingBackend::PortAudio) return std::vector<bool>(rates.size(), true);
  return portAudio().supportedRates(served.name, rates);
}

void WindowOutputSystem::setFramesPerBuffer(uint32_t frames) {
  backend_.setFramesPerBuffer(frames);
}

void WindowOutputSystem::setChannelRouting(const ChannelRouting& routing) {
  backend_.setChannelRouting(routing);
}

void WindowOutputSystem::listingDone() {
  if (backend_.releaseListingOnly()) {
    // Both go together: with the old pointer kept, a later PortAudio at the same address would
    // pass for the one the wrapper was built on.
    portAudio_.reset();
    portAudioBackend_ = nullptr;
  }
}

bool WindowOutputSystem::listJackPorts(std::vector<std::string>& ports, size_t& physical) {
  std::string noServer;
  physical = 0;
  ports = jackPlaybackPorts(noServer, &physical);
  // Success is the lack of an error text, so a server without playback ports still gives true and
  // an empty list.
  return noServer.empty();
}

void WindowOutputSystem::setJackConnections(
    const std::optional<std::array<std::string, 2>>& ports) {
  backend_.setJackConnections(ports);
}

}  // namespace tonvale
