#include "ui/ZEKchPerSigGenViewController.h"

#include <algorithm>
#include <cmath>

#include "ui/TextFormats.h"
#include "ui/TypedValues.h"
#include "ui/ValueClamps.h"

namespace tonvale {
namespace {

constexpr const char* kSelectedSignalKey = "PeriodicSelectedSignalKey";
constexpr const char* kRelativePhaseKey = "PeriodicRelativePhaseKey";

struct SignalKeys {
  const char* waveform;
  const char* dutyCycle;
  const char* frequency;
  const char* amplitude;
  const char* pan;
};
// Index 0 A, 1 B.
constexpr SignalKeys kSignalKeys[2] = {
    {"PeriodicSelectedWaveformAKey", "PeriodicDutyCycleAKey", "PeriodicFrequencyAKey",
     "PeriodicAmplitudeAKey", "PeriodicPanAKey"},
    {"PeriodicSelectedWaveformBKey", "PeriodicDutyCycleBKey", "PeriodicFrequencyBKey",
     "PeriodicAmplitudeBKey", "PeriodicPanBKey"},
};

// The ranges of the controls, in the units they show.
constexpr double kLowestDutyPercent = 1.0;
constexpr double kHighestDutyPercent = 99.0;
constexpr double kHalfTurnDegrees = 180.0;
constexpr int32_t kSignalCount = 2;
constexpr int32_t kWaveformCount = 4;

// One signal's properties of the generator, by signal index (0 A, 1 B).
bool isOn(const ZEBPeriodicSignal& g, int32_t s) {
  return s == 1 ? g.runningState2() : g.runningState() != 0;
}
int32_t waveform(const ZEBPeriodicSignal& g, int32_t s) {
  return s == 1 ? g.signalType2() : g.signalType();
}
void setWaveform(ZEBPeriodicSignal& g, int32_t s, int32_t type) {
  s == 1 ? g.setSignalType2(type) : g.setSignalType(type);
}
double dutyCycle(const ZEBPeriodicSignal& g, int32_t s) {
  return s == 1 ? g.rectangularDutyCycle2() : g.rectangularDutyCycle();
}
void setDutyCycle(ZEBPeriodicSignal& g, int32_t s, double duty) {
  s == 1 ? g.setRectangularDutyCycle2(duty) : g.setRectangularDutyCycle(duty);
}
double frequency(const ZEBPeriodicSignal& g, int32_t s) {
  return s == 1 ? g.fundamentalFrequency2() : g.fundamentalFrequency();
}
double level(const ZEBPeriodicSignal& g, int32_t s) {
  return s == 1 ? g.signalAmplitude2() : g.signalAmplitude();
}
void setLevel(ZEBPeriodicSignal& g, int32_t s, double amplitude) {
  s == 1 ? g.setSignalAmplitude2(amplitude) : g.setSignalAmplitude(amplitude);
}
double pan(const ZEBPeriodicSignal& g, int32_t s) {
  return s == 1 ? g.panValue2() : g.panValue();
}
void setPan(ZEBPeriodicSignal& g, int32_t s, double panValue) {
  s == 1 ? g.setPanValue2(panValue) : g.setPanValue(panValue);
}

// The duty-cycle text right after an entry, and as a refresh shows it.
std::string enteredDutyText(double percent) {
  return percentText(percent, 3);
}
std::string refreshedDutyText(double percent) {
  return percentText(percent, 2);
}

}  // namespace

ZEKchPerSigGenViewController::ZEKchPerSigGenViewController(SettingsStore& userDefaults)
    : ZEKchGenViewController(userDefaults), zebPeriodicSignal_(makeGenerator<ZEBPeriodicSignal>()) {
  // Final class: this reaches our own registration, before any setting is read.
  setUserDefaults();
  setTitle("Periodic");
  zebPeriodicSignal_->setSamplePeriod(1.0 / 48000.0);
}

void ZEKchPerSigGenViewController::setUserDefaults() {
  SettingsDictionary defaults = {
      {kSelectedSignalKey, 0},
      {kRelativePhaseKey, 0.0},
  };
  for (const SignalKeys& keys : kSignalKeys) {
    defaults[keys.waveform] = 0;
    defaults[keys.dutyCycle] = 0.5;
    defaults[keys.frequency] = 1000.0;
    defaults[keys.amplitude] = 0.1;
    defaults[keys.pan] = 0.0;
  }
  userDefaults().registerDefaults(defaults);
}

void ZEKchPerSigGenViewController::connectOutlets(const Outlets& outlets) {
  ZEKchGenViewController::connectOutlets(outlets);
  signalSwitchLabel_ = outlets.signalSwitchLabel;
  signalSwitch_ = outlets.signalSwitch;
  signalABSegControl_ = outlets.signalABSegControl;
  waveformTypeSegControl_ = outlets.waveformTypeSegControl;
  dutyCycleLabel_ = outlets.dutyCycleLabel;
  dutyCycleTextField_ = outlets.dutyCycleTextField;
  relativePhaseLabel_ = outlets.relativePhaseLabel;
  relativePhaseTextField_ = outlets.relativePhaseTextField;
  frequencyLabel_ = outlets.frequencyLabel;
  frequencyTextField_ = outlets.frequencyTextField;
  frequencySlider_ = outlets.frequencySlider;
  connectAction(signalSwitch_);
  connectAction(signalABSegControl_);
  connectAction(waveformTypeSegControl_);
  connectAction(dutyCycleTextField_);
  connectAction(relativePhaseTextField_);
  connectAction(frequencyTextField_);
  connectAction(frequencySlider_);
}

void ZEKchPerSigGenViewController::awakeFromNib() {
  ZEKchGenViewController::awakeFromNib();
  adoptTextField(dutyCycleTextField_);
  adoptTextField(relativePhaseTextField_);
  adoptTextField(frequencyTextField_);
  applyStoredSettings();
  if (signalABSegControl_ != nullptr) {
    signalABSegControl_->setSelectedSegmentIndex(
        clampToSegments(userDefaults().integerForKey(kSelectedSignalKey), kSignalCount));
  }
  refreshUI();
}

// In the order the generator has always been given them. Each value is brought
// into the range its control allows, so a damaged or hand-edited settings file
// cannot set, say, a level of 50 (5000 %) to play at the next switch-on. The
// frequencies only become finite here: the rate in use is not known yet (the
// generator holds a placeholder of 48 kHz), and setSampleRate brings them under
// half of it.
void ZEKchPerSigGenViewController::applyStoredSettings() {
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  const SettingsStore& store = userDefaults();
  g.setInitialPhaseB(normalisedPhase(store.floatForKey(kRelativePhaseKey), 0.5));
  for (int32_t s = 0; s < 2; ++s) {
    const SignalKeys& keys = kSignalKeys[s];
    setWaveform(g, s, clampToSegments(store.integerForKey(keys.waveform), kWaveformCount));
    setDutyCycle(g, s,
                 clampToRange(store.floatForKey(keys.dutyCycle), kLowestDutyPercent * 0.01,
                              kHighestDutyPercent * 0.01));
    g.setFundamentalFrequency(clampToFiniteNonNegative(store.floatForKey(keys.frequency)), s);
    setLevel(g, s, clampToRange(store.floatForKey(keys.amplitude), 0.0, 1.0));
    setPan(g, s, clampToRange(store.floatForKey(keys.pan), -1.0, 1.0));
  }
}

int32_t ZEKchPerSigGenViewController::actionSignal() const {
  return signalABSegControl_ != nullptr && signalABSegControl_->selectedSegmentIndex() != 0 ? 1 : 0;
}

int32_t ZEKchPerSigGenViewController::shownSignal() const {
  return signalABSegControl_ != nullptr && signalABSegControl_->selectedSegmentIndex() == 1 ? 1 : 0;
}

void ZEKchPerSigGenViewController::refreshUI() {
  const ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  const int32_t s = shownSignal();
  if (signalSwitch_ != nullptr) signalSwitch_->setOn(isOn(g, s));
  if (waveformTypeSegControl_ != nullptr) {
    waveformTypeSegControl_->setSelectedSegmentIndex(waveform(g, s));
  }
  if (dutyCycleTextField_ != nullptr) {
    dutyCycleTextField_->setText(refreshedDutyText(dutyCycle(g, s) * 100.0));
  }
  // The phase is B's; for A it is hidden and its text left as it was.
  if (s == 1 && relativePhaseTextField_ != nullptr) {
    relativePhaseTextField_->setText(relativePhaseText(g.initialPhaseB() * 360.0));
  }
  if (relativePhaseLabel_ != nullptr) relativePhaseLabel_->setHidden(s != 1);
  if (relativePhaseTextField_ != nullptr) relativePhaseTextField_->setHidden(s != 1);
  const double hertz = frequency(g, s);
  if (frequencySlider_ != nullptr)
    frequencySlider_->setValue(static_cast<float>(std::log10(hertz)));
  if (frequencyTextField_ != nullptr) frequencyTextField_->setText(frequencyText(hertz));
  const double levelPercent = level(g, s) * 100.0;
  const double panPercent = pan(g, s) * 100.0;
  if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(levelPercent));
  if (levelTextField_ != nullptr) levelTextField_->setText(percentText(levelPercent));
  if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(panPercent));
  if (panTextField_ != nullptr) panTextField_->setText(percentText(panPercent));
  showDutyCycle(waveformTypeSegControl_ != nullptr &&
                waveformTypeSegControl_->selectedSegmentIndex() == ZEBPeriodicSignal::kRectangle);
}

