/*
 * Holds the table that ties each setting to its signal, key, option and value name, and turns
 * settings into text and back. findKey and findSignal lead from a typed name to a row or a signal;
 * readValue then writes a parsed value into a SignalSettings, and valueText prints it again. A
 * signal's switch is apart from this: isOn and setOn handle it, and readValue leaves it alone.
 * Apart from the constant tables no state is kept here, and the caller owns the settings passed
 * in.
 */
#include "control/ControlKeys.h"

#include <array>

#include "base/SaturatingConversion.h"
#include "base/UsageError.h"
#include "base/ValueReading.h"

namespace tonvale::control {
namespace {

using S = Setting;

// The order matters twice: keyInfo uses a Setting's number as the row index, and status lists a
// signal's keys in table order. A new setting needs its enumerator and its row at the same
// position, and a larger array size. The assertion below catches a swapped or blank row, but not
// an enumerator added at the end of Setting without a row, which keyInfo would look up past the
// end.
constexpr std::array<KeyInfo, 26> kKeys{{
    {S::aWave, Signal::a, "a.wave", "--a", "WAVE"},
    {S::aFreq, Signal::a, "a.freq", "--a-freq", "HZ"},
    {S::aLevel, Signal::a, "a.level", "--a-level", "LEVEL"},
    {S::aPan, Signal::a, "a.pan", "--a-pan", "PAN"},
    {S::aDuty, Signal::a, "a.duty", "--a-duty", "PERCENT"},
    {S::bWave, Signal::b, "b.wave", "--b", "WAVE"},
    {S::bFreq, Signal::b, "b.freq", "--b-freq", "HZ"},
    {S::bLevel, Signal::b, "b.level", "--b-level", "LEVEL"},
    {S::bPan, Signal::b, "b.pan", "--b-pan", "PAN"},
    {S::bDuty, Signal::b, "b.duty", "--b-duty", "PERCENT"},
    {S::bPhase, Signal::b, "b.phase", "--b-phase", "DEGREES"},
    {S::noiseKind, Signal::noise, "noise.kind", "--noise", "KIND"},
    {S::noiseFilter, Signal::noise, "noise.filter", "--noise-filter", "FILTER"},
    {S::noiseLevel, Signal::noise, "noise.level", "--noise-level", "LEVEL"},
    {S::noisePan, Signal::noise, "noise.pan", "--noise-pan", "PAN"},
    {S::mlsOrder, Signal::noise, "mls.order", "--mls-order", "ORDER"},
    {S::psRandLength, Signal::noise, "psrand.length", "--psrand-length", "SAMPLES"},
    {S::sweepFrom, Signal::sweep, "sweep.from", "--sweep-from", "HZ"},
    {S::sweepTo, Signal::sweep, "sweep.to", "--sweep-to", "HZ"},
    {S::sweepSeconds, Signal::sweep, "sweep.seconds", "--sweep-seconds", "SECONDS"},
    {S::sweepSamples, Signal::sweep, "sweep.samples", "--sweep-samples", "SAMPLES"},
    {S::sweepType, Signal::sweep, "sweep.type", "--sweep-type", "TYPE"},
    {S::sweepDirection, Signal::sweep, "sweep.direction", "--sweep-direction", "DIRECTION"},
    {S::sweepOnce, Signal::sweep, "sweep.once", "--sweep-once", "on|off"},
    {S::sweepLevel, Signal::sweep, "sweep.level", "--sweep-level", "LEVEL"},
    {S::sweepPan, Signal::sweep, "sweep.pan", "--sweep-pan", "PAN"},
}};

// keyInfo finds a setting's row by its number.
static_assert([] {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i].setting != static_cast<Setting>(i)) return false;
  }
  return true;
}());

// This order is the one in which status lists the signals and stop-all switches them off.
constexpr std::array<Signal, 4> kSignals{Signal::a, Signal::b, Signal::noise, Signal::sweep};

// Percentages, degrees and a length in the other unit are worked out from
// what the generator holds, which the window keeps at single precision: they
// are shown to a float's 7 digits, 10% rather than 10.000000149%.
constexpr int kDerivedDigits = 7;

std::string percentText(double fraction) {
  return formatValue(fraction * 100.0, kDerivedDigits);
}

