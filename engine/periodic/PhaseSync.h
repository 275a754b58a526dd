#pragma once

#include "engine/TwoPi.h"

namespace tonvale::periodic {

// Where a signal that starts, or changes waveform, while the other runs is
// placed. A leads B by r cycles; between a sine and a signal that is not, the
// non-sine runs a fixed number of samples ahead of the sine (13; a triangle
// placed by its waveform switch 12 when it is A and 11 when it is B). B's
// non-sine waveforms are read oB = T + r/fB behind B's own clock, so r already
// reaches them through oB and appears in no clock below; it is added where B is
// a sine or A is placed against a sine. Every frequency or rate of 0 turns the
// terms that would divide by it into 0, so no result is ever infinite.

inline constexpr double kSineLeadSamples = 13.0;
inline constexpr double kTriangleALeadSamples = 12.0;
inline constexpr double kTriangleBLeadSamples = 11.0;

struct SyncInputs {
  double frequencyA = 0.0;
  double frequencyB = 0.0;
  double relativePhase = 0.0;  // r, cycles; positive makes B lag A
  double samplePeriod = 0.0;   // T
  double sampleRate = 0.0;     // fs
};

// x - trunc(x): keeps the sign of x.
double fractionalPart(double x);

// A placed against a sine B (phase of B in radians).
double clockOfAFromSineB(const SyncInputs& in, double phaseB, double leadSamples);
double phaseOfAFromSineB(const SyncInputs& in, double phaseB);
// A placed against a rectangle, triangle or sawtooth B (clock of B in seconds).
double clockOfAFromClockB(const SyncInputs& in, double clockB);
double phaseOfAFromClockB(const SyncInputs& in, double clockB);
// B placed against a sine A.
double clockOfBFromSineA(const SyncInputs& in, double phaseA, double leadSamples);
double phaseOfBFromSineA(const SyncInputs& in, double phaseA);
// B placed against a rectangle, triangle or sawtooth A.
double clockOfBFromClockA(const SyncInputs& in, double clockA);
double phaseOfBFromClockA(const SyncInputs& in, double clockA);

}  // namespace tonvale::periodic
