#include "cli/SweepOptions.h"

#include <sstream>
#include <string>

#include "base/SaturatingConversion.h"
#include "cli/UsageError.h"
#include "cli/ValueParsing.h"
#include "engine/sweep/SweepPath.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale::cli {
namespace {

// A sweep needs two positions to go from one frequency to the other, and its
// length is a signed 32-bit sample count.
constexpr int64_t kShortestSweep = 2;
constexpr int64_t kLongestSweep = 2147483647;

std::string sweepLengthRange() {
  return "a sweep is " + std::to_string(kShortestSweep) + " to " + std::to_string(kLongestSweep) +
         " samples long";
}

// Seconds count as the sweep screen counts them: times the rate, truncated.
int32_t sweepSamples(const SweepOptions& options, double sampleRate) {
  if (options.seconds < 0.0) return static_cast<int32_t>(options.samples);
  const int64_t samples = truncToInt64(options.seconds * sampleRate);
  if (samples < kShortestSweep || samples > kLongestSweep) {
    std::ostringstream message;
    message << "--sweep-seconds: " << options.seconds << " s at " << sampleRate
            << " Hz is out of range; " << sweepLengthRange();
    throw UsageError(message.str());
  }
  return static_cast<int32_t>(samples);
}

double parseFrequency(const std::string& option, const std::string& text) {
  return parseNumber(option, text, -1e9, 1e9, "a frequency is 0 Hz up to half the sample rate");
}

}  // namespace

void addSweepOptions(CLI::App& command, SweepOptions& options) {
  command.add_flag("--sweep", options.on, "Switch the sweep on");
  addParsedOption(command, "--sweep-from", options.bottomFrequency, parseFrequency,
                  "Bottom frequency of the sweep in Hz (default 0)");
  addParsedOption(command, "--sweep-to", options.topFrequency, parseFrequency,
                  "Top frequency of the sweep in Hz; below the bottom the sweep falls "
                  "(default 10000)");
  auto* seconds = addParsedOption(
      command, "--sweep-seconds", options.seconds,
      [](const std::string& option, const std::string& text) {
        return parseNumber(option, text, 0.0, 1e9, sweepLengthRange() + ", given in seconds");
      },
      "Length of one one-way sweep in seconds (times the rate, truncated)");
  auto* samples = addParsedOption(
      command, "--sweep-samples", options.samples,
      [](const std::string& option, const std::string& text) {
        return parseInteger(option, text, kShortestSweep, kLongestSweep);
      },
      "Length of one one-way sweep in samples (default 48000)");
  seconds->excludes(samples);
  samples->excludes(seconds);
  addParsedOption(
      command, "--sweep-type", options.type,
      [](const std::string& option, const std::string& text) {
        return parseChoice<int>(option, text, {{"lin", kSweepLinear}, {"log", kSweepLogarithmic}});
      },
      "Sweep type: lin or log (default lin)");
  addParsedOption(
      command, "--sweep-direction", options.direction,
      [](const std::string& option, const std::string& text) {
        return parseChoice<int>(option, text,
                                {{"up", kSweepUp},
                                 {"down", kSweepDown},
                                 {"up-down", kSweepUpThenDown},
                                 {"down-up", kSweepDownThenUp}});
      },
      "Sweep direction: up, down, up-down or down-up (default up)");
  command.add_flag("--sweep-once", options.once, "Stop after one sweep instead of repeating");
  addParsedOption(command, "--sweep-level", options.level, parseLevel,
                  "Level of the sweep: percent of full scale, or dBFS as -20dB (default 10)");
  addParsedOption(command, "--sweep-pan", options.pan, parsePan,
                  "Pan of the sweep: -100 channel 1 only .. 100 channel 2 only (default 0)");
}

std::unique_ptr<ZEBGenerator> makeSweepGenerator(const SweepOptions& options, double sampleRate) {
  if (!options.on) return nullptr;
  checkFrequency("--sweep-from", options.bottomFrequency, sampleRate);
  checkFrequency("--sweep-to", options.topFrequency, sampleRate);
  const int32_t samples = sweepSamples(options, sampleRate);

  auto sweep = makeGenerator<ZEBSweptSine>();
  sweep->setSampleRate(sampleRate);
  sweep->setBottomFrequency(options.bottomFrequency);
  sweep->setTopFrequency(options.topFrequency);
  sweep->setSweepDuration(samples);
  sweep->setSweepDurationType(options.seconds < 0.0 ? 1 : 0);
  sweep->setSweepType(options.type);
  sweep->setSweepDirection(options.direction);
  sweep->setSweepRepeat(options.once ? 0 : 1);
  sweep->setSignalAmplitude(options.level);
  sweep->setPanValue(options.pan);
  // At its start point, then on: frame 0 is the first sample of the sweep.
  sweep->resetSweepTime();
  sweep->setRunningState(1);
  return sweep;
}

}  // namespace tonvale::cli
