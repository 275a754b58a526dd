/*
 * Turns the command line's sweep options into a configured sweep generator, in two steps. While
 * the parser runs, the registered readers store each value in the caller's SweepOptions and refuse
 * what they can judge without the sample rate. Once the rate is known, makeSweepGenerator checks
 * the frequencies against it, resolves the length to samples and hands the values to the
 * generator. The SweepOptions object is held by reference from registration on, so it has to
 * outlive the parsing.
 */
#include "cli/SweepOptions.h"

#include <string>

#include "cli/ValueParsing.h"
#include "control/SignalValues.h"
#include "engine/sweep/SweepPath.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale::cli {
namespace {

// Seconds count as the sweep screen counts them: times the rate, truncated.
int32_t sweepSamples(const SweepOptions& options, double sampleRate) {
  // Negative seconds, as in the default -1, mean that no length in seconds was given, so the
  // sample count stands as it is. 0 seconds still counts as given and goes through the conversion.
  if (options.seconds < 0.0) return static_cast<int32_t>(options.samples);
  return control::sweepSamplesAt("--sweep-seconds", options.seconds, sampleRate);
}

}  // namespace

void addSweepOptions(CLI::App& command, SweepOptions& options) {
  // Only this flag brings a generator about: the other options given without it are still parsed
  // and can be refused, but makeSweepGenerator then returns null.
  command.add_flag("--sweep", options.on, "Switch the sweep on");
  addParsedOption(
      command, "--sweep-from", options.bottomFrequency,
      [&options](const std::string& option, const std::string& text) {
        // Recorded here rather than by comparing with the default, so that a typed --sweep-from 0
        // still counts as given.
        options.bottomGiven = true;
        return parseFrequency(option, text);
      },
      "HZ",
      "Bottom frequency of the sweep in Hz, up to half the rate; above 0 for a log "
      "sweep (default 0)");
  addParsedOption(
      command, "--sweep-to", options.topFrequency,
      [&options](const std::string& option, const std::string& text) {
        options.topGiven = true;
        return parseFrequency(option, text);
      },
      "HZ",
      "Top frequency of the sweep in Hz, up to half the rate; below the bottom the "
      "sweep falls (default 10000)");
  auto* seconds = addParsedOption(
      command, "--sweep-seconds", options.seconds, control::readSweepSeconds, "SECONDS",
      "Length of one one-way sweep in seconds (times the rate, truncated)");
  auto* samples =
      addParsedOption(command, "--sweep-samples", options.samples, control::readSweepSamples,
                      "SAMPLES", "Length of one one-way sweep in samples (default 48000)");
  // Both set the same length, and sweepSamples would let the seconds win without a word, so the
  // two cannot be given together.
  seconds->excludes(samples);
  samples->excludes(seconds);
  addParsedOption(command, "--sweep-type", options.type, control::readSweepType, "TYPE",
                  "Sweep type: lin or log (default lin)");
  addParsedOption(command, "--sweep-direction", options.direction, control::readSweepDirection,
                  "DIRECTION", "Sweep direction: up, down, up-down or down-up (default up)");
  command.add_flag("--sweep-once", options.once, "Stop after one sweep instead of repeating");
  // Stored as a factor of full scale, not as typed: 10 and -20dB both become 0.1, which is also
  // the default.
  addParsedOption(command, "--sweep-level", options.level, parseLevel, "LEVEL",
                  "Level of the sweep: percent of full scale (50, 50%) or dBFS (-20dB, -20dBFS), "
                  "up to 1000 or +20dB (default 10)");
  addParsedOption(command, "--sweep-pan", options.pan, parsePan, "PAN",
                  "Pan of the sweep from -100 (channel 1 only) to 100 (channel 2 only) "
                  "(default 0)");
  addParsedOption(
      command, "--sweep-taper", options.taperMilliseconds,
      [](const std::string& option, const std::string& text) {
        // Both ends are accepted. The value stays in milliseconds here; makeSweepGenerator turns
        // it into seconds, 50 into 0.05.
        return parseNumber(option, text, 0.0, 10000.0, "a taper is 0 to 10000 milliseconds");
      },
      "MS",
      "Fade each one-way sweep in from silence at its start and out to silence at its end, "
      "along a raised cosine of MS milliseconds; a single two-way sweep fades at its start "
      "and end only (default 0: no taper)");
  addParsedOption(
      command, "--sweep-phase", options.zeroPhase,
      [](const std::string& option, const std::string& text) {
        return parseChoice<bool>(option, text, {{"formula", false}, {"zero", true}});
      },
      "PHASE",
      "Phase of the sweep at its start point: formula, as the sweep's phase formula gives it "
      "(a log sweep's first sample is then not 0), or zero, so that the first sample is 0 "
      "(default formula)");
  addParsedOption(
      command, "--sweep-gap", options.gapSeconds,
      [](const std::string& option, const std::string& text) {
        return parseNumber(option, text, 0.0, 60.0, "a gap is 0 to 60 seconds");
      },
      "SECONDS",
      "Silence before and after each sweep, in seconds (rounded to the nearest sample), 0 to "
      "60; a single sweep switches off after its silence (default 0)");
}

std::unique_ptr<ZEBGenerator> makeSweepGenerator(const SweepOptions& options, double sampleRate) {
  if (!options.on) return nullptr;
  // The checks and the length conversion come before the generator is made, so a refused value
  // never leaves one half configured.
  control::checkLogarithmicSweepEnds(options.type, options.bottomFrequency, options.topFrequency,
                                     "--sweep-from", "--sweep-to");
  checkFrequency("--sweep-from", options.bottomFrequency, sampleRate, options.bottomGiven);
  checkFrequency("--sweep-to", options.topFrequency, sampleRate, options.topGiven);
  const int32_t samples = sweepSamples(options, sampleRate);

  auto sweep = makeGenerator<ZEBSweptSine>();
  sweep->setSampleRate(sampleRate);
  sweep->setBottomFrequency(options.bottomFrequency);
  sweep->setTopFrequency(options.topFrequency);
  sweep->setSweepDuration(samples);
  // The length above is in samples either way; the type tells which option it came from, 0 for
  // seconds and 1 for samples. So 2 seconds at a rate of 44100 arrive as 88200 with type 0.
  sweep->setSweepDurationType(options.seconds < 0.0 ? 1 : 0);
  sweep->setSweepType(options.type);
  sweep->setSweepDirection(options.direction);
  sweep->setSweepRepeat(options.once ? 0 : 1);
  sweep->setSignalAmplitude(options.level);
  sweep->setPanValue(options.pan);
  sweep->setTaperSeconds(options.taperMilliseconds * 0.001);
  sweep->setStartsAtZeroPhase(options.zeroPhase);
  sweep->setGapSeconds(options.gapSeconds);
  // At its start point, then on: frame 0 is the first sample of the sweep.
  sweep->resetSweepTime();
  sweep->setRunningState(1);
  return sweep;
}

}  // namespace tonvale::cli
