#include "engine/periodic/PhaseSync.h"

#include <cmath>

namespace tonvale::periodic {
namespace {

// Cycles of a signal at frequency f as seconds; 0 Hz has no period to fill.
double cyclesToSeconds(double cycles, double f) noexcept {
  return f != 0.0 ? cycles / f : 0.0;
}

// A number of output samples as seconds.
double samplesToSeconds(double samples, const SyncInputs& in) noexcept {
  return in.sampleRate != 0.0 ? samples / in.sampleRate : 0.0;
}

// A number of output samples as cycles of a signal at frequency f.
double samplesToCycles(double samples, double f, const SyncInputs& in) noexcept {
  return in.sampleRate != 0.0 ? samples * f / in.sampleRate : 0.0;
}

// Where in its cycle a non-sine signal stands: its clock times its frequency.
double cycleOfClock(double clock, double f) noexcept {
  return fractionalPart(clock * f);
}

// Where in its cycle a sine stands.
double cycleOfPhase(double phase) noexcept {
  return fractionalPart(phase / kTwoPi);
}

}  // namespace

double fractionalPart(double x) noexcept {
  return x - std::trunc(x);
}

double clockOfAFromSineB(const SyncInputs& in, double phaseB, double leadSamples) noexcept {
  return cyclesToSeconds(cycleOfPhase(phaseB) + in.relativePhase, in.frequencyB) +
         samplesToSeconds(leadSamples, in);
}

double phaseOfAFromSineB(const SyncInputs& in, double phaseB) noexcept {
  return phaseB + kTwoPi * in.relativePhase;
}

// B's waveform is read at (clock - T - r/fB), so it stands T and r behind its
// clock: A's clock one sample period behind B's clock puts A r cycles ahead.
double clockOfAFromClockB(const SyncInputs& in, double clockB) noexcept {
  return cyclesToSeconds(cycleOfClock(clockB, in.frequencyB), in.frequencyB) - in.samplePeriod;
}

// A sine A placed against B as read (one sample period behind B's clock, then r
// cycles), and 13 samples behind it, since the non-sine B leads the sine.
double phaseOfAFromClockB(const SyncInputs& in, double clockB) noexcept {
  return kTwoPi * (cycleOfClock(clockB, in.frequencyB) -
                   samplesToCycles(kSineLeadSamples + 1.0, in.frequencyB, in));
}

// B's read offset (T + r/fB) is added to the lead, so that B as read stands the
// lead ahead of A minus r cycles.
double clockOfBFromSineA(const SyncInputs& in, double phaseA, double leadSamples) noexcept {
  return cyclesToSeconds(cycleOfPhase(phaseA), in.frequencyA) +
         samplesToSeconds(leadSamples + 1.0, in);
}

double phaseOfBFromSineA(const SyncInputs& in, double phaseA) noexcept {
  return phaseA - kTwoPi * in.relativePhase;
}

double clockOfBFromClockA(const SyncInputs& in, double clockA) noexcept {
  return cyclesToSeconds(cycleOfClock(clockA, in.frequencyA), in.frequencyA) + in.samplePeriod;
}

// A sine B has no read offset, so r is taken here in cycles.
double phaseOfBFromClockA(const SyncInputs& in, double clockA) noexcept {
  return kTwoPi * (cycleOfClock(clockA, in.frequencyA) - in.relativePhase -
                   samplesToCycles(kSineLeadSamples, in.frequencyA, in));
}

}  // namespace tonvale::periodic
