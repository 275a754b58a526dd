#pragma once

#include <CLI/App.hpp>
#include <memory>

#include "engine/ZEBGenerator.h"

namespace tonvale::cli {

// The sweep options of render and play.
struct SweepOptions {
  bool on = false;
};

void addSweepOptions(CLI::App& command, SweepOptions& options);

// The sweep generator configured from the options, reset and then switched on,
// at the given sample rate; none when the sweep is off. Checks what depends on
// the rate and throws UsageError for a value out of range.
std::unique_ptr<ZEBGenerator> makeSweepGenerator(const SweepOptions& options, double sampleRate);

}  // namespace tonvale::cli
