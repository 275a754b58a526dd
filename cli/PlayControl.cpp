/*
 * Adds play's --control flag and joins standard input to the playing signals: the target is built
 * first and handed to the input reader, which makes its commands through it and answers on
 * standard output.
 */
#include "cli/PlayControl.h"

#include <unistd.h>

namespace tonvale::cli {

CLI::Option* addControlOption(CLI::App& play, bool& control) {
  return play.add_flag(
      "--control", control,
      "Read commands from standard input while playing, one a line, and answer each on standard "
      "output: on SIGNAL, off SIGNAL, set KEY VALUE, get KEY, status, stop-all (the keys as the "
      "options: a.freq for --a-freq); the end of the input keeps playing");
}

PlayControl::PlayControl(SignalRig& rig, const SignalOptions& options, double sampleRate)
    : target_(rig, options, sampleRate), input_(target_, STDIN_FILENO, STDOUT_FILENO) {}

}  // namespace tonvale::cli
