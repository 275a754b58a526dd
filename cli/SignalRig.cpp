/*
 * Turns signal options into generators and mixes their output. After the parser has filled the
 * options, signalWarnings finds those that have no effect, and SignalRig's constructor makes the
 * generators and gives them their fades. render then runs on the render thread over what the
 * constructor and fadeOutAtEnd prepared, so both must be done before it starts. A null generator
 * stands for signals that are off, and the code here passes it on or skips it.
 */
#include "cli/SignalRig.h"

#include <cmath>

#include "base/SaturatingConversion.h"
#include "cli/FadeOption.h"
#include "engine/OutputMix.h"
#include "engine/noise/MLSTables.h"

namespace tonvale::cli {
namespace {

bool startsWith(const std::string& text, const std::string& start) {
  return text.starts_with(start);
}

// A signal, the options that belong to it alone, and how to switch it on.
struct SignalGroup {
  const char* name;
  bool on;
  bool (*belongs)(const std::string& option);
  const char* switchOn;
};

}  // namespace

void addAllSignalOptions(CLI::App& command, SignalOptions& options) {
  addFadeOption(command, options.fadeMilliseconds);
  addPeriodicOptions(command, options.periodic);
  addNoiseOptions(command, options.noise);
  addSweepOptions(command, options.sweep);
}

// Must be called after the parse, since it asks `command` which options were given. An option
// given with its default value counts as well.
std::vector<std::string> signalWarnings(const CLI::App& command, const SignalOptions& options) {
  using Kind = NoiseOptions::Kind;
  const Kind noise = options.noise.kind;
  // The groups overlap on purpose: the noise as a whole can be on while one kind is off. With
  // --noise mls --seed 1, only the random noise's group complains, and it names --noise random as
  // the switch.
  const SignalGroup groups[] = {
      {"signal A", options.periodic.a.waveform >= 0,
       [](const std::string& o) { return startsWith(o, "--a-"); }, "--a WAVE"},
      {"signal B", options.periodic.b.waveform >= 0,
       [](const std::string& o) { return startsWith(o, "--b-"); }, "--b WAVE"},
      {"the noise", noise != Kind::off,
       [](const std::string& o) { return startsWith(o, "--noise-"); }, "--noise KIND"},
      {"the MLS noise", noise == Kind::mls, [](const std::string& o) { return o == "--mls-order"; },
       "--noise mls"},
      {"the pseudo-random noise", noise == Kind::psRand,
       [](const std::string& o) { return o == "--psrand-length"; }, "--noise psrand"},
      {"the random noise", noise == Kind::random,
       [](const std::string& o) { return o == "--seed"; }, "--noise random"},
      {"the sweep", options.sweep.on,
       [](const std::string& o) { return startsWith(o, "--sweep-"); }, "--sweep"},
  };
  std::vector<std::string> warnings;
  for (const SignalGroup& group : groups) {
    if (group.on) continue;
    std::string given;
    size_t count = 0;
    for (const CLI::Option* option : command.get_options()) {
      const std::string name = option->get_name();
      // Names are collected per group, so several useless options of one signal share a single
      // warning.
      if (option->count() == 0 || !group.belongs(name)) continue;
      given += (given.empty() ? "" : ", ") + name;
      ++count;
    }
    if (count == 0) continue;
    warnings.push_back(given + ": " + group.name + " is off, so " +
                       (count == 1 ? "this option changes" : "these options change") +
                       " nothing; " + group.switchOn + " switches it on");
  }
  // Judged apart from the groups, so options for a signal that is off can earn their own warning
  // and this one too.
  const bool anyOn = options.periodic.a.waveform >= 0 || options.periodic.b.waveform >= 0 ||
                     noise != Kind::off || options.sweep.on;
  if (!anyOn) {
    warnings.emplace_back(
        "no signal is on, so the output is silence; switch one on with --a WAVE, --b WAVE, "
        "--noise KIND or --sweep");
  }
  return warnings;
}

// The fade is turned into whole frames once, here: 10 ms at 48000 Hz is 480 frames. Without
// `everySignal`, a generator whose signals are off stays null.
SignalRig::SignalRig(const SignalOptions& options, double sampleRate, bool everySignal)
    : periodic_(makePeriodicGenerator(options.periodic, sampleRate)),
      noise_(makeNoiseGenerator(options.noise, sampleRate)),
      sweep_(makeSweepGenerator(options.sweep, sampleRate)),
      master_(makeGenerator<ZEBMasterOutput>()),
      fadeFrames_(truncToInt32(std::round(options.fadeMilliseconds * 0.001 * sampleRate))) {
  if (everySignal) {
    // Idle as the screens make theirs; whoever switches one on sets it up
    // first.
    if (!periodic_) {
      // Held by its own type until it is set up, because the member is a pointer to the base
      // class.
      auto periodic = makeGenerator<ZEBPeriodicSignal>();
      periodic->setSamplePeriod(1.0 / sampleRate);
      periodic_ = std::move(periodic);
    }
    if (!noise_) {
      auto noise = makeGenerator<ZEBNoiseSignal>();
      noise->setSamplePeriod(1.0 / sampleRate);
      // The sequences are built at the lengths asked for, as for a noise
      // that is on: the pseudo-random one draws its phases anew at every
      // build.
      noise->setSequenceLengthMLS(options.noise.mlsOrder - kMLSMinimumOrder);
      noise->setSequenceLengthPsRand(options.noise.psRandLength);
      noise->resetGenerator();
      noise_ = std::move(noise);
    }
    if (!sweep_) {
      auto sweep = makeGenerator<ZEBSweptSine>();
      sweep->setSampleRate(sampleRate);
      sweep_ = std::move(sweep);
    }
  }
  // Each signal was switched on for frame 0; with fades it rises from silence,
  // and so does one switched on later.
  const double fadeSeconds = options.fadeMilliseconds * 0.001;
  // Runs after the idle generators are made, so those get the fade as well; the ones not made are
  // skipped.
  for (ZEBGenerator* generator : {periodic_.get(), noise_.get(), sweep_.get()}) {
    if (generator != nullptr) generator->setFadeSeconds(fadeSeconds);
  }
}

void SignalRig::fadeOutAtEnd(int64_t totalFrames) noexcept {
  // With no fade nothing is scheduled, and render then leaves the end alone. With a 480-frame
  // fade, a render of 48000 frames begins to fade at frame 47520.
  if (fadeFrames_ > 0) endFade_.schedule(totalFrames, fadeFrames_);
}

void SignalRig::render(int32_t* channel1, int32_t* channel2, int32_t frames,
                       uint32_t stride) noexcept {
  // The first three pointers share one type, so the compiler would not notice a swap; their order
  // here differs from that of the members. Nothing is allocated, as this runs on the render
  // thread.
  mixOutput({noise_.get(), sweep_.get(), periodic_.get(), master_.get(),
             endFade_.isScheduled() ? &endFade_ : nullptr},
            channel1, channel2, frames, stride);
}

}  // namespace tonvale::cli
