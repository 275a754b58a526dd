/*
 * Carries remote commands over to the periodic, noise and sweep generators of a running play.
 * settings_ holds the wanted values, starting from the command line; apply() replaces it and then
 * either switches a signal or pushes one setting, and both paths read their values back from
 * settings_. Whether a signal is on is asked of the generators, since they can change that
 * themselves. Some values are pushed only at switch-on, so the switching code has to configure a
 * signal before it sets it running.
 */
#include "cli/PlaySignalTarget.h"

#include <cstdint>

#include "base/SaturatingConversion.h"
#include "engine/noise/MLSTables.h"

namespace tonvale::cli {

using control::Change;
using control::NoiseKind;
using control::Setting;
using control::Signal;
using control::SignalSettings;

// A negative waveform marks a periodic signal as off. It still gets a real waveform, the sine, so
// that a later switch-on has something to play. Noise is treated alike: kind off becomes on =
// false with kind random.
SignalSettings signalSettingsOf(const SignalOptions& options) {
  SignalSettings settings;
  const auto periodic = [](const PeriodicSignalOptions& from, control::PeriodicSettings& to) {
    to.on = from.waveform >= 0;
    to.waveform = from.waveform >= 0 ? from.waveform : ZEBPeriodicSignal::kSine;
    to.frequency = from.frequency;
    to.level = from.level;
    to.pan = from.pan;
    to.dutyCycle = from.dutyCycle;
  };
  periodic(options.periodic.a, settings.a);
  periodic(options.periodic.b, settings.b);
  settings.relativePhaseCycles = options.periodic.relativePhaseCycles;
  const NoiseOptions& noise = options.noise;
  settings.noise = {noise.kind != NoiseKind::off,
                    noise.kind == NoiseKind::off ? NoiseKind::random : noise.kind,
                    noise.filterType,
                    noise.level,
                    noise.pan,
                    noise.mlsOrder,
                    noise.psRandLength};
  const SweepOptions& sweep = options.sweep;
  settings.sweep = {
      sweep.on,   sweep.bottomFrequency, sweep.topFrequency, sweep.seconds, sweep.samples,
      sweep.type, sweep.direction,       sweep.once,         sweep.level,   sweep.pan};
  return settings;
}

namespace {

// The three kinds of noise have separate running states, and noise counts as on when one of them
// is set.
bool noiseSwitchedOn(const ZEBNoiseSignal& noise) {
  return noise.runningState() != 0 || noise.runningStateMLS() != 0 ||
         noise.runningStatePsRand() != 0;
}

// Every signal but B gives 0, noise and sweep included, so the index means something only for A
// and B.
int32_t signalIndex(Signal signal) {
  return signal == Signal::b ? 1 : 0;
}

}  // namespace

// The rig's three pointers are dereferenced here, so each generator must exist already. Idle
// generators are given the command line's values now, because a later command pushes only the
// setting it changes.
PlaySignalTarget::PlaySignalTarget(SignalRig& rig, const SignalOptions& options, double sampleRate)
    : periodic_(*rig.periodicSignal()),
      noise_(*rig.noiseSignal()),
      sweep_(*rig.sweptSine()),
      sampleRate_(sampleRate),
      settings_(signalSettingsOf(options)) {
  // A generator made idle has none of the options yet; one that plays has
  // them all (its idle signals too) and is left exactly as it starts.
  if (!options.sweep.on) {
    const control::SweepSettings& s = settings_.sweep;
    sweep_.setBottomFrequency(s.bottomFrequency);
    sweep_.setTopFrequency(s.topFrequency);
    sweep_.setSweepType(s.type);
    sweep_.setSweepDirection(s.direction);
    sweep_.setSweepRepeat(s.once ? 0 : 1);
    sweep_.setSignalAmplitude(s.level);
    sweep_.setPanValue(s.pan);
    // Only a length in samples is set here. One in seconds is worked out from the rate when the
    // sweep is switched on.
    if (s.seconds < 0.0) applySweepLength();
  }
  // Both signals share one generator, so it counts as idle only when neither was asked for. If one
  // plays, neither is touched.
  if (options.periodic.a.waveform < 0 && options.periodic.b.waveform < 0) {
    for (const Signal signal : {Signal::a, Signal::b}) {
      const int32_t s = signalIndex(signal);
      const control::PeriodicSettings& p = s == 1 ? settings_.b : settings_.a;
      s == 1 ? periodic_.setSignalType2(p.waveform) : periodic_.setSignalType(p.waveform);
      periodic_.setFundamentalFrequency(p.frequency, s);
      s == 1 ? periodic_.setSignalAmplitude2(p.level) : periodic_.setSignalAmplitude(p.level);
      s == 1 ? periodic_.setPanValue2(p.pan) : periodic_.setPanValue(p.pan);
      s == 1 ? periodic_.setRectangularDutyCycle2(p.dutyCycle)
             : periodic_.setRectangularDutyCycle(p.dutyCycle);
    }
    periodic_.setInitialPhaseB(settings_.relativePhaseCycles);
  }
}

// The on flags in settings_ are those of the last change or the command line, so the copy has them
// overwritten before it is returned.
SignalSettings PlaySignalTarget::settings() const {
  SignalSettings settings = settings_;
  // The switches as the generators have them (a single sweep switches itself
  // off), not whether a signal still sounds while it fades out.
  settings.a.on = periodic_.runningState() != 0;
  settings.b.on = periodic_.runningState2();
  settings.noise.on = noiseSwitchedOn(noise_);
  settings.sweep.on = sweep_.runningState() != 0;
  return settings;
}

void PlaySignalTarget::apply(const Change& change) {
  // This comes before makeChange, since both callbacks take their values from settings_ and would
  // otherwise push the old ones.
  settings_ = change.next;
  control::makeChange(
      change, [this](Signal signal, bool on) { switchSignal(signal, on); },
      [this](const Change& made) { applySetting(made.setting); });
}

// As the screens' switches do, so that a signal starts as it would there.
void PlaySignalTarget::switchSignal(Signal signal, bool on) {
  switch (signal) {
    case Signal::a:
    case Signal::b: {
      const int32_t s = signalIndex(signal);
      const bool wasOn = s == 1 ? periodic_.runningState2() : periodic_.runningState() != 0;
      // Switching a tone to the state it is in does nothing, so a second "on" does not disturb a
      // sounding tone. Noise and sweep have no such check here and start again.
      if (wasOn == on) return;
      // Both off: the reset sets both increments exact, so the tone starts at
      // its frequency rather than gliding there.
      if (on && !periodic_.isOn()) periodic_.resetGenerator();
      periodic_.switchSignalOn(s, on);
      break;
    }
    case Signal::noise:
      if (on) {
        startNoise();
      } else {
        // All three are cleared because the kind in settings_ need not be relied on to tell which
        // one runs.
        noise_.setRunningState(0);
        noise_.setRunningStateMLS(0);
        noise_.setRunningStatePsRand(0);
      }
      break;
    case Signal::sweep:
      if (on) {
        // From its start, as --sweep starts it.
        applySweepLength();
        sweep_.resetSweepTime();
        sweep_.setRunningState(1);
      } else {
        sweep_.setRunningState(0);
      }
      break;
  }
}

// Stopping all three kinds first leaves at most one running, whichever played before. Filter,
// level and pan are set while the noise is stopped, and a sequence is chosen before its kind is
// set running.
void PlaySignalTarget::startNoise() {
  noise_.setRunningState(0);
  noise_.setRunningStateMLS(0);
  noise_.setRunningStatePsRand(0);
  configureNoiseKind();
  switch (settings_.noise.kind) {
    case NoiseKind::mls:
      noise_.setCurrentSequenceMLS();
      noise_.setRunningStateMLS(1);
      break;
    case NoiseKind::psRand:
      noise_.setCurrentSequencePsRand();
      noise_.setRunningStatePsRand(1);
      break;
    // Off is handled as random, so a switch-on has a noise to start whatever the kind says.
    case NoiseKind::random:
    case NoiseKind::off:
      noise_.setRunningState(1);
      break;
  }
}

// The settings hold one filter, level and pan for the noise, but the generator keeps a set for
// each kind. Only the current kind's set is written, so a change of kind has to come through here
// again, as startNoise() does.
void PlaySignalTarget::configureNoiseKind() {
  const control::NoiseSettings& n = settings_.noise;
  switch (n.kind) {
    case NoiseKind::mls:
      noise_.setFilterTypeMLS(n.filter);
      noise_.setSignalAmplitudeMLS(n.level);
      noise_.setPanValueMLS(n.pan);
      break;
    case NoiseKind::psRand:
      noise_.setFilterTypePsRand(n.filter);
      noise_.setSignalAmplitudePsRand(n.level);
      noise_.setPanValuePsRand(n.pan);
      break;
    case NoiseKind::random:
    case NoiseKind::off:
      noise_.setFilterType(n.filter);
      noise_.setSignalAmplitude(n.level);
      noise_.setPanValue(n.pan);
      break;
  }
}

void PlaySignalTarget::applySweepLength() {
  const control::SweepSettings& s = settings_.sweep;
  // Negative seconds mean that the length is given in samples. It is taken as it stands, with
  // duration type 1 instead of 0.
  if (s.seconds < 0.0) {
    sweep_.setSweepDuration(static_cast<int32_t>(s.samples));
    sweep_.setSweepDurationType(1);
    return;
  }
  // The product is cut to whole samples: 2.5 s at 48000 Hz gives 120000. At that rate 50000 s
  // would give 2400000000, more than an int32_t holds, so the generator keeps the length it had.
  const int64_t samples = truncToInt64(s.seconds * sampleRate_);
  // Out of range it waits for the switch-on, which refuses it.
  if (samples < 2 || samples > INT32_MAX) return;
  sweep_.setSweepDuration(static_cast<int32_t>(samples));
  sweep_.setSweepDurationType(0);
}

void PlaySignalTarget::applySetting(Setting setting) {
  const control::KeyInfo& info = control::keyInfo(setting);
  const int32_t s = signalIndex(info.signal);
  // For a noise or sweep setting this is simply A's settings, which those cases do not use.
  const control::PeriodicSettings& p = s == 1 ? settings_.b : settings_.a;
  const control::NoiseSettings& n = settings_.noise;
  const control::SweepSettings& w = settings_.sweep;
  switch (setting) {
    case Setting::aWave:
    case Setting::bWave:
      periodic_.switchWaveform(s, p.waveform);
      break;
    case Setting::aFreq:
    case Setting::bFreq:
      periodic_.setFundamentalFrequency(p.frequency, s);
      break;
    case Setting::aLevel:
    case Setting::bLevel:
      s == 1 ? periodic_.setSignalAmplitude2(p.level) : periodic_.setSignalAmplitude(p.level);
      break;
    case Setting::aPan:
    case Setting::bPan:
      s == 1 ? periodic_.setPanValue2(p.pan) : periodic_.setPanValue(p.pan);
      break;
    case Setting::aDuty:
    case Setting::bDuty:
      s == 1 ? periodic_.setRectangularDutyCycle2(p.dutyCycle)
             : periodic_.setRectangularDutyCycle(p.dutyCycle);
      break;
    case Setting::bPhase:
      // B is placed against A at once, as the phase field does.
      periodic_.setInitialPhaseB(settings_.relativePhaseCycles);
      // The argument is the signal's index, 1 for B. The new phase is set first so that the start
      // uses it.
      periodic_.startGeneratorForSignal(1);
      break;
    case Setting::noiseKind:
      // While the noise is off nothing is pushed: the next switch-on runs startNoise(), which
      // reads the kind from settings_. The same holds for filter, level and pan below.
      if (noiseSwitchedOn(noise_)) startNoise();
      break;
    case Setting::noiseFilter:
    case Setting::noiseLevel:
    case Setting::noisePan:
      if (noiseSwitchedOn(noise_)) configureNoiseKind();
      break;
    case Setting::mlsOrder: {
      // Off while the sequence is replaced, then on from its start, as the
      // picker does.
      const int8_t wasOn = noise_.runningStateMLS();
      noise_.setRunningStateMLS(0);
      // The setter counts from the lowest order, so kMLSMinimumOrder itself becomes 0. The length
      // is pushed even while the noise is off, because startNoise() does not set it.
      noise_.setSequenceLengthMLS(n.mlsOrder - kMLSMinimumOrder);
      if (wasOn != 0) noise_.setCurrentSequenceMLS();
      // Puts back the state found before, so a sequence that was off stays off.
      noise_.setRunningStateMLS(wasOn);
      break;
    }
    case Setting::psRandLength: {
      const int8_t wasOn = noise_.runningStatePsRand();
      noise_.setRunningStatePsRand(0);
      // Unlike the MLS order, this value is passed on without an offset.
      noise_.setSequenceLengthPsRand(n.psRandLength);
      if (wasOn != 0) noise_.setCurrentSequencePsRand();
      noise_.setRunningStatePsRand(wasOn);
      break;
    }
    case Setting::sweepFrom:
      sweep_.setBottomFrequency(w.bottomFrequency);
      break;
    case Setting::sweepTo:
      sweep_.setTopFrequency(w.topFrequency);
      break;
    case Setting::sweepSeconds:
    case Setting::sweepSamples:
      // Either key leads here, and the sign of the stored seconds decides which of the two lengths
      // counts.
      applySweepLength();
      break;
    case Setting::sweepType:
      sweep_.setSweepType(w.type);
      break;
    case Setting::sweepDirection:
      sweep_.setSweepDirection(w.direction);
      break;
    case Setting::sweepOnce:
      // The generator's switch is the reverse of the setting: once = true becomes repeat 0.
      sweep_.setSweepRepeat(w.once ? 0 : 1);
      break;
    case Setting::sweepLevel:
      sweep_.setSignalAmplitude(w.level);
      break;
    case Setting::sweepPan:
      sweep_.setPanValue(w.pan);
      break;
  }
}

}  // namespace tonvale::cli