void ZEKchPerSigGenViewController::showDutyCycle(bool shown) {
  if (dutyCycleLabel_ != nullptr) dutyCycleLabel_->setHidden(!shown);
  if (dutyCycleTextField_ != nullptr) dutyCycleTextField_->setHidden(!shown);
}

void ZEKchPerSigGenViewController::refreshTabItemBadge() {
  const ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  const bool a = isOn(g, 0);
  const bool b = isOn(g, 1);
  if (a && b) {
    setTabBadge(kTabBadges[2]);
  } else if (a) {
    setTabBadge(kTabBadges[0]);
  } else if (b) {
    setTabBadge(kTabBadges[1]);
  } else {
    setTabBadge(std::nullopt);
  }
}

// Both frequencies come under the new limit of half the rate, then the controls
// follow the generator. Only a frequency beyond the limit changes (and is
// stored so): re-applying the text or the slider instead would round a stored
// frequency to its display at every start and every change of audio route.
void ZEKchPerSigGenViewController::setSampleRate(double hertz) {
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  g.setSamplePeriod(1.0 / hertz);
  for (int32_t s = 0; s < kSignalCount; ++s) {
    const double held = frequency(g, s);
    const double playable = clampToRange(held, 0.0, g.sampleRate() * 0.5);
    if (playable != held) applyFrequency(s, playable);
  }
  refreshUI();
}

