#pragma once

#include <memory>

#include "base/RealtimeSafety.h"
#include "engine/sweep/ZEBSweptSine.h"
#include "engine/sweep/ZEKSweptSineDelegate.h"
#include "ui/ZEKchGenViewController.h"
#include "ui/controls/NoticeBar.h"

namespace tonvale {

// The Sweep tab: one swept sine with its bottom and top frequency, duration (in
// seconds or samples, segment 0 seconds), type (0 linear, 1 logarithmic),
// direction (0 up, 1 down, 2 up then down, 3 down then up), repeat, level and
// pan, all stored, and its on/off switch. As the sweep's delegate it turns the
// switch off when a single sweep has ended.
class ZEKchSweepGenViewController final : public ZEKchGenViewController,
                                          public ZEKSweptSineDelegate {
 public:
  struct Outlets : ZEKchGenViewController::Outlets {
    Label* signalSwitchLabel = nullptr;
    Switch* signalSwitch = nullptr;
    Label* repeatSwitchLabel = nullptr;
    Switch* repeatSwitch = nullptr;
    SegmentedControl* sweepDurationTypeSegControl = nullptr;
    SegmentedControl* sweepTypeSegControl = nullptr;
    SegmentedControl* sweepDirectionSegControl = nullptr;
    Label* durationLabel = nullptr;
    TextField* sweepDurationTextField = nullptr;
    Label* lowFreqLabel = nullptr;
    TextField* lowFreqTextField = nullptr;
    Label* highFreqLabel = nullptr;
    TextField* highFreqTextField = nullptr;
    // The shape of the sweep's ends: the taper in milliseconds, the silence
    // before and after in seconds, and whether a log sweep starts at phase 0.
    TextField* taperTextField = nullptr;
    TextField* gapTextField = nullptr;
    Switch* zeroPhaseSwitch = nullptr;
    // The window's bar for what the user should know about a setting.
    NoticeBar* noticeBar = nullptr;
  };

  // The tab's badge while the sweep is on.
  static constexpr const char* kTabBadge = "On";

  explicit ZEKchSweepGenViewController(SettingsStore& userDefaults);
  // The sweep, owned here, forgets its delegate first.
  ~ZEKchSweepGenViewController() override;

  void connectOutlets(const Outlets& outlets);
  void awakeFromNib() override;
  void setUserDefaults() override;
  void refreshUI() override;
  ZEBGenerator* generator() const noexcept TONVALE_NONBLOCKING override {
    return zebSweptSine_.get();
  }
  ZEBSweptSine& zebSweptSine() const { return *zebSweptSine_; }
  void setSampleRate(double hertz) override;

  void switchAction(Switch* sender) override;
  void segmentAction(SegmentedControl* sender) override;
  void textFieldAction(TextField* sender) override;
  void sliderAction(Slider* sender) override;
  // Switches the sweep off, as its switch does.
  void switchAllOff();

  // ZEKSweptSineDelegate; main thread, posted there by the sweep.
  void sweepDidEnd(ZEBSweptSine* sweep) override;

 private:
  void applyStoredSettings();
  // The taper and the gap, from the settings.
  void applyStoredEnds();
  // What the switch does.
  void setSweepOn(bool on);
  void showDuration();
  void showEnds();
  // Sets, stores and shows the bottom or the top frequency.
  void applyFrequency(bool top, double hertz);
  // Shows the notice of a logarithmic sweep from 0 Hz while that is the
  // setting, and takes it away once it is not.
  void tellOfLogarithmicSweepFromZero();

  const std::unique_ptr<ZEBSweptSine> zebSweptSine_;
  Label* signalSwitchLabel_ = nullptr;
  Switch* signalSwitch_ = nullptr;
  Label* repeatSwitchLabel_ = nullptr;
  Switch* repeatSwitch_ = nullptr;
  SegmentedControl* sweepDurationTypeSegControl_ = nullptr;
  SegmentedControl* sweepTypeSegControl_ = nullptr;
  SegmentedControl* sweepDirectionSegControl_ = nullptr;
  Label* durationLabel_ = nullptr;
  TextField* sweepDurationTextField_ = nullptr;
  Label* lowFreqLabel_ = nullptr;
  TextField* lowFreqTextField_ = nullptr;
  Label* highFreqLabel_ = nullptr;
  TextField* highFreqTextField_ = nullptr;
  TextField* taperTextField_ = nullptr;
  TextField* gapTextField_ = nullptr;
  Switch* zeroPhaseSwitch_ = nullptr;
  NoticeBar* noticeBar_ = nullptr;
  bool showingLogBottomNotice_ = false;
  // Whether the device's rate has been handed over yet, replacing the
  // placeholder the sweep was made with.
  bool rateKnown_ = false;
};

}  // namespace tonvale
