/*
 * Carries out control changes by working the window's own controls: it sets a segment, switch or
 * text field and then calls the screen's action for it, as a user's hand would. settings() goes
 * the other way and reads the state from the signal objects, not from the controls. apply checks
 * the window's limits first, then makeChange calls back into switchSignal or applySetting. Since
 * signals A and B share one form, and so do the noise kinds, the right segment is selected before
 * any shared control is touched.
 */
#include "app/ScreenControlTarget.h"

#include <algorithm>
#include <string>

#include "base/UsageError.h"
#include "base/ValueReading.h"
#include "engine/noise/MLSTables.h"
#include "engine/noise/PsRandLengths.h"

namespace tonvale {
namespace {

using control::Change;
using control::NoiseKind;
using control::Setting;
using control::Signal;
using control::SignalSettings;

// Whether a noise is switched on; one fading out after its switch-off is not.
bool noiseSwitchedOn(const ZEBNoiseSignal& noise) {
  return noise.runningState() != 0 || noise.runningStateMLS() != 0 ||
         noise.runningStatePsRand() != 0;
}

// The noise segments, in the window's order.
int32_t noiseSegment(NoiseKind kind) {
  // No segment stands for "off", so it shares segment 0 with random noise.
  switch (kind) {
    case NoiseKind::mls:
      return 1;
    case NoiseKind::psRand:
      return 2;
    case NoiseKind::random:
    case NoiseKind::off:
      return 0;
  }
  return 0;
}

// Not a full inverse of noiseSegment: segment 0 reads back as random, never as off.
NoiseKind noiseOfSegment(int32_t segment) {
  if (segment == 1) return NoiseKind::mls;
  if (segment == 2) return NoiseKind::psRand;
  return NoiseKind::random;
}

// What the user's hand does to each kind of control: a segment sends its
// action only when another one is selected, a switch when it is flipped (the
// callers flip only a switch that is to change), a text field once its entry
// ends.
void selectSegment(SegmentedControl& control, int32_t index, ZEKchGenViewController& screen) {
  // Selecting the segment already shown would otherwise run the screen's action again with nothing
  // changed.
  if (control.selectedSegmentIndex() == index) return;
  control.setSelectedSegmentIndex(index);
  screen.segmentAction(&control);
}

void flipSwitch(Switch& control, bool on, ZEKchGenViewController& screen) {
  // The new state is set before the action, because the action is handed the control itself.
  control.setOn(on);
  screen.switchAction(&control);
}

// The text a value reads back from exactly: the fields read a typed number
// as strtod does.
void enterValue(TextField& field, double value, ZEKchGenViewController& screen) {
  field.setText(formatValue(value));
  screen.textFieldAction(&field);
}

// The window's levels go up to full scale.
void checkWindowLevel(const char* key, double level) {
  // Levels are fractions of full scale here, so 1.0 passes as 100 percent, while 1.25 is refused
  // and reported as 125%.
  if (level > 1.0) {
    throw UsageError(std::string(key) + ": " + formatValue(level * 100.0, 7) +
                     "% is beyond the window's levels; there a level is 0 to 100 percent (at "
                     "most 0dB)");
  }
}

}  // namespace

ScreenControlTarget::ScreenControlTarget(MainInterface& interface) : interface_(interface) {}

// The periodic signal's rate stands for all signals: checkWindowLimits also holds the sweep's
// frequencies against it.
double ScreenControlTarget::sampleRate() const {
  return interface_.perSigViewController().zebPeriodicSignal().sampleRate();
}

// A kind that plays comes before the one selected, so the answer can differ from the segment
// shown. The segment decides only in silence. The result is never off; whether noise is on is told
// separately by noiseSwitchedOn.
NoiseKind ScreenControlTarget::noiseKind() const {
  const ZEBNoiseSignal& n = interface_.noiseViewController().zebNoiseSignal();
  if (n.runningStateMLS() != 0) return NoiseKind::mls;
  if (n.runningStatePsRand() != 0) return NoiseKind::psRand;
  if (n.runningState() != 0) return NoiseKind::random;
  return noiseOfSegment(interface_.noiseForm().noiseTypeSegControl.selectedSegmentIndex());
}

SignalSettings ScreenControlTarget::settings() const {
  SignalSettings settings;
  const ZEBPeriodicSignal& g = interface_.perSigViewController().zebPeriodicSignal();
  // These lists are positional: on, waveform, frequency, level, pan, duty cycle. The order must
  // match the members of PeriodicSettings.
  settings.a = {g.runningState() != 0, g.signalType(), g.fundamentalFrequency(),
                g.signalAmplitude(),   g.panValue(),   g.rectangularDutyCycle()};
  settings.b = {g.runningState2(),    g.signalType2(), g.fundamentalFrequency2(),
                g.signalAmplitude2(), g.panValue2(),   g.rectangularDutyCycle2()};
  settings.relativePhaseCycles = g.initialPhaseB();

  const ZEBNoiseSignal& n = interface_.noiseViewController().zebNoiseSignal();
  control::NoiseSettings& noise = settings.noise;
  noise.on = noiseSwitchedOn(n);
  noise.kind = noiseKind();
  // Each kind has its own filter, level and pan in the signal object; only those of the kind that
  // noiseKind reports are given.
  switch (noise.kind) {
    case NoiseKind::mls:
      noise.filter = n.filterTypeMLS();
      noise.level = n.signalAmplitudeMLS();
      noise.pan = n.panValueMLS();
      break;
    case NoiseKind::psRand:
      noise.filter = n.filterTypePsRand();
      noise.level = n.signalAmplitudePsRand();
      noise.pan = n.panValuePsRand();
      break;
    case NoiseKind::random:
    case NoiseKind::off:
      noise.filter = n.filterType();
      noise.level = n.signalAmplitude();
      noise.pan = n.panValue();
      break;
  }
  // The signal object holds the order as an offset from kMLSMinimumOrder, which is also the
  // picker's row; applyNoise subtracts the minimum again.
  noise.mlsOrder = n.sequenceLengthMLS() + kMLSMinimumOrder;
  noise.psRandLength = n.sequenceLengthPsRand();

  const ZEBSweptSine& w = interface_.sweepViewController().zebSweptSine();
  control::SweepSettings& sweep = settings.sweep;
  sweep.on = w.runningState() != 0;
  sweep.bottomFrequency = w.bottomFrequency();
  sweep.topFrequency = w.topFrequency();
  // The screen holds a count of samples and shows it in seconds or samples.
  sweep.samples = w.sweepDuration();
  // At a sample period of 1/48000 s, 96000 samples read as 2 seconds. When the duration is set in
  // samples, -1.0 marks that there is no value in seconds.
  sweep.seconds = w.sweepDurationType() == 0 ? w.sweepDuration() * w.samplePeriod() : -1.0;
  sweep.type = w.sweepType();
  sweep.direction = w.sweepDirection();
  // Only the low byte has ever counted as the repeat flag.
  sweep.once = (w.sweepRepeat() & 0xFF) == 0;
  sweep.level = w.signalAmplitude();
  sweep.pan = w.panValue();
  return settings;
}

void ScreenControlTarget::checkWindowLimits(const Change& change) const {
  // Only a change that sets a value has something to check here; the other kinds pass.
  if (change.kind != Change::Kind::set) return;
  const SignalSettings& next = change.next;
  const char* key = control::keyInfo(change.setting).key;
  const double rate = sampleRate();
  // Only levels, frequencies and the sweep's seconds have limits of the window's own; other
  // settings pass unchecked.
  switch (change.setting) {
    case Setting::aLevel:
      return checkWindowLevel(key, next.a.level);
    case Setting::bLevel:
      return checkWindowLevel(key, next.b.level);
    case Setting::noiseLevel:
      return checkWindowLevel(key, next.noise.level);
    case Setting::sweepLevel:
      return checkWindowLevel(key, next.sweep.level);
    // A field takes no frequency beyond half the rate, on or off.
    case Setting::aFreq:
      return checkFrequency(key, next.a.frequency, rate, true);
    case Setting::bFreq:
      return checkFrequency(key, next.b.frequency, rate, true);
    case Setting::sweepFrom:
      return checkFrequency(key, next.sweep.bottomFrequency, rate, true);
    case Setting::sweepTo:
      return checkFrequency(key, next.sweep.topFrequency, rate, true);
    // The field counts the samples at once.
    case Setting::sweepSeconds:
      (void)control::sweepSamplesAt(key, next.sweep.seconds, rate);
      return;
    default:
      return;
  }
}

void ScreenControlTarget::apply(const Change& change) {
  // Must come before makeChange, so that a value refused with an exception leaves every control as
  // it was.
  checkWindowLimits(change);
  control::makeChange(
      change, [this](Signal signal, bool on) { switchSignal(signal, on); },
      [this](const Change& made) { applySetting(made); });
}

// Segment 0 is signal A and 1 is signal B. The form's other controls then act for that signal, so
// callers do this first.
void ScreenControlTarget::showPeriodic(int32_t signal) {
  selectSegment(interface_.periodicForm().signalABSegControl, signal,
                interface_.perSigViewController());
}

void ScreenControlTarget::showNoise(NoiseKind kind) {
  selectSegment(interface_.noiseForm().noiseTypeSegControl, noiseSegment(kind),
                interface_.noiseViewController());
}

void ScreenControlTarget::switchSignal(Signal signal, bool on) {
  switch (signal) {
    case Signal::a:
    case Signal::b: {
      // The index serves both the choice of running state below and the segment that showPeriodic
      // selects.
      const int32_t s = signal == Signal::b ? 1 : 0;
      const ZEBPeriodicSignal& g = interface_.perSigViewController().zebPeriodicSignal();
      // The comparison with `on` covers the whole choice, for A as for B. A signal already in the
      // wanted state returns here, so neither the segment nor the switch moves.
      if ((s == 1 ? g.runningState2() : g.runningState() != 0) == on) return;
      showPeriodic(s);
      flipSwitch(interface_.periodicForm().signalSwitch, on, interface_.perSigViewController());
      break;
    }
    case Signal::noise:
      // Compares with all three kinds together: switching on while any kind plays changes nothing.
      if (noiseSwitchedOn(interface_.noiseViewController().zebNoiseSignal()) == on) return;
      // The kind that plays is switched off, the one shown switched on.
      showNoise(noiseKind());
      // noiseForm has one switch for all kinds, so it acts on the kind whose segment was selected
      // just before.
      flipSwitch(interface_.noiseForm().signalSwitch, on, interface_.noiseViewController());
      break;
    case Signal::sweep:
      // The generator says whether it plays: a single sweep that has just
      // ended may not have turned its switch off yet.
      if ((interface_.sweepViewController().zebSweptSine().runningState() != 0) == on) return;
      flipSwitch(interface_.sweepForm().signalSwitch, on, interface_.sweepViewController());
      break;
  }
}

void ScreenControlTarget::applySetting(const Change& change) {
  // A and B go the same way, because applyPeriodic works out the signal again from the setting.
  switch (change.signal) {
    case Signal::a:
    case Signal::b:
      applyPeriodic(change.setting, change.next);
      break;
    case Signal::noise:
      applyNoise(change.setting, change.next);
      break;
    case Signal::sweep:
      applySweep(change.setting, change.next);
      break;
  }
}

void ScreenControlTarget::applyPeriodic(Setting setting, const SignalSettings& next) {
  QtPeriodicScreenForm& form = interface_.periodicForm();
  ZEKchPerSigGenViewController& screen = interface_.perSigViewController();
  // The setting's own key names the signal, so aFreq gives 0 and bFreq gives 1. Both the segment
  // shown and the values read from `next` follow from it.
  const int32_t s = control::keyInfo(setting).signal == Signal::b ? 1 : 0;
  const control::PeriodicSettings& p = s == 1 ? next.b : next.a;
  // Must come before the fields are filled, or the value would go to whichever signal was shown.
  showPeriodic(s);
  switch (setting) {
    case Setting::aWave:
    case Setting::bWave:
      selectSegment(form.waveformTypeSegControl, p.waveform, screen);
      break;
    case Setting::aFreq:
    case Setting::bFreq:
      enterValue(form.frequencyTextField, p.frequency, screen);
      break;
    case Setting::aLevel:
    case Setting::bLevel:
      // The field takes percent where the settings hold a fraction: 0.25 is entered as 25. Pan and
      // duty cycle are scaled the same way.
      enterValue(form.levelPan.levelTextField, p.level * 100.0, screen);
      break;
    case Setting::aPan:
    case Setting::bPan:
      enterValue(form.levelPan.panTextField, p.pan * 100.0, screen);
      break;
    case Setting::aDuty:
    case Setting::bDuty:
      enterValue(form.dutyCycleTextField, p.dutyCycle * 100.0, screen);
      break;
    case Setting::bPhase:
      // Cycles become degrees, so 0.25 is entered as 90. The phase is a single value between A and
      // B, so it is read from `next` and not from one signal's settings.
      enterValue(form.relativePhaseTextField, next.relativePhaseCycles * 360.0, screen);
      break;
    default:
      break;
  }
}

void ScreenControlTarget::applyNoise(Setting setting, const SignalSettings& next) {
  QtNoiseScreenForm& form = interface_.noiseForm();
  ZEKchNoiseGenViewController& screen = interface_.noiseViewController();
  const control::NoiseSettings& n = next.noise;
  switch (setting) {
    case Setting::noiseKind: {
      // Taken before the segment changes. If noise played and the playing kind is still not the
      // wanted one, the switch is flipped on for the new kind; if all was silent, only the segment
      // moves and nothing starts.
      const bool playing = noiseSwitchedOn(screen.zebNoiseSignal());
      showNoise(n.kind);
      // A person picks the other noise and switches it on, which switches
      // the one that played off.
      if (playing && noiseKind() != n.kind) flipSwitch(form.signalSwitch, true, screen);
      break;
    }
    case Setting::noiseFilter:
      // Filter, level and pan belong to one kind, so that kind's segment is selected before the
      // control is used.
      showNoise(n.kind);
      selectSegment(form.filterTypeSegControl, n.filter, screen);
      break;
    case Setting::noiseLevel:
      showNoise(n.kind);
      enterValue(form.levelPan.levelTextField, n.level * 100.0, screen);
      break;
    case Setting::noisePan:
      showNoise(n.kind);
      enterValue(form.levelPan.panTextField, n.pan * 100.0, screen);
      break;
    case Setting::mlsOrder:
    case Setting::psRandLength: {
      // The picker serves the noise shown; the one shown before comes back,
      // so that a length set for another noise leaves the kind as it was.
      const bool mls = setting == Setting::mlsOrder;
      // Read from the segment and not from noiseKind(), which would give the playing kind even
      // when another one is shown.
      const NoiseKind shown = noiseOfSegment(form.noiseTypeSegControl.selectedSegmentIndex());
      showNoise(mls ? NoiseKind::mls : NoiseKind::psRand);
      // The picker wants a row, not a length: the third entry of kPsRandLengths is row 2. The
      // length must be one from that table, since a failed search gives the row past the last. For
      // an MLS order this result goes unused.
      const auto offered = std::find(kPsRandLengths.begin(), kPsRandLengths.end(), n.psRandLength);
      const auto row = static_cast<int32_t>(mls ? n.mlsOrder - kMLSMinimumOrder
                                                : offered - kPsRandLengths.begin());
      PickerView* picker = screen.sequenceLengthPicker();
      // The noise screen makes its picker when it first shows, so there may be none yet. The row
      // still reaches the screen through the direct call that follows.
      if (picker != nullptr) picker->selectRow(row, 0, false);
      screen.pickerViewDidSelectRow(picker, row, 0);
      showNoise(shown);
      break;
    }
    default:
      break;
  }
}

void ScreenControlTarget::applySweep(Setting setting, const SignalSettings& next) {
  QtSweepScreenForm& form = interface_.sweepForm();
  ZEKchSweepGenViewController& screen = interface_.sweepViewController();
  const control::SweepSettings& w = next.sweep;
  // The sweep has its form to itself, so no signal segment needs selecting first, unlike the
  // periodic and noise settings.
  switch (setting) {
    case Setting::sweepFrom:
      enterValue(form.lowFreqTextField, w.bottomFrequency, screen);
      break;
    case Setting::sweepTo:
      enterValue(form.highFreqTextField, w.topFrequency, screen);
      break;
    case Setting::sweepSeconds:
      // One text field serves both units, so the unit is selected before the number is entered:
      // segment 0 for seconds, 1 for samples.
      selectSegment(form.sweepDurationTypeSegControl, 0, screen);
      enterValue(form.sweepDurationTextField, w.seconds, screen);
      break;
    case Setting::sweepSamples:
      selectSegment(form.sweepDurationTypeSegControl, 1, screen);
      // A whole count is written as an integer, without passing through the floating-point text of
      // enterValue.
      form.sweepDurationTextField.setText(std::to_string(w.samples));
      screen.textFieldAction(&form.sweepDurationTextField);
      break;
    case Setting::sweepType:
      selectSegment(form.sweepTypeSegControl, w.type, screen);
      break;
    case Setting::sweepDirection:
      selectSegment(form.sweepDirectionSegControl, w.direction, screen);
      break;
    case Setting::sweepOnce:
      // The switch says "repeat" and the setting says "once", so equal values mean they disagree.
      // With once true and the switch on, it is flipped off; with once true and the switch off,
      // nothing is sent.
      if (form.repeatSwitch.isOn() == w.once) flipSwitch(form.repeatSwitch, !w.once, screen);
      break;
    case Setting::sweepLevel:
      // Fractions become percent here too: a level of 0.5 is entered as 50.
      enterValue(form.levelPan.levelTextField, w.level * 100.0, screen);
      break;
    case Setting::sweepPan:
      enterValue(form.levelPan.panTextField, w.pan * 100.0, screen);
      break;
    default:
      break;
  }
}

}  // namespace tonvale