void ZEKchPerSigGenViewController::switchAction(Switch* sender) {
  if (sender == nullptr || sender != signalSwitch_) return;
  setSignalOn(actionSignal(), sender->isOn());
}

void ZEKchPerSigGenViewController::switchAllOff() {
  const ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  for (int32_t s = 0; s < kSignalCount; ++s) {
    if (isOn(g, s)) setSignalOn(s, false);
  }
  if (signalSwitch_ != nullptr) signalSwitch_->setOn(false);
}

void ZEKchPerSigGenViewController::setSignalOn(int32_t s, bool on) {
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  // A signal that starts alone resumes from the generator's state as it is,
  // and its sine's increment is the one last set: 0 from the generator's
  // creation (made before any rate was known), or that of an old rate or of a
  // frequency typed while it was off, from which the tone would glide. With
  // both off, a reset moves no clock or phase (they stand at 0 since the last
  // one went off) and sets both increments exact, so the tone starts at the
  // frequency shown.
  if (on && !g.isOn()) g.resetGenerator();
  if (s == 1) {
    g.setRunningState2(on);
    g.startGeneratorForSignal(1);
  } else {
    g.setRunningState(on ? 1 : 0);
    g.startGeneratorForSignal(0);
  }
  refreshTabItemBadge();
}

void ZEKchPerSigGenViewController::segmentAction(SegmentedControl* sender) {
  if (sender == nullptr) return;
  if (sender == signalABSegControl_) {
    userDefaults().setInteger(sender->selectedSegmentIndex(), kSelectedSignalKey);
    refreshUI();
  } else if (sender == waveformTypeSegControl_) {
    ZEBPeriodicSignal& g = *zebPeriodicSignal_;
    const int32_t s = actionSignal();
    const int32_t type = sender->selectedSegmentIndex();
    setWaveform(g, s, type);
    userDefaults().setInteger(waveform(g, s), kSignalKeys[s].waveform);
    switch (type) {
      case ZEBPeriodicSignal::kSine:
        g.switchSignalToSine(s);
        break;
      case ZEBPeriodicSignal::kRectangle:
        g.switchSignalToRect(s);
        break;
      case ZEBPeriodicSignal::kTriangle:
        g.switchSignalToTriangle(s);
        break;
      case ZEBPeriodicSignal::kSawtooth:
        g.switchSignalToSawtooth(s);
        break;
      default:
        break;
    }
    showDutyCycle(type == ZEBPeriodicSignal::kRectangle);
  }
}

