/*
 * Turns the text of signal settings into codes and numbers, and codes back into their names. One
 * table per choice setting serves both directions, so a reader and its name function stay in step
 * when an entry is added. Readers judge a value alone; sweepSamplesAt and
 * checkLogarithmicSweepEnds come after them, once the sample rate, or the sweep's type and both
 * ends, are known. A value that breaks a rule ends in an exception, not in a clamped value.
 */
#include "control/SignalValues.h"

#include <array>

#include "base/SaturatingConversion.h"
#include "base/UsageError.h"
#include "base/ValueReading.h"
#include "engine/noise/MLSTables.h"
#include "engine/noise/PsRandLengths.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/SweepPath.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale::control {
namespace {

constexpr std::array<Choice<int32_t>, 4> kWaveforms{{{"sine", ZEBPeriodicSignal::kSine},
                                                     {"rect", ZEBPeriodicSignal::kRectangle},
                                                     {"triangle", ZEBPeriodicSignal::kTriangle},
                                                     {"saw", ZEBPeriodicSignal::kSawtooth}}};
// NoiseKind::off has no entry, so "off" is not a text this table offers and
// noiseKindName(NoiseKind::off) gives "?".
constexpr std::array<Choice<NoiseKind>, 3> kNoiseKinds{
    {{"random", NoiseKind::random}, {"mls", NoiseKind::mls}, {"psrand", NoiseKind::psRand}}};
constexpr std::array<Choice<int32_t>, 2> kNoiseFilters{
    {{"white", kNoiseFilterWhite}, {"pink", kNoiseFilterPink}}};
constexpr std::array<Choice<int32_t>, 2> kSweepTypes{
    {{"lin", kSweepLinear}, {"log", kSweepLogarithmic}}};
constexpr std::array<Choice<int32_t>, 4> kSweepDirections{{{"up", kSweepUp},
                                                           {"down", kSweepDown},
                                                           {"up-down", kSweepUpThenDown},
                                                           {"down-up", kSweepDownThenUp}}};

// A sweep needs two positions to go from one frequency to the other, and its
// length is a signed 32-bit sample count.
constexpr int64_t kShortestSweep = 2;
constexpr int64_t kLongestSweep = 2147483647;

std::string sweepLengthRange() {
  return "a sweep is " + std::to_string(kShortestSweep) + " to " + std::to_string(kLongestSweep) +
         " samples long";
}

// First match wins. Code is deduced from `code` and must be the type the table was built with,
// since each entry is bound as Choice<Code>.
template <typename Code, typename Choices>
std::string nameOf(const Choices& choices, Code code) {
  for (const Choice<Code>& choice : choices) {
    if (choice.code == code) return choice.name;
  }
  return "?";
}

}  // namespace

int32_t readWaveform(const std::string& name, const std::string& text) {
  return parseChoiceOf<int32_t>(name, text, kWaveforms);
}

// The limits apply to the percent as typed, before scaling: 25 passes as 25 and becomes 0.25.
double readDutyCycle(const std::string& name, const std::string& text) {
  return parseNumber(name, text, 1.0, 99.0, "a duty cycle is 1 to 99 percent") * 0.01;
}

// A whole turn is 1, so 90 degrees becomes 0.25 and the limits become -0.5 and 0.5.
double readRelativePhase(const std::string& name, const std::string& text) {
  return parseNumber(name, text, -180.0, 180.0, "a relative phase is -180 to 180 degrees") / 360.0;
}

NoiseKind readNoiseKind(const std::string& name, const std::string& text) {
  return parseChoiceOf<NoiseKind>(name, text, kNoiseKinds);
}

int32_t readNoiseFilter(const std::string& name, const std::string& text) {
  return parseChoiceOf<int32_t>(name, text, kNoiseFilters);
}

int32_t readMLSOrder(const std::string& name, const std::string& text) {
  return static_cast<int32_t>(parseInteger(name, text, kMLSMinimumOrder, kMLSMaximumOrder));
}

