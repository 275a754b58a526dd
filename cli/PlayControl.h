#pragma once

#include <CLI/App.hpp>
#include <chrono>

#include "cli/ControlInput.h"
#include "cli/PlaySignalTarget.h"
#include "cli/SignalRig.h"

namespace tonvale::cli {

// --control on play.
CLI::Option* addControlOption(CLI::App& play, bool& control);

// The remote commands of a running play: read from standard input, made on
// the play's signals, answered on standard output. main thread
class PlayControl {
 public:
  // `rig` was made with every signal and outlives this.
  PlayControl(SignalRig& rig, const SignalOptions& options, double sampleRate);

  // In place of play's pause between its checks: waits up to `timeout` for
  // commands and answers them.
  void serve(std::chrono::milliseconds timeout) { input_.serve(timeout); }

 private:
  PlaySignalTarget target_;
  ControlInput input_;
};

}  // namespace tonvale::cli
