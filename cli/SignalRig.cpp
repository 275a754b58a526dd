#include "cli/SignalRig.h"

#include "engine/OutputMix.h"

namespace tonvale::cli {

void addAllSignalOptions(CLI::App& command, SignalOptions& options) {
  addPeriodicOptions(command, options.periodic);
  addNoiseOptions(command, options.noise);
  addSweepOptions(command, options.sweep);
}

SignalRig::SignalRig(const SignalOptions& options, double sampleRate)
    : periodic_(makePeriodicGenerator(options.periodic, sampleRate)),
      noise_(makeNoiseGenerator(options.noise, sampleRate)),
      sweep_(makeSweepGenerator(options.sweep, sampleRate)),
      master_(makeGenerator<ZEBMasterOutput>()) {}

void SignalRig::render(int32_t* channel1, int32_t* channel2, int32_t frames,
                       uint32_t stride) noexcept {
  mixOutput({noise_.get(), sweep_.get(), periodic_.get(), master_.get()}, channel1, channel2,
            frames, stride);
}

}  // namespace tonvale::cli
