#pragma once

#include <CLI/App.hpp>
#include <cstdint>
#include <memory>

#include "control/SignalValues.h"
#include "engine/ZEBGenerator.h"

namespace tonvale::cli {

// The noise options of render and play: one of the three noise signals.
struct NoiseOptions {
  using Kind = control::NoiseKind;
  Kind kind = Kind::off;
  int32_t filterType = 0;  // 0 white, 1 pink
  double level = 0.1;
  double pan = 0.0;
  int32_t mlsOrder = 16;        // 5 .. 20
  int32_t psRandLength = 8000;  // one of the offered lengths
  int64_t seed = -1;            // the random noise's srand48 seed; -1: unseeded
};

void addNoiseOptions(CLI::App& command, NoiseOptions& options);

// The noise generator configured from the options, reset and then switched on,
// at the given sample rate; none when the noise is off. Checks what depends on
// the rate and throws UsageError for a value out of range.
std::unique_ptr<ZEBGenerator> makeNoiseGenerator(const NoiseOptions& options, double sampleRate);

}  // namespace tonvale::cli
