#include "cli/PeriodicOptions.h"

#include <utility>

#include "cli/ValueParsing.h"
#include "control/SignalValues.h"
#include "engine/periodic/ZEBPeriodicSignal.h"

namespace tonvale::cli {
namespace {

void addOneSignalOptions(CLI::App& command, const std::string& letter,
                         PeriodicSignalOptions& signal) {
  const std::string prefix = "--" + letter;
  const std::string name = letter == "a" ? "A" : "B";
  addParsedOption(command, prefix, signal.waveform, control::readWaveform, "WAVE",
                  "Switch signal " + name + " on: sine, rect, triangle or saw");
  addParsedOption(
      command, prefix + "-freq", signal.frequency,
      [&signal](const std::string& option, const std::string& text) {
        signal.frequencyGiven = true;
        return parseFrequency(option, text);
      },
      "HZ",
      "Frequency of " + name + " in Hz, as 1000, 1k or 2.5kHz, up to half the rate " +
          "(default 1000)");
  addParsedOption(command, prefix + "-level", signal.level, parseLevel, "LEVEL",
                  "Level of " + name +
                      ": percent of full scale (50, 50%) or dBFS (-20dB, -20dBFS), up to 1000 "
                      "or +20dB (default 10)");
  addParsedOption(
      command, prefix + "-pan", signal.pan, parsePan, "PAN",
      "Pan of " + name + " from -100 (channel 1 only) to 100 (channel 2 only) " + "(default 0)");
  addParsedOption(command, prefix + "-duty", signal.dutyCycle, control::readDutyCycle, "PERCENT",
                  "Duty cycle of " + name + "'s rectangle, 1 to 99 percent (default 50)");
}

}  // namespace

void addPeriodicOptions(CLI::App& command, PeriodicOptions& options) {
  addOneSignalOptions(command, "a", options.a);
  addOneSignalOptions(command, "b", options.b);
  addParsedOption(command, "--b-phase", options.relativePhaseCycles, control::readRelativePhase,
                  "DEGREES",
                  "Relative phase of B against A, -180 to 180 degrees; positive values make B lag "
                  "(default 0)");
}

std::unique_ptr<ZEBGenerator> makePeriodicGenerator(const PeriodicOptions& options,
                                                    double sampleRate) {
  if (options.a.waveform < 0 && options.b.waveform < 0) return nullptr;
  // Only a signal that is on must fit the rate: B's unused default of 1000 Hz
  // must not refuse a render of A alone at 1500 Hz.
  for (const auto& [name, signal] : {std::pair{"--a-freq", &options.a}, {"--b-freq", &options.b}}) {
    if (signal->waveform >= 0) {
      checkFrequency(name, signal->frequency, sampleRate, signal->frequencyGiven);
    }
  }
  auto generator = makeGenerator<ZEBPeriodicSignal>();
  generator->setSamplePeriod(1.0 / sampleRate);
  const PeriodicSignalOptions& a = options.a;
  const PeriodicSignalOptions& b = options.b;
  generator->setSignalType(a.waveform < 0 ? ZEBPeriodicSignal::kSine : a.waveform);
  generator->setSignalType2(b.waveform < 0 ? ZEBPeriodicSignal::kSine : b.waveform);
  generator->setFundamentalFrequency(a.frequency, 0);
  generator->setFundamentalFrequency(b.frequency, 1);
  generator->setSignalAmplitude(a.level);
  generator->setSignalAmplitude2(b.level);
  generator->setPanValue(a.pan);
  generator->setPanValue2(b.pan);
  generator->setRectangularDutyCycle(a.dutyCycle);
  generator->setRectangularDutyCycle2(b.dutyCycle);
  generator->setInitialPhaseB(options.relativePhaseCycles);
  // Reset, then switch on A and B in that order: frame 0 is then exactly as
  // configured, each sine at its exact increment and B placed against A.
  generator->resetGenerator();
  if (a.waveform >= 0) generator->switchSignalOn(0, true);
  if (b.waveform >= 0) generator->switchSignalOn(1, true);
  return generator;
}

}  // namespace tonvale::cli
