#pragma once

#include "cli/SignalRig.h"
#include "control/ControlTarget.h"

namespace tonvale::cli {

// The settings a command line gives, as the remote commands see them.
control::SignalSettings signalSettingsOf(const SignalOptions& options);

// The signals of a running play as the remote commands drive them: every
// change goes to the generators through the setters the options use, on the
// main thread, while the render thread plays on. The settings start as the
// command line gave them; a value a generator that is off cannot hold yet
// (a sweep's length in seconds out of range at the rate) is kept until the
// signal is switched on, when the rules check it. main thread
class PlaySignalTarget final : public control::ControlTarget {
 public:
  // `rig` holds every generator (made with everySignal) and outlives this.
  PlaySignalTarget(SignalRig& rig, const SignalOptions& options, double sampleRate);

  double sampleRate() const override { return sampleRate_; }
  control::SignalSettings settings() const override;
  void apply(const control::Change& change) override;

 private:
  void switchSignal(control::Signal signal, bool on);
  void applySetting(control::Setting setting);
  // The noise of the kind the settings name, alone, from its sequence's start.
  void startNoise();
  // Pushes the noise's filter, level and pan to the generator's signal of the
  // kind the settings name.
  void configureNoiseKind();
  void applySweepLength();

  ZEBPeriodicSignal& periodic_;
  ZEBNoiseSignal& noise_;
  ZEBSweptSine& sweep_;
  double sampleRate_;
  control::SignalSettings settings_;
};

}  // namespace tonvale::cli
