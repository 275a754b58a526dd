#pragma once

#include <string>
#include <vector>

namespace tonvale::control {

// tonvale ctl: each command sent to the running desktop app and its answer
// printed. The words given make one command; with none, every line of
// standard input is one, answered on standard output in turn. A refused
// command is said on standard error as the command line says a refused
// argument. Returns the exit status: 0 every command done, 1 no window runs
// (or the session bus cannot be reached), 2 a command the window refused.
int runControlClient(const std::vector<std::string>& words);

}  // namespace tonvale::control
