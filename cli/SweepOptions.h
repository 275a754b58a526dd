#pragma once

#include <CLI/App.hpp>
#include <cstdint>
#include <memory>

#include "engine/ZEBGenerator.h"

namespace tonvale::cli {

// The sweep options of render and play.
struct SweepOptions {
  bool on = false;
  double bottomFrequency = 0.0;   // Hz, at position 0
  double topFrequency = 10000.0;  // Hz, at the last position
  bool bottomGiven = false;       // false: the defaults, which a message must not blame
  bool topGiven = false;          // on the user
  double seconds = -1.0;          // one one-way sweep; -1: given in samples
  int64_t samples = 48000;        // one one-way sweep, when no seconds are given
  int type = 0;                   // 0 linear, 1 logarithmic
  int direction = 0;              // 0 up, 1 down, 2 up then down, 3 down then up
  bool once = false;              // stop after one sweep instead of repeating
  double level = 0.1;
  double pan = 0.0;
  double taperMilliseconds = 0.0;  // raised-cosine fade at the ends of each one-way sweep
  bool zeroPhase = false;          // the phase at the start point is 0
  double gapSeconds = 0.0;         // silence before and after each sweep
};

void addSweepOptions(CLI::App& command, SweepOptions& options);

// The sweep generator configured from the options, reset and then switched on,
// at the given sample rate; none when the sweep is off. Checks what depends on
// the rate and throws UsageError for a value out of range.
std::unique_ptr<ZEBGenerator> makeSweepGenerator(const SweepOptions& options, double sampleRate);

}  // namespace tonvale::cli
