#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/ZEBGenerator.h"
#include "soak/SoakCheck.h"

namespace tonvale::soak {

// The sample rate of every soak run, an integer so that the sine's exact phase
// is a ratio of integers.
inline constexpr int32_t kSoakRate = 48000;

// One signal of the soak: its generator, set up and at frame 0, the slot of the
// output mix it renders through, and what must hold for the whole run.
struct SoakSignal {
  std::string name;
  std::unique_ptr<ZEBGenerator> generator;
  MixSources sources;
  std::vector<std::unique_ptr<SoakCheck>> checks;
};

// Every generator of the engine, each signal on its own so its bound is its
// own: the four periodic waveforms, the three noises white and pink, and a
// linear and a logarithmic sweep from 0 Hz, repeating.
std::vector<SoakSignal> makeSoakSignals();

// The peak output of the pink filter for an input of peak 1: the sum of the
// magnitudes of its impulse response. A pink peak can exceed the white one by
// this factor (times the signal's fixed pink gain), never more.
double pinkFilterGainBound();

}  // namespace tonvale::soak
