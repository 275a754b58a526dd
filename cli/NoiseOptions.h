#pragma once

#include <CLI/App.hpp>
#include <memory>

#include "engine/ZEBGenerator.h"

namespace tonvale::cli {

// The noise options of render and play.
struct NoiseOptions {
  bool on = false;
};

void addNoiseOptions(CLI::App& command, NoiseOptions& options);

// The noise generator configured from the options, reset and then switched on,
// at the given sample rate; none when the noise is off. Checks what depends on
// the rate and throws UsageError for a value out of range.
std::unique_ptr<ZEBGenerator> makeNoiseGenerator(const NoiseOptions& options, double sampleRate);

}  // namespace tonvale::cli