std::string onOffText(bool on) {
  return on ? "on" : "off";
}

// A switch such as --sweep-once is written on or off as a key's value.
bool readOnOff(const std::string& key, const std::string& text) {
  return parseChoice<bool>(key, text, {{"on", true}, {"off", false}});
}

// Any signal but B gives A's settings, noise and sweep included. readValue relies on this to bind
// its reference before it knows whether the setting is a periodic one; for the others the
// reference goes unused.
PeriodicSettings& periodic(SignalSettings& settings, Signal signal) {
  return signal == Signal::b ? settings.b : settings.a;
}

}  // namespace

std::span<const KeyInfo> keyTable() {
  return kKeys;
}

// There is no bounds check: `setting` must be one of the enumerators, each of which has its row at
// its own number.
const KeyInfo& keyInfo(Setting setting) {
  return kKeys[static_cast<size_t>(setting)];
}

// The match is exact, case included, and the result is null when no key fits. The pointer stays
// valid for the whole run, as the table is static.
const KeyInfo* findKey(std::string_view key) {
  for (const KeyInfo& info : kKeys) {
    if (key == info.key) return &info;
  }
  return nullptr;
}

std::span<const Signal> allSignals() {
  return kSignals;
}

const char* signalName(Signal signal) {
  switch (signal) {
    case Signal::a:
      return "a";
    case Signal::b:
      return "b";
    case Signal::noise:
      return "noise";
    case Signal::sweep:
      return "sweep";
  }
  return "?";
}

// Compares against signalName, so the spelling of each name is kept in one place for reading and
// for printing.
std::optional<Signal> findSignal(std::string_view name) {
  for (const Signal signal : kSignals) {
    if (name == signalName(signal)) return signal;
  }
  return std::nullopt;
}

bool isOn(const SignalSettings& settings, Signal signal) {
  switch (signal) {
    case Signal::a:
      return settings.a.on;
    case Signal::b:
      return settings.b.on;
    case Signal::noise:
      return settings.noise.on;
    case Signal::sweep:
      return settings.sweep.on;
  }
  return false;
}

// Only the flag changes: the waveform or kind, the level and the rest stay as they are for the
// next time the signal is switched on.
void setOn(SignalSettings& settings, Signal signal, bool on) {
  switch (signal) {
    case Signal::a:
    case Signal::b:
      periodic(settings, signal).on = on;
      break;
    case Signal::noise:
      settings.noise.on = on;
      break;
    case Signal::sweep:
      settings.sweep.on = on;
      break;
  }
}

// Each reader runs before its result is assigned, so text it refuses by throwing leaves `settings`
// unchanged. Nothing here looks at the sample rate or at how settings fit together; that is left
// to the caller, which has the rate. Setting a.wave does not switch A on, although the key stands
// for an option that does.
void readValue(Setting setting, const std::string& text, SignalSettings& settings) {
  const KeyInfo& info = keyInfo(setting);
  const std::string key = info.key;
  PeriodicSettings& signal = periodic(settings, info.signal);
  NoiseSettings& noise = settings.noise;
  SweepSettings& sweep = settings.sweep;
  switch (setting) {
    case S::aWave:
    case S::bWave:
      signal.waveform = readWaveform(key, text);
      break;
    case S::aFreq:
    case S::bFreq:
      signal.frequency = parseFrequency(key, text);
      break;
    case S::aLevel:
    case S::bLevel:
      signal.level = parseLevel(key, text);
      break;
    case S::aPan:
    case S::bPan:
      signal.pan = parsePan(key, text);
      break;
    case S::aDuty:
    case S::bDuty:
      signal.dutyCycle = readDutyCycle(key, text);
      break;
    case S::bPhase:
      // The phase belongs to the pair and not to B alone, so it is stored beside the two signals
      // and not in `signal`.
      settings.relativePhaseCycles = readRelativePhase(key, text);
      break;
    case S::noiseKind:
      noise.kind = readNoiseKind(key, text);
      break;
    case S::noiseFilter:
      noise.filter = readNoiseFilter(key, text);
      break;
    case S::noiseLevel:
      noise.level = parseLevel(key, text);
      break;
    case S::noisePan:
      noise.pan = parsePan(key, text);
      break;
    case S::mlsOrder:
      noise.mlsOrder = readMLSOrder(key, text);
      break;
    case S::psRandLength:
      noise.psRandLength = readPsRandLength(key, text);
      break;
    case S::sweepFrom:
      sweep.bottomFrequency = parseFrequency(key, text);
      break;
    case S::sweepTo:
      sweep.topFrequency = parseFrequency(key, text);
      break;
    case S::sweepSeconds:
      sweep.seconds = readSweepSeconds(key, text);
      break;
    case S::sweepSamples:
      sweep.samples = readSweepSamples(key, text);
      // A length of 0 seconds or more takes precedence over samples, so without this mark the new
      // count would be ignored. The opposite case needs no such step: once seconds are set, the
      // old sample count simply goes unused.
      sweep.seconds = -1.0;
      break;
    case S::sweepType:
      sweep.type = readSweepType(key, text);
      break;
    case S::sweepDirection:
      sweep.direction = readSweepDirection(key, text);
      break;
    case S::sweepOnce:
      sweep.once = readOnOff(key, text);
      break;
    case S::sweepLevel:
      sweep.level = parseLevel(key, text);
      break;
    case S::sweepPan:
      sweep.pan = parsePan(key, text);
      break;
  }
}

