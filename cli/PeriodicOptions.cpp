#include "cli/PeriodicOptions.h"

namespace tonvale::cli {

void addPeriodicOptions(CLI::App& /*command*/, PeriodicOptions& /*options*/) {}

std::unique_ptr<ZEBGenerator> makePeriodicGenerator(const PeriodicOptions& /*options*/,
                                                    double /*sampleRate*/) {
  return nullptr;
}

}  // namespace tonvale::cli
