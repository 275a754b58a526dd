#include "cli/JackOptions.h"

#include "cli/Messages.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"

namespace tonvale::cli {
namespace {

// libjack's limit, less its terminating zero.
constexpr std::string::size_type kLongestClientName = 63;

std::string parseOnePort(const std::string& option, const std::string& text) {
  if (text == JackSettings::kNoPort) return text;
  const std::string::size_type colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
    throw UsageError(option + ": '" + echoed(text) +
                     "' is not a JACK port; a port is named client:port, as system:playback_1 "
                     "(tonvale devices lists those that take audio), or - for none");
  }
  return text;
}

}  // namespace

JackSettings JackOptions::settings() const {
  JackSettings settings;
  if (clientName) settings.clientName = *clientName;
  settings.connections = connections;
  return settings;
}

std::string parseJackName(const std::string& option, const std::string& text) {
  if (text.empty() || text.size() > kLongestClientName || text.find(':') != std::string::npos) {
    throw UsageError(option + ": '" + echoed(text) +
                     "' is not accepted; a JACK client name is 1 to " +
                     std::to_string(kLongestClientName) + " characters without ':'");
  }
  return text;
}

std::array<std::string, 2> parseJackConnections(const std::string& option,
                                                const std::string& text) {
  const std::string::size_type comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
    throw UsageError(option + ": '" + echoed(text) +
                     "' is not accepted; two JACK ports PORT,PORT for out_1 and out_2, either "
                     "- for none, as system:playback_1,system:playback_2 or -,system:playback_3");
  }
  std::array<std::string, 2> ports{parseOnePort(option, text.substr(0, comma)),
                                   parseOnePort(option, text.substr(comma + 1))};
  if (ports[0] == ports[1] && ports[0] != JackSettings::kNoPort) {
    throw UsageError(option + ": '" + echoed(text) +
                     "' is not accepted; out_1 and out_2 need ports of their own");
  }
  return ports;
}

void addJackOptions(CLI::App& command, JackOptions& options) {
  addParsedOption(command, "--jack-name", options.clientName, parseJackName, "NAME",
                  "Play on JACK as the client NAME, its ports NAME:out_1 and NAME:out_2 "
                  "(default tonvale)");
  addParsedOption(command, "--jack-connect", options.connections, parseJackConnections, "PORT,PORT",
                  "Play on JACK, out_1 and out_2 connected to these ports, - for none, as "
                  "system:playback_3,- (default: the server's first two physical playback ports)");
}

}  // namespace tonvale::cli
