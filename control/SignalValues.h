#pragma once

#include <cstdint>
#include <string>

namespace tonvale::control {

// The values of the signal settings that only the signals know (a waveform, a
// noise, an MLS order, a sweep's length and shape), read one way for the
// command line's options and the remote commands alike, so the two take the
// same texts and refuse the same ones in the same words. `name` is the option
// or key the text was given for ("--a", "a.wave"); a text that is refused
// throws UsageError. The levels, pans and frequencies are read by
// base/ValueReading.h.

enum class NoiseKind { off, random, mls, psRand };

// sine, rect, triangle, saw: the periodic waveform codes.
int32_t readWaveform(const std::string& name, const std::string& text);
// 1 to 99 percent, as a fraction.
double readDutyCycle(const std::string& name, const std::string& text);
// -180 to 180 degrees, as cycles.
double readRelativePhase(const std::string& name, const std::string& text);
// random, mls, psrand.
NoiseKind readNoiseKind(const std::string& name, const std::string& text);
// white, pink: the noise filter codes.
int32_t readNoiseFilter(const std::string& name, const std::string& text);
// 5 to 20.
int32_t readMLSOrder(const std::string& name, const std::string& text);
// One of the offered lengths, in plain decimal digits.
int32_t readPsRandLength(const std::string& name, const std::string& text);
// A sweep's length in seconds; its count of samples depends on the rate
// (sweepSamplesAt).
double readSweepSeconds(const std::string& name, const std::string& text);
// A sweep's length in samples, 2 to 2147483647.
int64_t readSweepSamples(const std::string& name, const std::string& text);
// lin, log.
int32_t readSweepType(const std::string& name, const std::string& text);
// up, down, up-down, down-up.
int32_t readSweepDirection(const std::string& name, const std::string& text);

// The names the readers take, for a code ("sine" for the sine's).
std::string waveformName(int32_t waveform);
std::string noiseKindName(NoiseKind kind);
std::string noiseFilterName(int32_t filter);
std::string sweepTypeName(int32_t type);
std::string sweepDirectionName(int32_t direction);

// The rules that need the rate, for a sweep that is on. Seconds count as the
// sweep screen counts them: times the rate, truncated; a count outside a
// sweep's range is refused, naming `name`.
int32_t sweepSamplesAt(const std::string& name, double seconds, double sampleRate);
// A logarithmic sweep divides by its bottom and takes the log of top over
// bottom: a 0 Hz end would put it near DC for most of its time, and equal
// ends make it silent. `from` and `to` name the two ends in the message.
void checkLogarithmicSweepEnds(int32_t type, double bottom, double top, const std::string& from,
                               const std::string& to);

}  // namespace tonvale::control
