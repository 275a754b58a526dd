#pragma once

#include <CLI/App.hpp>

namespace tonvale::cli {

// Registers `devices`, which lists the audio outputs and marks the default.
CLI::App* addDevicesCommand(CLI::App& app);

// Returns the exit status; throws RuntimeFailure when no output can be listed.
int runDevices();

}  // namespace tonvale::cli
