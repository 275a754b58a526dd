#include "cli/DevicesCommand.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "audio/backend/DefaultOutputBackend.h"
#include "audio/backend/JackBackend.h"
#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/PulseBackend.h"
#include "cli/UsageError.h"

namespace tonvale::cli {

CLI::App* addDevicesCommand(CLI::App& app) {
  CLI::App* devices =
      app.add_subcommand("devices", "List the audio outputs, marking the default with *");
  devices->footer(kExitStatusHelp);
  return devices;
}

int runDevices() {
  const std::optional<BackendAsked> asked = backendAskedByEnvironment();
  if (!asked) throw UsageError(unknownBackendMessage());
  // The sound server's sinks as --device takes them for tonvale's own
  // PulseAudio backend; none when no server runs. Where play takes the
  // default output from the server, its default sink is the one marked.
  PulseBackend pulse;
  std::vector<OutputDeviceInfo> sinks;
  std::string problem;
  const bool serverAnswers = pulse.listOutputDevices(sinks, problem);
  const bool defaultIsASink = serverAnswers && *asked != BackendAsked::PortAudio;
  PortAudioBackend backend;
  std::vector<OutputDeviceInfo> devices;
  if (!backend.listOutputDevices(devices, problem) && sinks.empty()) {
    throw RuntimeFailure(problem);
  }
  if (devices.empty() && sinks.empty()) throw RuntimeFailure("no audio outputs were found");
  std::printf("  %5s  %-28s %-40s %8s %12s\n", "index", "host API", "name", "channels",
              "default rate");
  for (const OutputDeviceInfo& device : devices) {
    std::printf("%c %5d  %-28s %-40s %8d %9.0f Hz\n",
                device.isDefault && !defaultIsASink ? '*' : ' ', device.index,
                device.hostApi.c_str(), device.name.c_str(), device.channels,
                device.defaultSampleRate);
  }
  for (const OutputDeviceInfo& sink : sinks) {
    std::printf("%c %5s  %-28s %-40s %8d %9.0f Hz\n", sink.isDefault && defaultIsASink ? '*' : ' ',
                "", sink.hostApi.c_str(), ("pulse:" + sink.name).c_str(), sink.channels,
                sink.defaultSampleRate);
  }
  // Only where a JACK server runs: the ports play's --jack-connect takes.
  std::string noServer;
  const std::vector<std::string> ports = jackPlaybackPorts(noServer);
  if (!ports.empty()) {
    std::printf("\nJACK ports that take audio (play --jack-connect):\n");
    for (const std::string& port : ports) std::printf("  %s\n", port.c_str());
  }
  return 0;
}

}  // namespace tonvale::cli
