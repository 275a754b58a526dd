#include "ui/ZEKchSweepGenViewController.h"

#include <limits>
#include <string>

#include "base/SaturatingConversion.h"
#include "ui/TextFormats.h"
#include "ui/ValueClamps.h"

namespace tonvale {
namespace {

constexpr const char* kRepeatKey = "SweepRepeatKey";
constexpr const char* kLowerFrequencyKey = "SweepLowerFrequencyKey";
constexpr const char* kUpperFrequencyKey = "SweepUpperFrequencyKey";
constexpr const char* kDurationKey = "SweepDurationKey";
constexpr const char* kDurationTypeKey = "SweepDurationTypeKey";
constexpr const char* kTypeKey = "SweepTypeKey";
constexpr const char* kDirectionKey = "SweepDirectionKey";
constexpr const char* kAmplitudeKey = "SweepAmplitudeKey";
constexpr const char* kPanKey = "SweepPanKey";

constexpr int32_t kDurationInSeconds = 0;  // any other type counts samples

}  // namespace

ZEKchSweepGenViewController::ZEKchSweepGenViewController(SettingsStore& userDefaults)
    : ZEKchGenViewController(userDefaults), zebSweptSine_(makeGenerator<ZEBSweptSine>()) {
  // Final class: this reaches our own registration, before any setting is read.
  setUserDefaults();
  setTitle("Sweep");
  zebSweptSine_->setDelegate(this);
  zebSweptSine_->setSamplePeriod(1.0 / 48000.0);
}

ZEKchSweepGenViewController::~ZEKchSweepGenViewController() {
  zebSweptSine_->setDelegate(nullptr);
}

void ZEKchSweepGenViewController::setUserDefaults() {
  userDefaults().registerDefaults({
      {kRepeatKey, 1},
      {kLowerFrequencyKey, 0.0},
      {kUpperFrequencyKey, 10000.0},
      {kDurationKey, 48000},
      {kDurationTypeKey, 0},
      {kTypeKey, 0},
      {kDirectionKey, 0},
      {kAmplitudeKey, 0.1},
      {kPanKey, 0.0},
  });
}

void ZEKchSweepGenViewController::connectOutlets(const Outlets& outlets) {
  ZEKchGenViewController::connectOutlets(outlets);
  signalSwitchLabel_ = outlets.signalSwitchLabel;
  signalSwitch_ = outlets.signalSwitch;
  repeatSwitchLabel_ = outlets.repeatSwitchLabel;
  repeatSwitch_ = outlets.repeatSwitch;
  sweepDurationTypeSegControl_ = outlets.sweepDurationTypeSegControl;
  sweepTypeSegControl_ = outlets.sweepTypeSegControl;
  sweepDirectionSegControl_ = outlets.sweepDirectionSegControl;
  durationLabel_ = outlets.durationLabel;
  sweepDurationTextField_ = outlets.sweepDurationTextField;
  lowFreqLabel_ = outlets.lowFreqLabel;
  lowFreqTextField_ = outlets.lowFreqTextField;
  highFreqLabel_ = outlets.highFreqLabel;
  highFreqTextField_ = outlets.highFreqTextField;
  connectAction(signalSwitch_);
  connectAction(repeatSwitch_);
  connectAction(sweepDurationTypeSegControl_);
  connectAction(sweepTypeSegControl_);
  connectAction(sweepDirectionSegControl_);
  connectAction(sweepDurationTextField_);
  connectAction(lowFreqTextField_);
  connectAction(highFreqTextField_);
}

void ZEKchSweepGenViewController::awakeFromNib() {
  ZEKchGenViewController::awakeFromNib();
  zebSweptSine_->setDelegate(this);
  adoptTextField(sweepDurationTextField_);
  adoptTextField(lowFreqTextField_);
  adoptTextField(highFreqTextField_);
  applyStoredSettings();
  refreshUI();
}

// In the order the sweep has always been given them, each brought into the
// range its control allows, so a damaged or hand-edited settings file sets
// neither a level beyond full scale nor a frequency above half the rate.
void ZEKchSweepGenViewController::applyStoredSettings() {
  ZEBSweptSine& g = *zebSweptSine_;
  const SettingsStore& store = userDefaults();
  const double halfRate = g.sampleRate() * 0.5;
  g.setSweepRepeat(store.integerForKey(kRepeatKey));
  g.setBottomFrequency(clampToRange(store.floatForKey(kLowerFrequencyKey), 0.0, halfRate));
  g.setTopFrequency(clampToRange(store.floatForKey(kUpperFrequencyKey), 0.0, halfRate));
  const int32_t samples = store.integerForKey(kDurationKey);
  g.setSweepDuration(samples < 0 ? 0 : samples);
  g.setSweepDurationType(store.integerForKey(kDurationTypeKey));
  g.setSweepType(store.integerForKey(kTypeKey));
  g.setSweepDirection(store.integerForKey(kDirectionKey));
  g.setSignalAmplitude(clampToRange(store.floatForKey(kAmplitudeKey), 0.0, 1.0));
  g.setPanValue(clampToRange(store.floatForKey(kPanKey), -1.0, 1.0));
}

void ZEKchSweepGenViewController::showDuration() {
  if (sweepDurationTextField_ == nullptr) return;
  const ZEBSweptSine& g = *zebSweptSine_;
  if (g.sweepDurationType() == kDurationInSeconds) {
    sweepDurationTextField_->setText(fixedText(g.sweepDuration() * g.samplePeriod(), 3));
  } else {
    sweepDurationTextField_->setText(std::to_string(g.sweepDuration()));
  }
}

void ZEKchSweepGenViewController::refreshUI() {
  const ZEBSweptSine& g = *zebSweptSine_;
  // Only the low byte has ever counted as the repeat flag.
  if (repeatSwitch_ != nullptr) repeatSwitch_->setOn((g.sweepRepeat() & 0xFF) != 0);
  if (lowFreqTextField_ != nullptr) lowFreqTextField_->setText(frequencyText(g.bottomFrequency()));
  if (highFreqTextField_ != nullptr) highFreqTextField_->setText(frequencyText(g.topFrequency()));
  showDuration();
  if (sweepTypeSegControl_ != nullptr) sweepTypeSegControl_->setSelectedSegmentIndex(g.sweepType());
  if (sweepDurationTypeSegControl_ != nullptr) {
    sweepDurationTypeSegControl_->setSelectedSegmentIndex(g.sweepDurationType());
  }
  if (sweepDirectionSegControl_ != nullptr) {
    sweepDirectionSegControl_->setSelectedSegmentIndex(g.sweepDirection());
  }
  const double levelPercent = g.signalAmplitude() * 100.0;
  const double panPercent = g.panValue() * 100.0;
  if (levelTextField_ != nullptr) levelTextField_->setText(percentText(levelPercent));
  if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(levelPercent));
  if (panTextField_ != nullptr) panTextField_->setText(percentText(panPercent));
  if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(panPercent));
}

