#pragma once

#include <CLI/App.hpp>
#include <memory>

#include "engine/ZEBGenerator.h"

namespace tonvale::cli {

// The options of one periodic signal (A or B).
struct PeriodicSignalOptions {
  int waveform = -1;  // -1 off, else 0 sine, 1 rectangle, 2 triangle, 3 sawtooth
  double frequency = 1000.0;
  bool frequencyGiven = false;  // false: the default, which a message must not blame on the user
  double level = 0.1;
  double pan = 0.0;
  double dutyCycle = 0.5;
};

// The periodic options of render and play.
struct PeriodicOptions {
  PeriodicSignalOptions a;
  PeriodicSignalOptions b;
  double relativePhaseCycles = 0.0;  // B against A
};

void addPeriodicOptions(CLI::App& command, PeriodicOptions& options);

// The periodic generator with A and B configured, reset and then switched on
// (A, then B), so that frame 0 is exactly as configured; none when both are off.
std::unique_ptr<ZEBGenerator> makePeriodicGenerator(const PeriodicOptions& options,
                                                    double sampleRate);

}  // namespace tonvale::cli
