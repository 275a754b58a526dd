#include "cli/PlayOutput.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "audio/backend/DefaultOutputBackend.h"
#include "audio/backend/JackBackend.h"
#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/PulseBackend.h"
#include "cli/Messages.h"
#include "cli/UsageError.h"

namespace tonvale::cli {
namespace {

// PortAudio's name for the JACK host, which its list of outputs gives.
constexpr const char* kPortAudioJackHost = "JACK Audio Connection Kit";

// The output `choice` names, by index or by name; throws RuntimeFailure when
// there is none.
OutputDeviceInfo outputNamed(PortAudioBackend& backend, const std::string& choice) {
  std::vector<OutputDeviceInfo> devices;
  std::string problem;
  if (!backend.listOutputDevices(devices, problem)) throw RuntimeFailure(problem);
  const bool isIndex =
      !choice.empty() && choice.find_first_not_of("0123456789") == std::string::npos;
  for (const OutputDeviceInfo& device : devices) {
    if (isIndex ? std::to_string(device.index) == choice : device.name == choice) return device;
  }
  throw RuntimeFailure("--device: there is no audio output '" + echoed(choice) +
                       "'; tonvale devices lists them");
}

// The sound server's own backend on the sink `sink` names (empty: its
// default sink); throws RuntimeFailure when the server has no such sink.
PlayOutput pulseOutput(const PlayOptions& options, const std::string& sink) {
  if (options.jack.given()) {
    throw UsageError("--jack-name and --jack-connect play on JACK, and --device names '" +
                     echoed(options.device) + "', a sink of the PulseAudio server");
  }
  auto pulse = std::make_unique<PulseBackend>(options.framesPerBuffer);
  if (!sink.empty()) {
    std::vector<OutputDeviceInfo> sinks;
    std::string problem;
    if (!pulse->listOutputDevices(sinks, problem)) throw RuntimeFailure(problem);
    if (std::none_of(sinks.begin(), sinks.end(),
                     [&](const OutputDeviceInfo& found) { return found.name == sink; })) {
      throw RuntimeFailure("--device: there is no audio output '" + echoed(options.device) +
                           "'; tonvale devices lists them");
    }
  }
  pulse->setChannelRouting(options.channels);
  PlayOutput chosen;
  chosen.backend = std::move(pulse);
  chosen.device = sink;
  return chosen;
}

}  // namespace

PlayOutput choosePlayOutput(const PlayOptions& options) {
  constexpr std::string_view kPulsePrefix = "pulse:";
  if (options.device.starts_with(kPulsePrefix)) {
    return pulseOutput(options, options.device.substr(kPulsePrefix.size()));
  }
  if (options.device.empty() && !options.jack.given()) {
    const std::optional<BackendAsked> asked = backendAskedByEnvironment();
    if (!asked) throw UsageError(unknownBackendMessage());
    if (auto soundServer = soundServerForDefaultOutput(*asked, options.framesPerBuffer)) {
      soundServer->setChannelRouting(options.channels);
      PlayOutput chosen;
      chosen.backend = std::move(soundServer);
      return chosen;
    }
  }
  PlayOutput chosen;
  if (!options.device.empty()) {
    auto portAudio = std::make_unique<PortAudioBackend>(options.framesPerBuffer);
    const OutputDeviceInfo device = outputNamed(*portAudio, options.device);
    if (device.hostApi != kPortAudioJackHost) {
      if (options.jack.given()) {
        throw UsageError("--jack-name and --jack-connect play on JACK, and --device names '" +
                         echoed(device.name) + "', an output of " + device.hostApi);
      }
      portAudio->setChannelRouting(options.channels);
      chosen.backend = std::move(portAudio);
      chosen.device = device.name;
      return chosen;
    }
  } else if (!options.jack.given()) {
    // The system's default output, unless that is JACK's: PortAudio's list
    // was taken when it started, so asking costs nothing more.
    auto portAudio = std::make_unique<PortAudioBackend>(options.framesPerBuffer);
    std::vector<OutputDeviceInfo> devices;
    std::string problem;
    portAudio->listOutputDevices(devices, problem);
    const bool defaultIsJack = std::any_of(devices.begin(), devices.end(), [](const auto& device) {
      return device.isDefault && device.hostApi == kPortAudioJackHost;
    });
    if (!defaultIsJack) {
      portAudio->setChannelRouting(options.channels);
      chosen.backend = std::move(portAudio);
      return chosen;
    }
  }
  // PortAudio, and its own JACK client, are gone before ours connects.
  chosen.backend = std::make_unique<JackBackend>(options.jack.settings());
  chosen.backend->setChannelRouting(options.channels);
  return chosen;
}

}  // namespace tonvale::cli
