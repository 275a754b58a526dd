#pragma once

#include "app/MainInterface.h"
#include "control/ControlTarget.h"

namespace tonvale {

// The desktop app's screens as the remote commands drive them: every change
// is what a person does in the window, the control set as a click or a typed
// value leaves it and the screen's own action sent with it, so the generator,
// the window, the tab's badge and the settings file follow as they would. A
// value the window cannot hold (a level above 100 %, a frequency above half
// the rate, even for a signal that is off) is refused in the command line's
// words. main thread
class ScreenControlTarget final : public control::ControlTarget {
 public:
  // `interface` outlives this.
  explicit ScreenControlTarget(MainInterface& interface);

  double sampleRate() const override;
  control::SignalSettings settings() const override;
  void apply(const control::Change& change) override;

 private:
  void checkWindowLimits(const control::Change& change) const;
  void switchSignal(control::Signal signal, bool on);
  void applySetting(const control::Change& change);
  void applyPeriodic(control::Setting setting, const control::SignalSettings& next);
  void applyNoise(control::Setting setting, const control::SignalSettings& next);
  void applySweep(control::Setting setting, const control::SignalSettings& next);
  // The noise the window shows as its kind: the one that plays, or else the
  // one whose segment is selected.
  control::NoiseKind noiseKind() const;
  // Shows the periodic signal (0 A, 1 B) or the noise, as a click on its
  // segment does.
  void showPeriodic(int32_t signal);
  void showNoise(control::NoiseKind kind);

  MainInterface& interface_;
};

}  // namespace tonvale