// Only the offered lengths, written as plain decimal numbers.
int32_t readPsRandLength(const std::string& name, const std::string& text) {
  std::string accepted = "one of";
  for (int32_t length : kPsRandLengths) {
    if (text == std::to_string(length)) return length;
    // Collects the lengths passed over, so the list is complete exactly when none matched: a space
    // before the first, a comma before the rest.
    accepted += (length == kPsRandLengths.front() ? " " : ", ") + std::to_string(length);
  }
  refuseValue(name, text, accepted);
}

// A loose first limit only, as the real one depends on the rate. 0 s comes to 0 samples at any
// rate, so sweepSamplesAt refuses it; the message therefore quotes the range in samples.
double readSweepSeconds(const std::string& name, const std::string& text) {
  return parseNumber(name, text, 0.0, 1e9, sweepLengthRange() + ", given in seconds");
}

int64_t readSweepSamples(const std::string& name, const std::string& text) {
  return parseInteger(name, text, kShortestSweep, kLongestSweep);
}

int32_t readSweepType(const std::string& name, const std::string& text) {
  return parseChoiceOf<int32_t>(name, text, kSweepTypes);
}

int32_t readSweepDirection(const std::string& name, const std::string& text) {
  return parseChoiceOf<int32_t>(name, text, kSweepDirections);
}

std::string waveformName(int32_t waveform) {
  return nameOf(kWaveforms, waveform);
}

std::string noiseKindName(NoiseKind kind) {
  return nameOf(kNoiseKinds, kind);
}

std::string noiseFilterName(int32_t filter) {
  return nameOf(kNoiseFilters, filter);
}

std::string sweepTypeName(int32_t type) {
  return nameOf(kSweepTypes, type);
}

std::string sweepDirectionName(int32_t direction) {
  return nameOf(kSweepDirections, direction);
}

int32_t sweepSamplesAt(const std::string& name, double seconds, double sampleRate) {
  // Counted in 64 bits because the seconds can go far past 32: 1e9 s at 48000 Hz is 4.8e13
  // samples. Truncation matters at the short end: 0.00004 s at 48000 Hz is 1.92, counts as 1 and
  // is refused.
  const int64_t samples = truncToInt64(seconds * sampleRate);
  if (samples < kShortestSweep || samples > kLongestSweep) {
    // Gives the range in seconds at this rate too: at 48000 Hz the longest is 2147483647 / 48000,
    // about 44739 s.
    throw UsageError(name + ": " + formatValue(seconds) + " s is " + countOf(samples, "sample") +
                     " at " + formatValue(sampleRate) + " Hz; " + sweepLengthRange() + " (" +
                     formatValue(static_cast<double>(kShortestSweep) / sampleRate, 6) + " to " +
                     formatValue(static_cast<double>(kLongestSweep) / sampleRate, 6) + " s)");
  }
  // The test above leaves 2 to 2147483647, so the cast cannot overflow.
  return static_cast<int32_t>(samples);
}

void checkLogarithmicSweepEnds(int32_t type, double bottom, double top, const std::string& from,
                               const std::string& to) {
  if (type != kSweepLogarithmic) return;
  // The bottom is tested first, so 0 Hz at both ends is reported against `from`, and the equality
  // test below sees only nonzero ends.
  if (bottom == 0.0) {
    throw UsageError(from +
                     ": a logarithmic sweep from 0 Hz (the default bottom) would start at 1e-6 Hz "
                     "and spend most of its time near DC; a log sweep starts above 0 Hz, "
                     "typically " +
                     from + " 20");
  }
  if (top == 0.0) {
    throw UsageError(to +
                     ": a logarithmic sweep to 0 Hz would spend most of its time near DC; a log "
                     "sweep ends above 0 Hz, typically " +
                     to + " 20000");
  }
  if (bottom == top) {
    throw UsageError(to + ": a logarithmic sweep from " + formatValue(bottom) + " Hz to " +
                     formatValue(top) +
                     " Hz is silent; a log sweep takes two different frequencies (a lin sweep "
                     "with equal ends is a steady tone)");
  }
}

}  // namespace tonvale::control
