/*
 * Sets up engine generators with fixed settings and pairs them with the checks their output must
 * pass. A builder for periodic, noise or sweep signals configures one generator, resets it, starts
 * it, moves it into a SoakSignal and points the matching mix slot at it. The same setup values
 * then yield the checks: a peak bound from level and pan, and where they apply an exact repetition
 * length, a sine phase reference or a look at internal state. The mix slot and the checks'
 * callbacks refer to the generator without owning it, so they are valid just as long as the
 * SoakSignal that holds it.
 */
#include "soak/SoakSignals.h"

#include <cmath>

#include "engine/PanLaw.h"
#include "engine/TwoPi.h"
#include "engine/noise/MLSTables.h"
#include "engine/noise/PinkFilter.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/SweepPath.h"
#include "engine/sweep/ZEBSweptSine.h"

namespace tonvale::soak {
namespace {

constexpr double kSamplePeriod = 1.0 / kSoakRate;
// The sine's phase may stray this far from the exact one over the whole run.
constexpr double kPhaseToleranceCycles = 1e-6;

std::array<double, 2> gainsOf(double level, double pan) {
  double gains[2];
  panScale(level, pan, kPanLinearSplit, gains);
  return {gains[0], gains[1]};
}

std::array<double, 2> scaled(std::array<double, 2> gains, double factor) {
  return {gains[0] * factor, gains[1] * factor};
}

// A channel with a bound of zero is one the signal does not reach, so NeverSilent is told not to
// expect sound there: bounds {0.7, 0} give {true, false}.
void addBoundAndSound(SoakSignal& signal, std::array<double, 2> bounds) {
  signal.checks.push_back(std::make_unique<PeakBound>(bounds));
  signal.checks.push_back(
      std::make_unique<NeverSilent>(std::array<bool, 2>{bounds[0] > 0, bounds[1] > 0}, kSoakRate));
}

struct PeriodicSetup {
  int32_t waveform;
  int32_t frequency;  // whole hertz, for the exact phase reference
  double level;
  double pan;
  double dutyCycle;
};

// A on channel 1 and B on channel 2 (pans -1 and +1), so that each channel's
// bound is one signal's level; switched on as the command line does it.
SoakSignal periodicSignal(std::string name, PeriodicSetup a, PeriodicSetup b) {
  auto generator = makeGenerator<ZEBPeriodicSignal>();
  ZEBPeriodicSignal& g = *generator;
  g.setSamplePeriod(kSamplePeriod);
  g.setSignalType(a.waveform);
  g.setSignalType2(b.waveform);
  g.setFundamentalFrequency(a.frequency, 0);
  g.setFundamentalFrequency(b.frequency, 1);
  g.setSignalAmplitude(a.level);
  g.setSignalAmplitude2(b.level);
  g.setPanValue(a.pan);
  g.setPanValue2(b.pan);
  g.setRectangularDutyCycle(a.dutyCycle);
  g.setRectangularDutyCycle2(b.dutyCycle);
  // The reset follows the settings and precedes the switches, so both signals start at frame 0
  // with their final values.
  g.resetGenerator();
  g.switchSignalOn(0, true);
  g.switchSignalOn(1, true);

  // Moving the pointer leaves the generator where it is on the heap, so g still refers to it. The
  // lambdas below capture that object, not the local name, and outlive this function.
  SoakSignal signal{std::move(name), std::move(generator), {}, {}};
  signal.sources.periodic = &g;
  const auto gainsA = gainsOf(a.level, a.pan);
  const auto gainsB = gainsOf(b.level, b.pan);
  // Both signals may peak in the same frame, so the bound is the sum of their gains. With A at 0.8
  // on channel 1 and B at 0.6 on channel 2 it is {0.8, 0.6}.
  addBoundAndSound(signal, {gainsA[0] + gainsB[0], gainsA[1] + gainsB[1]});
  signal.checks.push_back(std::make_unique<FiniteState>([&g](std::vector<double>& values) {
    for (int k = 0; k < 2; ++k) {
      values.insert(values.end(), {g.phase(k), g.freq(k), g.sineTime(k), g.triangleValue(k)});
    }
  }));
  // The exact reference exists for sines alone. The generator's phase is in radians, and dividing
  // by two pi gives the cycles in which the tolerance is stated.
  for (int k = 0; k < 2; ++k) {
    const PeriodicSetup& s = k == 0 ? a : b;
    if (s.waveform != ZEBPeriodicSignal::kSine) continue;
    signal.checks.push_back(std::make_unique<SinePhase>(
        [&g, k] { return g.phase(k) / kTwoPi; }, s.frequency, kSoakRate, kPhaseToleranceCycles));
  }
  return signal;
}

enum class Noise { random, mls, psRand };

// The order and the length are handed to the generator whatever the kind, so the defaults must be
// valid settings even for signals that don't use them.
struct NoiseSetup {
  Noise kind;
  int32_t filter;
  double level;
  double pan;
  int32_t mlsOrder = 16;
  int32_t psRandLength = 8000;
};

SoakSignal noiseSignal(std::string name, const NoiseSetup& s) {
  auto generator = makeGenerator<ZEBNoiseSignal>();
  ZEBNoiseSignal& n = *generator;
  n.setSamplePeriod(kSamplePeriod);
  // The setter counts from the smallest order, so the order itself must not be passed.
  n.setSequenceLengthMLS(s.mlsOrder - kMLSMinimumOrder);
  n.setSequenceLengthPsRand(s.psRandLength);
  n.resetGenerator();
  // The input each signal feeds its filter, at its peak: the random draws
  // enter pink as u - 0.5, the sequences as they are.
  double pinkInputPeak = 1.0;
  double pinkGain = 0.0;
  // Just the chosen noise is set running, which keeps the bound free of the other two.
  switch (s.kind) {
    case Noise::random:
      n.setFilterType(s.filter);
      n.setSignalAmplitude(s.level);
      n.setPanValue(s.pan);
      n.setRunningState(1);
      pinkInputPeak = 0.5;
      pinkGain = kPinkGainRandom;
      break;
    case Noise::mls:
      n.setFilterTypeMLS(s.filter);
      n.setSignalAmplitudeMLS(s.level);
      n.setPanValueMLS(s.pan);
      n.setRunningStateMLS(1);
      pinkGain = kPinkGainMLS;
      break;
    case Noise::psRand:
      n.setFilterTypePsRand(s.filter);
      n.setSignalAmplitudePsRand(s.level);
      n.setPanValuePsRand(s.pan);
      n.setRunningStatePsRand(1);
      pinkGain = kPinkGainPsRand;
      break;
  }
  SoakSignal signal{std::move(name), std::move(generator), {}, {}};
  signal.sources.noise = &n;
  const auto gains = gainsOf(s.level, s.pan);
  const bool pink = s.filter == kNoiseFilterPink;
  addBoundAndSound(signal,
                   pink ? scaled(gains, pinkGain * pinkFilterGainBound() * pinkInputPeak) : gains);
  // White sequences repeat bit for bit, order 20 after 2^20 - 1 = 1048575 frames. Pink output also
  // depends on the filter's memory, so no exact period is demanded of it.
  if (!pink && s.kind == Noise::mls) {
    signal.checks.push_back(
        std::make_unique<ExactRepetition>("MLS period", (int64_t{1} << s.mlsOrder) - 1));
  } else if (!pink && s.kind == Noise::psRand) {
    signal.checks.push_back(
        std::make_unique<ExactRepetition>("pseudo-random period", s.psRandLength));
  }
  return signal;
}

struct SweepSetup {
  int32_t type;
  int32_t direction;
  double bottom;
  double top;
  int32_t samples;
  double level;
  double pan;
  double cosineLevel;  // 0: no quadrature component
  double cosinePan;
};

// How many frames one whole repeated sweep takes: steps from its start point
// until it restarts there.
int64_t sweepPeriod(int32_t direction, double top, double step) {
  SweepPlace place = sweepStartPlace(direction, top);
  // The count starts at 1 for the frame at the start point, and the advance that reports the end
  // is not counted: 47999 advances before it make 48000 frames.
  int64_t frames = 1;
  while (!advanceSweep(place, direction, top, step).ended) ++frames;
  return frames;
}

SoakSignal sweepSignal(std::string name, const SweepSetup& s) {
  auto generator = makeGenerator<ZEBSweptSine>();
  ZEBSweptSine& w = *generator;
  w.setSampleRate(kSoakRate);
  w.setBottomFrequency(s.bottom);
  w.setTopFrequency(s.top);
  w.setSweepDuration(s.samples);
  w.setSweepType(s.type);
  w.setSweepDirection(s.direction);
  w.setSweepRepeat(1);
  w.setSignalAmplitude(s.level);
  w.setPanValue(s.pan);
  // A level of 0 leaves the cosine off, and its gains then add nothing to the bound below.
  w.setRunningStateCosine(s.cosineLevel > 0.0);
  w.setSignalAmplitudeCosine(s.cosineLevel);
  w.setPanValueCosine(s.cosinePan);
  w.resetSweepTime();
  w.setRunningState(1);

  SoakSignal signal{std::move(name), std::move(generator), {}, {}};
  signal.sources.sweep = &w;
  const auto sine = gainsOf(s.level, s.pan);
  const auto cosine = gainsOf(s.cosineLevel, s.cosinePan);
  // Sine and cosine do not peak together, so the sum is a limit the output stays under rather than
  // a peak it reaches.
  addBoundAndSound(signal, {sine[0] + cosine[0], sine[1] + cosine[1]});
  signal.checks.push_back(std::make_unique<FiniteState>(
      [&w](std::vector<double>& values) { values.push_back(w.sweepTime()); }));
  const bool linear = s.type == kSweepLinear;
  // A linear sweep is counted in samples, so 48000 of them end at place 47999 with a step of 1.
  // The logarithmic one moves by the sample period up to the generator's own duration, which must
  // be read after the setters have run.
  const double top = linear ? s.samples - 1.0 : w.logSweepDuration();
  signal.checks.push_back(std::make_unique<ExactRepetition>(
      "sweep restart", sweepPeriod(s.direction, top, linear ? 1.0 : w.samplePeriod())));
  return signal;
}

}  // namespace

// Feeding 1 and then zeros yields the impulse response. An input whose signs match its terms makes
// them all add up: a response of 1, -0.5, 0.25 could reach 1.75.
double pinkFilterGainBound() {
  PinkFilter filter;
  double sum = std::fabs(filter.filter(1.0));
  // The slowest section decays by 0.99886 a frame: after 2^20 frames what is
  // left is below 1e-400.
  for (int frame = 1; frame < (1 << 20); ++frame) sum += std::fabs(filter.filter(0.0));
  // The filter's own rounding, a few steps of 2^-52 on a state near this sum,
  // is covered many times over.
  return sum * (1.0 + 1e-9);
}

std::vector<SoakSignal> makeSoakSignals() {
  using P = ZEBPeriodicSignal;
  std::vector<SoakSignal> signals;
  // 997 shares no factor with 48000, so the sine returns to the same phase only after 48000
  // frames; the 1000 Hz rectangle below does so after 48.
  signals.push_back(periodicSignal("periodic: sine A 997 Hz, triangle B 441 Hz",
                                   {P::kSine, 997, 0.8, -1.0, 0.5},
                                   {P::kTriangle, 441, 0.6, 1.0, 0.5}));
  signals.push_back(periodicSignal("periodic: rectangle A 1000 Hz 25 %, sawtooth B 3001 Hz",
                                   {P::kRectangle, 1000, 0.9, -1.0, 0.25},
                                   {P::kSawtooth, 3001, 0.7, 1.0, 0.5}));
  signals.push_back(
      noiseSignal("noise: random, white", {Noise::random, kNoiseFilterWhite, 0.7, -0.5}));
  signals.push_back(
      noiseSignal("noise: random, pink", {Noise::random, kNoiseFilterPink, 1.0, -1.0}));
  signals.push_back(
      noiseSignal("noise: MLS order 20, white", {Noise::mls, kNoiseFilterWhite, 0.5, 0.0, 20}));
  signals.push_back(
      noiseSignal("noise: MLS order 16, pink", {Noise::mls, kNoiseFilterPink, 0.5, 0.3, 16}));
  // The 16 is the MLS order, unused by this noise and given just to reach the length that follows
  // it.
  signals.push_back(noiseSignal("noise: pseudo-random 48000, white",
                                {Noise::psRand, kNoiseFilterWhite, 0.5, 0.6, 16, 48000}));
  signals.push_back(noiseSignal("noise: pseudo-random 8000, pink",
                                {Noise::psRand, kNoiseFilterPink, 0.25, -1.0, 16, 8000}));
  signals.push_back(
      sweepSignal("sweep: linear up 0 to 20000 Hz in 48000 samples, with cosine",
                  {kSweepLinear, kSweepUp, 0.0, 20000.0, 48000, 0.5, -0.25, 0.3, 0.5}));
  signals.push_back(
      sweepSignal("sweep: log up-down 0 to 10000 Hz in 12345 samples",
                  {kSweepLogarithmic, kSweepUpThenDown, 0.0, 10000.0, 12345, 0.6, 0.0, 0.0, 0.0}));
  return signals;
}

}  // namespace tonvale::soak
