#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/RealtimeSafety.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "ui/ZEKchGenViewController.h"

namespace tonvale {

// The Periodic tab: signals A and B of one periodic generator, one of them
// shown at a time (segment 0 A, 1 B), with switch, waveform, duty cycle (the
// rectangle's), frequency as text and on a log10 slider, level and pan, and
// B's phase against A. Level, pan and duty cycle are shown in percent, the
// phase in degrees; every setting but on/off is stored as the generator holds
// it (fractions and cycles). The tab's badge says which signals are on.
class ZEKchPerSigGenViewController final : public ZEKchGenViewController {
 public:
  struct Outlets : ZEKchGenViewController::Outlets {
    Label* signalSwitchLabel = nullptr;
    Switch* signalSwitch = nullptr;
    SegmentedControl* signalABSegControl = nullptr;
    SegmentedControl* waveformTypeSegControl = nullptr;  // index = waveform code
    Label* dutyCycleLabel = nullptr;
    TextField* dutyCycleTextField = nullptr;
    Label* relativePhaseLabel = nullptr;
    TextField* relativePhaseTextField = nullptr;
    Label* frequencyLabel = nullptr;
    TextField* frequencyTextField = nullptr;
    Slider* frequencySlider = nullptr;  // log10 of the frequency in Hz
  };

  // The frequency slider's top, or half the rate where that is lower, so that
  // no position plays an alias.
  static constexpr double kSliderFrequencyLimit = 24000.0;
  // The tab's badges: A on, B on, both on.
  static constexpr std::array<const char*, 3> kTabBadges{"On (A)", "On (B)", "On (AB)"};

  explicit ZEKchPerSigGenViewController(SettingsStore& userDefaults);

  void connectOutlets(const Outlets& outlets);
  void awakeFromNib() override;
  void setUserDefaults() override;
  void refreshUI() override;
  void refreshTabItemBadge();
  ZEBGenerator* generator() const noexcept TONVALE_NONBLOCKING override {
    return zebPeriodicSignal_.get();
  }
  ZEBPeriodicSignal& zebPeriodicSignal() const { return *zebPeriodicSignal_; }
  void setSampleRate(double hertz) override;

  void switchAction(Switch* sender) override;
  void segmentAction(SegmentedControl* sender) override;
  void textFieldAction(TextField* sender) override;
  void sliderAction(Slider* sender) override;
  // Switches A and B off, each as its switch does.
  void switchAllOff();

 private:
  // The signal the actions change: B for any segment but 0.
  int32_t actionSignal() const;
  // The signal refreshUI shows: B for segment 1 only.
  int32_t shownSignal() const;
  void applyStoredSettings();
  void showDutyCycle(bool shown);
  // What the switch does for signal `s`.
  void setSignalOn(int32_t s, bool on);
  // Sets and stores the level (a fraction of full scale).
  void applyLevel(int32_t signal, double amplitude);
  void applyPan(int32_t signal, double percent);
  // Sets and stores the frequency; the controls are the caller's.
  void applyFrequency(int32_t signal, double hertz);
  double sliderFrequencyLimit() const;

  const std::unique_ptr<ZEBPeriodicSignal> zebPeriodicSignal_;
  Label* signalSwitchLabel_ = nullptr;
  Switch* signalSwitch_ = nullptr;
  SegmentedControl* signalABSegControl_ = nullptr;
  SegmentedControl* waveformTypeSegControl_ = nullptr;
  Label* dutyCycleLabel_ = nullptr;
  TextField* dutyCycleTextField_ = nullptr;
  Label* relativePhaseLabel_ = nullptr;
  TextField* relativePhaseTextField_ = nullptr;
  Label* frequencyLabel_ = nullptr;
  TextField* frequencyTextField_ = nullptr;
  Slider* frequencySlider_ = nullptr;
};

}  // namespace tonvale