// Both frequencies are clamped to the new half rate, and a duration shown in
// seconds keeps its seconds while one shown in samples keeps its count.
void ZEKchSweepGenViewController::setSampleRate(double hertz) {
  zebSweptSine_->setSampleRate(hertz);
  textFieldAction(lowFreqTextField_);
  textFieldAction(highFreqTextField_);
  textFieldAction(sweepDurationTextField_);
  refreshUI();
}

void ZEKchSweepGenViewController::switchAction(Switch* sender) {
  if (sender == nullptr) return;
  ZEBSweptSine& g = *zebSweptSine_;
  if (sender == signalSwitch_) {
    if (sender->isOn()) {
      g.resetGenerator();  // the sweep's does nothing: a stopped sweep resumes where it stood
      g.setRunningState(1);
      setTabBadge("On");
    } else {
      g.setRunningState(0);
      setTabBadge(std::nullopt);
    }
  } else if (sender == repeatSwitch_) {
    g.setSweepRepeat(sender->isOn() ? 1 : 0);
    userDefaults().setInteger(g.sweepRepeat(), kRepeatKey);
  }
}

void ZEKchSweepGenViewController::segmentAction(SegmentedControl* sender) {
  if (sender == nullptr) return;
  ZEBSweptSine& g = *zebSweptSine_;
  const int32_t index = sender->selectedSegmentIndex();
  if (sender == sweepDurationTypeSegControl_) {
    g.setSweepDurationType(index);
    userDefaults().setInteger(g.sweepDurationType(), kDurationTypeKey);
    showDuration();  // the same count in the new unit
  } else if (sender == sweepTypeSegControl_) {
    g.setSweepType(index);
    userDefaults().setInteger(g.sweepType(), kTypeKey);
  } else if (sender == sweepDirectionSegControl_) {
    g.setSweepDirection(index);
    userDefaults().setInteger(g.sweepDirection(), kDirectionKey);
  }
}