void ZEKchPerSigGenViewController::applyLevel(int32_t s, double amplitude) {
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  setLevel(g, s, amplitude);
  userDefaults().setFloat(static_cast<float>(level(g, s)), kSignalKeys[s].amplitude);
}

void ZEKchPerSigGenViewController::applyPan(int32_t s, double percent) {
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  setPan(g, s, percent * 0.01);
  userDefaults().setFloat(static_cast<float>(pan(g, s)), kSignalKeys[s].pan);
}

void ZEKchPerSigGenViewController::applyFrequency(int32_t s, double hertz) {
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  g.setFundamentalFrequency(hertz, s);
  userDefaults().setFloat(static_cast<float>(frequency(g, s)), kSignalKeys[s].frequency);
}

double ZEKchPerSigGenViewController::sliderFrequencyLimit() const {
  return std::min(kSliderFrequencyLimit, zebPeriodicSignal_->sampleRate() * 0.5);
}

void ZEKchPerSigGenViewController::textFieldAction(TextField* sender) {
  if (sender == nullptr) return;
  ZEBPeriodicSignal& g = *zebPeriodicSignal_;
  const int32_t s = actionSignal();
  if (sender == levelTextField_) {
    const TypedLevel typed = typedLevel(sender->text());
    applyLevel(s, typed.linear.value_or(typed.percent * 0.01));
    if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(typed.percent));
    sender->setText(percentText(typed.percent));
  } else if (sender == panTextField_) {
    const double percent = clampToRange(sender->doubleValue(), -100.0, 100.0);
    applyPan(s, percent);
    if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(percent));
    sender->setText(percentText(percent));
  } else if (sender == frequencyTextField_) {
    const double hertz = clampToRange(typedHertz(sender->text()), 0.0, g.sampleRate() * 0.5);
    applyFrequency(s, hertz);
    sender->setText(frequencyText(hertz));
    // Setting the slider sends nothing: it stands where a grab goes on from.
    if (frequencySlider_ != nullptr) {
      frequencySlider_->setValue(static_cast<float>(std::log10(hertz)));
    }
  } else if (sender == dutyCycleTextField_) {
    const double percent =
        clampToRange(sender->doubleValue(), kLowestDutyPercent, kHighestDutyPercent);
    setDutyCycle(g, s, percent * 0.01);
    userDefaults().setFloat(static_cast<float>(dutyCycle(g, s)), kSignalKeys[s].dutyCycle);
    sender->setText(enteredDutyText(percent));
  } else if (sender == relativePhaseTextField_) {
    // B's phase, whichever signal is selected; B is placed against A at once.
    const double degrees = normalisedPhase(sender->doubleValue(), kHalfTurnDegrees);
    g.setInitialPhaseB(degrees / 360.0);
    g.startGeneratorForSignal(1);
    userDefaults().setFloat(static_cast<float>(g.initialPhaseB()), kRelativePhaseKey);
    sender->setText(relativePhaseText(g.initialPhaseB() * 360.0));
  }
}

void ZEKchPerSigGenViewController::sliderAction(Slider* sender) {
  if (sender == nullptr) return;
  const int32_t s = actionSignal();
  const double value = sender->value();
  if (sender == levelSlider_) {
    applyLevel(s, value * 0.01);
    if (levelTextField_ != nullptr) levelTextField_->setText(percentText(value));
  } else if (sender == panSlider_) {
    applyPan(s, value);
    if (panTextField_ != nullptr) panTextField_->setText(percentText(value));
  } else if (sender == frequencySlider_) {
    const double hertz = clampToRange(std::pow(10.0, value), 0.0, sliderFrequencyLimit());
    applyFrequency(s, hertz);
    if (frequencyTextField_ != nullptr) frequencyTextField_->setText(frequencyText(hertz));
  }
}

}  // namespace tonvale
