#pragma once

#include <cstdint>

#include "control/SignalValues.h"

namespace tonvale::control {

// Every value the remote commands read and set, as a running generator holds
// it: levels and pans as fractions, the duty cycle as a fraction, B's phase in
// cycles, frequencies in Hz. Whether a signal plays is its own flag, apart
// from its waveform or kind, which it keeps while off.

struct PeriodicSettings {
  bool on = false;
  int32_t waveform = 0;  // the periodic waveform code, sine first
  double frequency = 1000.0;
  double level = 0.1;
  double pan = 0.0;
  double dutyCycle = 0.5;

  friend bool operator==(const PeriodicSettings&, const PeriodicSettings&) = default;
};

struct NoiseSettings {
  bool on = false;
  NoiseKind kind = NoiseKind::random;  // never off: the flag above says that
  int32_t filter = 0;                  // 0 white, 1 pink
  double level = 0.1;
  double pan = 0.0;
  int32_t mlsOrder = 16;
  int32_t psRandLength = 8000;

  friend bool operator==(const NoiseSettings&, const NoiseSettings&) = default;
};

struct SweepSettings {
  bool on = false;
  double bottomFrequency = 0.0;
  double topFrequency = 10000.0;
  double seconds = -1.0;    // one one-way sweep; -1: given in samples
  int64_t samples = 48000;  // one one-way sweep, when no seconds are given
  int32_t type = 0;         // 0 linear, 1 logarithmic
  int32_t direction = 0;    // 0 up, 1 down, 2 up then down, 3 down then up
  bool once = false;
  double level = 0.1;
  double pan = 0.0;

  friend bool operator==(const SweepSettings&, const SweepSettings&) = default;
};

struct SignalSettings {
  PeriodicSettings a;
  PeriodicSettings b;
  double relativePhaseCycles = 0.0;  // B against A
  NoiseSettings noise;
  SweepSettings sweep;

  friend bool operator==(const SignalSettings&, const SignalSettings&) = default;
};

}  // namespace tonvale::control
