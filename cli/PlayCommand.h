#pragma once

#include <CLI/App.hpp>
#include <cstdint>
#include <string>

#include "audio/backend/ChannelRouting.h"
#include "cli/JackOptions.h"
#include "cli/SignalRig.h"

namespace tonvale::cli {

struct PlayOptions {
  std::string device;            // index or name; empty for the system default
  uint32_t framesPerBuffer = 0;  // 0: the backend's default
  int sampleRate = 48000;        // asked of the output
  double seconds = -1.0;         // -1: until stopped
  ChannelRouting channels;       // the output channels that play channel 1 and 2
  JackOptions jack;              // --jack-name, --jack-connect: play on JACK
  bool quiet = false;
  bool control = false;  // commands on standard input while it plays
  bool meter = false;    // --meter: the level line on a terminal
  SignalOptions signals;
};

// Registers `play` and its options on the top-level command.
CLI::App* addPlayCommand(CLI::App& app, PlayOptions& options);

// Plays through the sound card as `command` asks; returns the exit status (0
// done, 1 the output failed or was lost, 128 plus the signal's number when
// stopped: 130 by Ctrl-C). Throws UsageError or RuntimeFailure.
int runPlay(const PlayOptions& options, const CLI::App& command);

}  // namespace tonvale::cli