std::string valueText(Setting setting, const SignalSettings& settings, double sampleRate) {
  const KeyInfo& info = keyInfo(setting);
  const PeriodicSettings& signal = info.signal == Signal::b ? settings.b : settings.a;
  const NoiseSettings& noise = settings.noise;
  const SweepSettings& sweep = settings.sweep;
  switch (setting) {
    case S::aWave:
    case S::bWave:
      return waveformName(signal.waveform);
    case S::aFreq:
    case S::bFreq:
      return formatValue(signal.frequency);
    case S::aLevel:
    case S::bLevel:
      // A level may also be written in dB, so its answer carries the % sign; pan and duty cycle
      // are answered as bare numbers.
      return percentText(signal.level) + "%";
    case S::aPan:
    case S::bPan:
      return percentText(signal.pan);
    case S::aDuty:
    case S::bDuty:
      return percentText(signal.dutyCycle);
    case S::bPhase:
      // The generator holds cycles and the key speaks degrees: 0.25 of a cycle is answered as 90.
      return formatValue(settings.relativePhaseCycles * 360.0, kDerivedDigits);
    case S::noiseKind:
      return noiseKindName(noise.kind);
    case S::noiseFilter:
      return noiseFilterName(noise.filter);
    case S::noiseLevel:
      return percentText(noise.level) + "%";
    case S::noisePan:
      return percentText(noise.pan);
    case S::mlsOrder:
      return std::to_string(noise.mlsOrder);
    case S::psRandLength:
      return std::to_string(noise.psRandLength);
    case S::sweepFrom:
      return formatValue(sweep.bottomFrequency);
    case S::sweepTo:
      return formatValue(sweep.topFrequency);
    case S::sweepSeconds:
      // Seconds that were given are shown as held, while a length in samples is divided by the
      // rate: 24000 samples at 48000 Hz answer 0.5.
      return sweep.seconds >= 0.0
                 ? formatValue(sweep.seconds)
                 : formatValue(static_cast<double>(sweep.samples) / sampleRate, kDerivedDigits);
    case S::sweepSamples:
      // The conversion drops any fraction of a sample: 1.5 seconds at 44100 Hz are 66150 samples,
      // and 0.00001 seconds, which is 0.441 of a sample, are 0.
      return std::to_string(sweep.seconds >= 0.0 ? truncToInt64(sweep.seconds * sampleRate)
                                                 : sweep.samples);
    case S::sweepType:
      return sweepTypeName(sweep.type);
    case S::sweepDirection:
      return sweepDirectionName(sweep.direction);
    case S::sweepOnce:
      return onOffText(sweep.once);
    case S::sweepLevel:
      return percentText(sweep.level) + "%";
    case S::sweepPan:
      return percentText(sweep.pan);
  }
  // Every Setting has returned above, so a new one without a case of its own would be answered
  // with empty text.
  return {};
}

}  // namespace tonvale::control
