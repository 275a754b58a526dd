#include "cli/NoiseOptions.h"

#include <string>

#include "cli/ValueParsing.h"
#include "control/SignalValues.h"
#include "engine/noise/MLSTables.h"
#include "engine/noise/PsRandLengths.h"
#include "engine/noise/ZEBNoiseSignal.h"

namespace tonvale::cli {

void addNoiseOptions(CLI::App& command, NoiseOptions& options) {
  addParsedOption(command, "--noise", options.kind, control::readNoiseKind, "KIND",
                  "Switch the noise on: random, mls or psrand");
  addParsedOption(command, "--noise-filter", options.filterType, control::readNoiseFilter, "FILTER",
                  "Noise filter: white or pink (default white)");
  addParsedOption(command, "--noise-level", options.level, parseLevel, "LEVEL",
                  "Noise level: percent of full scale (50, 50%) or dBFS (-20dB, -20dBFS), up to "
                  "1000 or +20dB (default 10)");
  addParsedOption(command, "--noise-pan", options.pan, parsePan, "PAN",
                  "Noise pan from -100 (channel 1 only) to 100 (channel 2 only) (default 0)");
  addParsedOption(command, "--mls-order", options.mlsOrder, control::readMLSOrder, "ORDER",
                  "MLS order from 5 to 20: a period of 2^N - 1 samples (default 16)");
  std::string lengths;
  for (const int32_t length : kPsRandLengths) {
    lengths += (lengths.empty() ? "" : ", ") + std::to_string(length);
  }
  addParsedOption(
      command, "--psrand-length", options.psRandLength, control::readPsRandLength, "SAMPLES",
      "Pseudo-random sequence length in samples, one of " + lengths + " (default 8000)");
  addParsedOption(
      command, "--seed", options.seed,
      [](const std::string& name, const std::string& text) {
        return parseInteger(name, text, 0, 4294967295);
      },
      "N",
      "Seed of the random noise, 0 to 4294967295, as srand48(N) seeds drand48; another seed "
      "gives another noise, each the same on every run (default: unseeded, as --seed "
      "305441741)");
}

std::unique_ptr<ZEBGenerator> makeNoiseGenerator(const NoiseOptions& options, double sampleRate) {
  if (options.kind == NoiseOptions::Kind::off) return nullptr;
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->setSamplePeriod(1.0 / sampleRate);
  switch (options.kind) {
    case NoiseOptions::Kind::random:
      noise->setFilterType(options.filterType);
      noise->setSignalAmplitude(options.level);
      noise->setPanValue(options.pan);
      break;
    case NoiseOptions::Kind::mls:
      noise->setFilterTypeMLS(options.filterType);
      noise->setSignalAmplitudeMLS(options.level);
      noise->setPanValueMLS(options.pan);
      break;
    case NoiseOptions::Kind::psRand:
      noise->setFilterTypePsRand(options.filterType);
      noise->setSignalAmplitudePsRand(options.level);
      noise->setPanValuePsRand(options.pan);
      break;
    case NoiseOptions::Kind::off:
      break;
  }
  noise->setSequenceLengthMLS(options.mlsOrder - kMLSMinimumOrder);  // counted from the lowest
  noise->setSequenceLengthPsRand(options.psRandLength);
  // Reset before switching on, so the file starts at the sequence's first value.
  noise->resetGenerator();
  if (options.seed >= 0) noise->seedRandomNoise(static_cast<uint32_t>(options.seed));
  switch (options.kind) {
    case NoiseOptions::Kind::random:
      noise->setRunningState(1);
      break;
    case NoiseOptions::Kind::mls:
      noise->setRunningStateMLS(1);
      break;
    case NoiseOptions::Kind::psRand:
      noise->setRunningStatePsRand(1);
      break;
    case NoiseOptions::Kind::off:
      break;
  }
  return noise;
}

}  // namespace tonvale::cli
