#include "ui/ZEKchSweepGenViewController.h"

#include <cmath>
#include <limits>
#include <string>

#include "base/SaturatingConversion.h"
#include "ui/TextFormats.h"
#include "ui/TypedValues.h"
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
// The ends' shape, beyond the sweep's own settings; their defaults are the
// plain sweep's.
constexpr const char* kTaperKey = "TonvaleSweepTaperMilliseconds";
constexpr const char* kGapKey = "TonvaleSweepGapSeconds";
constexpr const char* kZeroPhaseKey = "TonvaleSweepStartsAtZeroPhase";
// The command line's ranges for the same settings.
constexpr double kLongestTaperMilliseconds = 10000.0;
constexpr double kLongestGapSeconds = 60.0;

constexpr int32_t kDurationInSeconds = 0;  // any other type counts samples
constexpr int32_t kDurationTypeCount = 2;  // seconds, samples
constexpr int32_t kSweepTypeCount = 2;     // linear, logarithmic
constexpr int32_t kDirectionCount = 4;     // up, down, up then down, down then up

// The taper in tenths of a millisecond and the gap in whole milliseconds, as
// their fields show them: the sweep plays the decimal shown, which is also
// what a render of the window's signals is given.
double inTenths(double milliseconds) {
  return std::round(milliseconds * 10.0) / 10.0;
}
double inMilliseconds(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

// Where a logarithmic sweep had better start, offered for one from 0 Hz.
constexpr double kSuggestedLogBottom = 20.0;

// Seconds as a count of samples at `rate`, truncated toward zero. A count
// beyond the range saturates, also where the product is beyond a double (which
// the conversion would take as no number, 0).
int32_t samplesForSeconds(double seconds, double rate) {
  const double samples = seconds * rate;
  if (samples > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return truncToInt32(samples);
}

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
  // The notice's offer would reach this screen.
  if (showingLogBottomNotice_ && noticeBar_ != nullptr) noticeBar_->hideNotice();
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
      {kTaperKey, 0.0},
      {kGapKey, 0.0},
      {kZeroPhaseKey, 0},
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
  taperTextField_ = outlets.taperTextField;
  gapTextField_ = outlets.gapTextField;
  zeroPhaseSwitch_ = outlets.zeroPhaseSwitch;
  noticeBar_ = outlets.noticeBar;
  connectAction(signalSwitch_);
  connectAction(repeatSwitch_);
  connectAction(sweepDurationTypeSegControl_);
  connectAction(sweepTypeSegControl_);
  connectAction(sweepDirectionSegControl_);
  connectAction(sweepDurationTextField_);
  connectAction(lowFreqTextField_);
  connectAction(highFreqTextField_);
  connectAction(taperTextField_);
  connectAction(gapTextField_);
  connectAction(zeroPhaseSwitch_);
}

void ZEKchSweepGenViewController::awakeFromNib() {
  ZEKchGenViewController::awakeFromNib();
  zebSweptSine_->setDelegate(this);
  adoptTextField(sweepDurationTextField_);
  adoptTextField(lowFreqTextField_);
  adoptTextField(highFreqTextField_);
  adoptTextField(taperTextField_);
  adoptTextField(gapTextField_);
  applyStoredSettings();
  refreshUI();
}

// In the order the sweep has always been given them, each brought into the
// range its control allows, so a damaged or hand-edited settings file sets
// neither a level beyond full scale nor a selector no segment shows. The
// frequencies only become finite here: the rate in use is not known yet (the
// sweep holds a placeholder of 48 kHz), and setSampleRate brings them under
// half of it.
void ZEKchSweepGenViewController::applyStoredSettings() {
  ZEBSweptSine& g = *zebSweptSine_;
  const SettingsStore& store = userDefaults();
  g.setSweepRepeat(store.integerForKey(kRepeatKey));
  g.setBottomFrequency(clampToFiniteNonNegative(store.floatForKey(kLowerFrequencyKey)));
  g.setTopFrequency(clampToFiniteNonNegative(store.floatForKey(kUpperFrequencyKey)));
  const int32_t samples = store.integerForKey(kDurationKey);
  g.setSweepDuration(samples < 0 ? 0 : samples);
  g.setSweepDurationType(
      clampToSegments(store.integerForKey(kDurationTypeKey), kDurationTypeCount));
  g.setSweepType(clampToSegments(store.integerForKey(kTypeKey), kSweepTypeCount));
  g.setSweepDirection(clampToSegments(store.integerForKey(kDirectionKey), kDirectionCount));
  g.setSignalAmplitude(clampToRange(store.floatForKey(kAmplitudeKey), 0.0, 1.0));
  g.setPanValue(clampToRange(store.floatForKey(kPanKey), -1.0, 1.0));
  applyStoredEnds();
  g.setStartsAtZeroPhase(store.boolForKey(kZeroPhaseKey));
}

// Each restarts the sweep, as the command line's options set them.
void ZEKchSweepGenViewController::applyStoredEnds() {
  ZEBSweptSine& g = *zebSweptSine_;
  const SettingsStore& store = userDefaults();
  g.setTaperSeconds(
      inTenths(clampToRange(store.floatForKey(kTaperKey), 0.0, kLongestTaperMilliseconds)) * 0.001);
  g.setGapSeconds(
      inMilliseconds(clampToRange(store.floatForKey(kGapKey), 0.0, kLongestGapSeconds)));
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

void ZEKchSweepGenViewController::showEnds() {
  const ZEBSweptSine& g = *zebSweptSine_;
  if (taperTextField_ != nullptr) taperTextField_->setText(fixedText(g.taperSeconds() * 1000.0, 1));
  if (gapTextField_ != nullptr) gapTextField_->setText(fixedText(g.gapSeconds(), 3));
  if (zeroPhaseSwitch_ != nullptr) zeroPhaseSwitch_->setOn(g.startsAtZeroPhase());
}

void ZEKchSweepGenViewController::refreshUI() {
  const ZEBSweptSine& g = *zebSweptSine_;
  // Only the low byte has ever counted as the repeat flag.
  if (repeatSwitch_ != nullptr) repeatSwitch_->setOn((g.sweepRepeat() & 0xFF) != 0);
  if (lowFreqTextField_ != nullptr) lowFreqTextField_->setText(frequencyText(g.bottomFrequency()));
  if (highFreqTextField_ != nullptr) highFreqTextField_->setText(frequencyText(g.topFrequency()));
  showDuration();
  showEnds();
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

// Both frequencies come under the new limit of half the rate; only one beyond
// it changes (and is stored so), where re-applying the fields' texts would
// round a stored frequency to its display. A change of rate keeps the seconds
// of a duration shown in seconds (the count is recomputed from them), and the
// count of one shown in samples. The first rate the screen is told is no
// change: it replaces the placeholder the sweep was made with, so the stored
// count stands, whatever the rate, however often the app starts.
void ZEKchSweepGenViewController::setSampleRate(double hertz) {
  ZEBSweptSine& g = *zebSweptSine_;
  const bool rateChanged = rateKnown_ && hertz != g.sampleRate();
  rateKnown_ = true;
  g.setSampleRate(hertz);
  const double halfRate = g.sampleRate() * 0.5;
  if (g.bottomFrequency() > halfRate) applyFrequency(false, halfRate);
  if (g.topFrequency() > halfRate) applyFrequency(true, halfRate);
  if (rateChanged && g.sweepDurationType() == kDurationInSeconds) {
    textFieldAction(sweepDurationTextField_);
  }
  refreshUI();
}

void ZEKchSweepGenViewController::switchAction(Switch* sender) {
  if (sender == nullptr) return;
  ZEBSweptSine& g = *zebSweptSine_;
  if (sender == signalSwitch_) {
    setSweepOn(sender->isOn());
  } else if (sender == repeatSwitch_) {
    g.setSweepRepeat(sender->isOn() ? 1 : 0);
    userDefaults().setInteger(g.sweepRepeat(), kRepeatKey);
  } else if (sender == zeroPhaseSwitch_) {
    g.setStartsAtZeroPhase(sender->isOn());
    userDefaults().setInteger(g.startsAtZeroPhase() ? 1 : 0, kZeroPhaseKey);
  }
}

void ZEKchSweepGenViewController::switchAllOff() {
  if (zebSweptSine_->isOn()) setSweepOn(false);
  if (signalSwitch_ != nullptr) signalSwitch_->setOn(false);
}

void ZEKchSweepGenViewController::setSweepOn(bool on) {
  ZEBSweptSine& g = *zebSweptSine_;
  if (on) {
    g.resetGenerator();  // the sweep's does nothing: a stopped sweep resumes where it stood
    g.setRunningState(1);
    setTabBadge(kTabBadge);
  } else {
    g.setRunningState(0);
    setTabBadge(std::nullopt);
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
    tellOfLogarithmicSweepFromZero();
  } else if (sender == sweepDirectionSegControl_) {
    g.setSweepDirection(index);
    userDefaults().setInteger(g.sweepDirection(), kDirectionKey);
  }
}

// The two are not compared: a bottom above the top sweeps downward.
void ZEKchSweepGenViewController::applyFrequency(bool top, double hertz) {
  ZEBSweptSine& g = *zebSweptSine_;
  TextField* const field = top ? highFreqTextField_ : lowFreqTextField_;
  if (top) {
    g.setTopFrequency(hertz);
    userDefaults().setFloat(static_cast<float>(g.topFrequency()), kUpperFrequencyKey);
  } else {
    g.setBottomFrequency(hertz);
    userDefaults().setFloat(static_cast<float>(g.bottomFrequency()), kLowerFrequencyKey);
  }
  if (field != nullptr) field->setText(frequencyText(hertz));
}

// A logarithmic sweep from 0 Hz starts at the sweep's lowest log frequency, a
// millionth of a hertz, and spends much of its time near DC, silent. The user
// hears why and is offered 20 Hz; the bottom stays as the user set it until
// the offer is taken.
void ZEKchSweepGenViewController::tellOfLogarithmicSweepFromZero() {
  if (noticeBar_ == nullptr) return;
  const ZEBSweptSine& g = *zebSweptSine_;
  if (g.sweepType() == kSweepLogarithmic && g.bottomFrequency() == 0.0) {
    noticeBar_->showNotice(
        "A logarithmic sweep from 0 Hz starts near DC and spends most of its time below the "
        "audible range. A log sweep starts above 0 Hz, typically at 20 Hz.",
        "Use 20 Hz", [this] {
          applyFrequency(false, kSuggestedLogBottom);
          tellOfLogarithmicSweepFromZero();
        });
    showingLogBottomNotice_ = true;
  } else if (showingLogBottomNotice_) {
    noticeBar_->hideNotice();
    showingLogBottomNotice_ = false;
  }
}

void ZEKchSweepGenViewController::textFieldAction(TextField* sender) {
  if (sender == nullptr) return;
  ZEBSweptSine& g = *zebSweptSine_;
  if (sender == levelTextField_) {
    const TypedLevel typed = typedLevel(sender->text());
    g.setSignalAmplitude(typed.linear.value_or(typed.percent / 100.0));
    userDefaults().setFloat(static_cast<float>(g.signalAmplitude()), kAmplitudeKey);
    if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(typed.percent));
    sender->setText(percentText(typed.percent));
  } else if (sender == panTextField_) {
    const double percent = clampToRange(sender->doubleValue(), -100.0, 100.0);
    g.setPanValue(percent / 100.0);
    userDefaults().setFloat(static_cast<float>(g.panValue()), kPanKey);
    if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(percent));
    sender->setText(percentText(percent));
  } else if (sender == sweepDurationTextField_) {
    const int32_t samples = g.sweepDurationType() == kDurationInSeconds
                                ? samplesForSeconds(sender->doubleValue(), g.sampleRate())
                                : sender->intValue();
    g.setSweepDuration(samples < 0 ? 0 : samples);
    userDefaults().setInteger(g.sweepDuration(), kDurationKey);
    showDuration();
  } else if (sender == lowFreqTextField_ || sender == highFreqTextField_) {
    applyFrequency(sender == highFreqTextField_,
                   clampToRange(typedHertz(sender->text()), 0.0, g.sampleRate() * 0.5));
    tellOfLogarithmicSweepFromZero();
  } else if (sender == taperTextField_ || sender == gapTextField_) {
    // The same value again (a field left as it was) does not restart a sweep
    // that plays.
    const bool taper = sender == taperTextField_;
    const char* const key = taper ? kTaperKey : kGapKey;
    const double typed = sender->doubleValue();
    const auto value =
        static_cast<float>(taper ? inTenths(clampToRange(typed, 0.0, kLongestTaperMilliseconds))
                                 : inMilliseconds(clampToRange(typed, 0.0, kLongestGapSeconds)));
    if (value != userDefaults().floatForKey(key)) {
      userDefaults().setFloat(value, key);
      applyStoredEnds();
    }
    showEnds();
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
