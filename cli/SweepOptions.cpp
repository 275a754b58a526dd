#include "cli/SweepOptions.h"

namespace tonvale::cli {

void addSweepOptions(CLI::App& /*command*/, SweepOptions& /*options*/) {}

std::unique_ptr<ZEBGenerator> makeSweepGenerator(const SweepOptions& /*options*/,
                                               double /*sampleRate*/) {
  return nullptr;
}

}  // namespace tonvale::cli
