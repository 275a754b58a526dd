#pragma once

#include <CLI/App.hpp>
#include <cstdint>
#include <string>

#include "cli/SignalRig.h"

namespace tonvale::cli {

struct RenderOptions {
  std::string file;
  int sampleRate = 48000;
  double seconds = -1.0;  // -1: not given
  int64_t frames = -1;    // -1: not given
  std::string format;     // empty: the file type's default
  std::string type;       // empty: raw on "-", else the extension's
  bool quiet = false;
  SignalOptions signals;
};

// Registers `render` and its options on the top-level command.
CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options);

// Runs a parsed render of `command`; returns the exit status. Throws
// UsageError for a value the parser could not judge alone (a frequency above
// half the rate), RuntimeFailure for a file that fails.
int runRender(const RenderOptions& options, const CLI::App& command);

}  // namespace tonvale::cli
