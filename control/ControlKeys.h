#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "control/SignalSettings.h"

namespace tonvale::control {

// The signals the remote commands switch, by the names they take ("a").
enum class Signal : uint8_t { a, b, noise, sweep };

// Every setting a remote command reads or sets, one per key.
enum class Setting : uint8_t {
  aWave,
  aFreq,
  aLevel,
  aPan,
  aDuty,
  bWave,
  bFreq,
  bLevel,
  bPan,
  bDuty,
  bPhase,
  noiseKind,
  noiseFilter,
  noiseLevel,
  noisePan,
  mlsOrder,
  psRandLength,
  sweepFrom,
  sweepTo,
  sweepSeconds,
  sweepSamples,
  sweepType,
  sweepDirection,
  sweepOnce,
  sweepLevel,
  sweepPan,
};

// A key and the command-line option it stands for: "a.freq" is --a-freq, and
// an option that switches a signal on with a value names that value ("--a
// WAVE" is a.wave, "--noise KIND" noise.kind). The value is what the option
// takes, read by the same reader.
struct KeyInfo {
  Setting setting;
  Signal signal;          // the signal the setting belongs to
  const char* key;        // "a.freq"
  const char* option;     // "--a-freq"
  const char* valueName;  // "HZ", as the option's help names it
};

// Every key, in the order status lists them.
std::span<const KeyInfo> keyTable();
const KeyInfo& keyInfo(Setting setting);
const KeyInfo* findKey(std::string_view key);

std::span<const Signal> allSignals();
const char* signalName(Signal signal);
std::optional<Signal> findSignal(std::string_view name);

// Reads `text` as the value of `setting` into `settings`, as its option
// reads it; throws UsageError naming the key.
void readValue(Setting setting, const std::string& text, SignalSettings& settings);
// The value as `get` answers it: a form the key takes back ("440", "10%",
// "sine", "on"); a sweep's length in the other unit is counted at the rate.
std::string valueText(Setting setting, const SignalSettings& settings, double sampleRate);
bool isOn(const SignalSettings& settings, Signal signal);
void setOn(SignalSettings& settings, Signal signal, bool on);

}  // namespace tonvale::control
