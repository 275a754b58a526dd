#pragma once

#include <CLI/App.hpp>
#include <array>
#include <optional>
#include <string>

#include "audio/backend/JackBackend.h"

namespace tonvale::cli {

// play's JACK options; either of them given plays on JACK.
struct JackOptions {
  std::optional<std::string> clientName;
  std::optional<std::array<std::string, 2>> connections;

  bool given() const noexcept { return clientName || connections; }
  // The backend's settings: the defaults where an option was not given.
  JackSettings settings() const;
};

// A JACK client name: 1 to 63 characters, no ':' (it separates a port's
// client from its own name). Refused with a UsageError.
std::string parseJackName(const std::string& option, const std::string& text);

// "PORT,PORT": the ports out_1 and out_2 connect to, each a full JACK port
// name ("client:port") or "-" for none. Refused with a UsageError: another
// form, an empty name or one without its client, or one port for both.
std::array<std::string, 2> parseJackConnections(const std::string& option, const std::string& text);

// Registers play's --jack-name and --jack-connect on `command`.
void addJackOptions(CLI::App& command, JackOptions& options);

}  // namespace tonvale::cli