void ZEKchSweepGenViewController::applyFrequency(TextField* field, bool top) {
  ZEBSweptSine& g = *zebSweptSine_;
  // The two are not compared: a bottom above the top sweeps downward.
  const double hertz = clampToRange(field->doubleValue(), 0.0, g.sampleRate() * 0.5);
  if (top) {
    g.setTopFrequency(hertz);
    userDefaults().setFloat(static_cast<float>(g.topFrequency()), kUpperFrequencyKey);
  } else {
    g.setBottomFrequency(hertz);
    userDefaults().setFloat(static_cast<float>(g.bottomFrequency()), kLowerFrequencyKey);
  }
  field->setText(frequencyText(hertz));
}

void ZEKchSweepGenViewController::textFieldAction(TextField* sender) {
  if (sender == nullptr) return;
  ZEBSweptSine& g = *zebSweptSine_;
  if (sender == levelTextField_) {
    const double percent = clampToRange(sender->doubleValue(), 0.0, 100.0);
    g.setSignalAmplitude(percent / 100.0);
    userDefaults().setFloat(static_cast<float>(g.signalAmplitude()), kAmplitudeKey);
    if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(percent));
    sender->setText(percentText(percent));
  } else if (sender == panTextField_) {
    const double percent = clampToRange(sender->doubleValue(), -100.0, 100.0);
    g.setPanValue(percent / 100.0);
    userDefaults().setFloat(static_cast<float>(g.panValue()), kPanKey);
    if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(percent));
    sender->setText(percentText(percent));
  } else if (sender == sweepDurationTextField_) {
    const int32_t samples = g.sweepDurationType() == kDurationInSeconds
                                ? truncToInt32(sender->doubleValue() * g.sampleRate())
                                : sender->intValue();
    g.setSweepDuration(samples < 0 ? 0 : samples);
    userDefaults().setInteger(g.sweepDuration(), kDurationKey);
    showDuration();
  } else if (sender == lowFreqTextField_) {
    applyFrequency(sender, false);
  } else if (sender == highFreqTextField_) {
    applyFrequency(sender, true);
  }
}

void ZEKchSweepGenViewController::sliderAction(Slider* sender) {
  if (sender == nullptr) return;
  ZEBSweptSine& g = *zebSweptSine_;
  const double value = sender->value();
  if (sender == levelSlider_) {
    g.setSignalAmplitude(value / 100.0);
    userDefaults().setFloat(static_cast<float>(g.signalAmplitude()), kAmplitudeKey);
    if (levelTextField_ != nullptr) levelTextField_->setText(percentText(value));
  } else if (sender == panSlider_) {
    g.setPanValue(value / 100.0);
    userDefaults().setFloat(static_cast<float>(g.panValue()), kPanKey);
    if (panTextField_ != nullptr) panTextField_->setText(percentText(value));
  }
}

// The sweep has switched itself off already. The switch and the badge follow
// the sweep rather than assume it is off: a user who switched it on again
// before this notice arrived hears it play, and the switch says so.
void ZEKchSweepGenViewController::sweepDidEnd(ZEBSweptSine* /*sweep*/) {
  if (zebSweptSine_->isOn()) return;
  if (signalSwitch_ != nullptr) signalSwitch_->setOn(false);
  setTabBadge(std::nullopt);
}

}  // namespace tonvale
