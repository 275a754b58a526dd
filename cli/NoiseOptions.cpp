#include "cli/NoiseOptions.h"

namespace tonvale::cli {

void addNoiseOptions(CLI::App& /*command*/, NoiseOptions& /*options*/) {}

std::unique_ptr<ZEBGenerator> makeNoiseGenerator(const NoiseOptions& /*options*/,
                                               double /*sampleRate*/) {
  return nullptr;
}

}  // namespace tonvale::cli
