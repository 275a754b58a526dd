#pragma once

#include <CLI/App.hpp>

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

  // What play's loop waits on for commands; -1 once their input has ended.
  int inputDescriptor() const { return input_.descriptor(); }
  // Once that descriptor is readable: makes and answers the commands.
  void answerInput() { input_.takeInput(); }

 private:
  PlaySignalTarget target_;
  ControlInput input_;
};

}  // namespace tonvale::cli
