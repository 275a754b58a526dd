#pragma once

#include <CLI/App.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioDataSource.h"
#include "base/RealtimeSafety.h"
#include "cli/NoiseOptions.h"
#include "cli/PeriodicOptions.h"
#include "cli/SweepOptions.h"
#include "engine/EndFade.h"
#include "engine/ZEBGenerator.h"
#include "engine/ZEBMasterOutput.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale::cli {

// Every signal option of render and play.
struct SignalOptions {
  PeriodicOptions periodic;
  NoiseOptions noise;
  SweepOptions sweep;
  double fadeMilliseconds = 0.0;  // 0: every change at once
};

void addAllSignalOptions(CLI::App& command, SignalOptions& options);

// The warnings a parsed command earns, one line each: options given for a
// signal that is off (they change nothing), and no signal on at all (the
// output is silence).
std::vector<std::string> signalWarnings(const CLI::App& command, const SignalOptions& options);

// The generators a command line asked for, ready at frame 0, and the output mix
// over them: the same mix the desktop app plays. It is the data source of the
// device that render and play run.
class SignalRig : public AudioDataSource {
 public:
  // Throws UsageError for a value that the sample rate puts out of range.
  // With `everySignal`, a generator whose signals are all off is made too,
  // idle at the rate, so that a remote command can switch it on later.
  SignalRig(const SignalOptions& options, double sampleRate, bool everySignal = false);

  // main thread, before the render starts. With --fade, the output fades out
  // to silence over the last frames of `totalFrames`; without, nothing.
  void fadeOutAtEnd(int64_t totalFrames) noexcept;

  // render thread; adds the next frames of every signal that is on into the
  // two (cleared) buffers.
  void render(int32_t* channel1, int32_t* channel2, int32_t frames,
              uint32_t stride) noexcept TONVALE_NONBLOCKING;
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override {
    render(channel1, channel2, numberOfFrames, bufferIndexOffset);
  }

  // main thread; the generators, null for one that was not made.
  ZEBPeriodicSignal* periodicSignal() const {
    return static_cast<ZEBPeriodicSignal*>(periodic_.get());
  }
  ZEBNoiseSignal* noiseSignal() const { return static_cast<ZEBNoiseSignal*>(noise_.get()); }
  ZEBSweptSine* sweptSine() const { return static_cast<ZEBSweptSine*>(sweep_.get()); }

 private:
  std::unique_ptr<ZEBGenerator> periodic_;
  std::unique_ptr<ZEBGenerator> noise_;
  std::unique_ptr<ZEBGenerator> sweep_;
  std::unique_ptr<ZEBMasterOutput> master_;
  int32_t fadeFrames_;
  EndFade endFade_;
};

}  // namespace tonvale::cli
