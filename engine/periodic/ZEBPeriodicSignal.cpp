#include "engine/periodic/ZEBPeriodicSignal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "base/VectorPath.h"
#include "engine/PanLaw.h"
#include "engine/SampleBlocks.h"
#include "engine/TwoPi.h"
#include "engine/VectorMath.h"
#include "engine/periodic/PhaseSync.h"
#include "engine/periodic/SignalClock.h"
#include "engine/periodic/WaveformBlocks.h"

namespace tonvale {

namespace {

// The increment glides toward its target by this fraction per sample: a
// one-pole glide with a time constant of 1000 samples.
constexpr double kGlideStep = 0.001;

double periodOf(double f) {
  return f != 0.0 ? 1.0 / f : 0.0;
}

inline bool isClocked(int32_t waveform) {
  return waveform == ZEBPeriodicSignal::kRectangle || waveform == ZEBPeriodicSignal::kTriangle ||
         waveform == ZEBPeriodicSignal::kSawtooth;
}

// What a piece needs of one signal, read once per piece.
struct SignalSnapshot {
  bool on;
  int32_t waveform;
  double frequency;
  double period;
  double highTime;
  double readOffset;  // the clocked waveform is read this far behind the clock
  double gain1;
  double gain2;
  double targetIncrement;  // the sine's increment glides toward this

  bool playsSine() const { return on && waveform == ZEBPeriodicSignal::kSine; }
  // A signal that is off computes no clocked waveform and leaves its triangle
  // value as it was. Computing it anyway, from the clock it stands at, would
  // leave a triangle value that depends on how long the last block was, and the
  // first samples after a triangle B starts would then differ between a file
  // and live playback.
  bool playsClocked() const { return on && isClocked(waveform); }
};

inline periodic::ClockedShape clockedShape(const SignalSnapshot& s) {
  periodic::ClockedWaveform waveform = periodic::ClockedWaveform::kSawtooth;
  if (s.waveform == ZEBPeriodicSignal::kRectangle) waveform = periodic::ClockedWaveform::kRectangle;
  if (s.waveform == ZEBPeriodicSignal::kTriangle) waveform = periodic::ClockedWaveform::kTriangle;
  return {waveform, s.frequency, s.period, s.highTime, s.readOffset};
}

// A sine's phase for each of `frames` frames into `phases`, advancing the
// phase, its increment and the signal's clock. The increment glides toward its
// target; once a glide step leaves it exactly as it was, every further step
// does too, and the rest of the piece only adds.
inline void runPhase(double& phase, double& increment, double& clock, double target,
                     double samplePeriod, double period, double* phases, int32_t frames) {
  double p = phase;
  double step = increment;
  double c = clock;
  int32_t i = 0;
  bool settled = false;
  for (; i < frames && !settled; ++i) {
    phases[i] = p;
    p += step;
    if (p > kTwoPi) p -= kTwoPi;
    const double next = kGlideStep * target + (1.0 - kGlideStep) * step;
    settled = std::bit_cast<uint64_t>(next) == std::bit_cast<uint64_t>(step);
    step = next;
    c = periodic::advanceClock(c, samplePeriod, period);
  }
  for (; i < frames; ++i) {
    phases[i] = p;
    p += step;
    if (p > kTwoPi) p -= kTwoPi;
    c = periodic::advanceClock(c, samplePeriod, period);
  }
  phase = p;
  increment = step;
  clock = c;
}

}  // namespace

void ZEBPeriodicSignal::initData() {
  ZEBGenerator::initData();
  signalType_[0].set(kSine);
  signalType_[1].set(kSine);
  runningState2_.set(false);
  signalAmplitude2_.set(0.1);
  panValue2_.set(0.0);
  fundamentalFrequency_[0].set(1000.0);
  fundamentalFrequency_[1].set(1000.0);
  rectangularDutyCycle_[0].set(0.5);
  rectangularDutyCycle_[1].set(0.5);
  freq_[0].set(kTwoPi * 1000.0 * samplePeriod());
  freq_[1].set(kTwoPi * 1000.0 * samplePeriod());
  initialPhaseB_.set(0.0);
}

void ZEBPeriodicSignal::setSamplePeriod(double seconds) noexcept {
  ZEBGenerator::setSamplePeriod(seconds);
  // A period of 0 (no rate known yet) leaves the rate at 0 rather than infinity.
  sampleRate_.set(seconds != 0.0 ? 1.0 / seconds : 0.0);
}

void ZEBPeriodicSignal::getPanScale2(double out[2]) const noexcept {
  panScale(signalAmplitude2_.get(), panValue2_.get(), panType(), out);
}

void ZEBPeriodicSignal::resetGenerator() {
  submit({.kind = Operation::kReset});
}

void ZEBPeriodicSignal::startGeneratorForSignal(int32_t signal) {
  submitForSignal(Operation::kStart, signal, 0);
}

void ZEBPeriodicSignal::switchSignalToSine(int32_t signal) {
  submitForSignal(Operation::kSwitch, signal, kSine);
}

void ZEBPeriodicSignal::switchSignalToRect(int32_t signal) {
  submitForSignal(Operation::kSwitch, signal, kRectangle);
}

void ZEBPeriodicSignal::switchSignalToTriangle(int32_t signal) {
  submitForSignal(Operation::kSwitch, signal, kTriangle);
}

void ZEBPeriodicSignal::switchSignalToSawtooth(int32_t signal) {
  submitForSignal(Operation::kSwitch, signal, kSawtooth);
}

// Signal 0 is A, any other B; the on/off flags travel with the operation as
// they are when it is asked for.
void ZEBPeriodicSignal::submitForSignal(Operation::Kind kind, int32_t signal, int32_t waveform) {
  submit({.kind = kind,
          .target = static_cast<uint8_t>(signal != 0 ? 1 : 0),
          .waveform = waveform,
          .aOn = runningState() != 0,
          .bOn = runningState2_.get()});
}

void ZEBPeriodicSignal::submit(const Operation& operation) {
  handover_.submit(operation, [this](const Operation& queued) { apply(queued); });
}

void ZEBPeriodicSignal::apply(const Operation& operation) noexcept {
  switch (operation.kind) {
    case Operation::kReset:
      return applyReset();
    case Operation::kStart:
      return applyStart(operation);
    case Operation::kSwitch:
      return applySwitch(operation);
  }
}

void ZEBPeriodicSignal::applyReset() noexcept {
  const double period = samplePeriod();
  for (int k = 0; k < 2; ++k) {
    sineTime_[k].set(0.0);
    phase_[k].set(0.0);
    freq_[k].set(kTwoPi * fundamentalFrequency_[k].get() * period);
  }
}

ZEBPeriodicSignal::Reference ZEBPeriodicSignal::referenceFor(int target) const noexcept {
  const int other = 1 - target;
  return {{fundamentalFrequency_[0].get(), fundamentalFrequency_[1].get(), initialPhaseB_.get(),
           samplePeriod(), sampleRate_.get()},
          signalType_[other].get() == kSine,
          phase_[other].get(),
          sineTime_[other].get()};
}

// The sine phase that places `target` against the other signal as it stands.
double ZEBPeriodicSignal::placedPhase(int target) const noexcept {
  const Reference r = referenceFor(target);
  if (target == 0) {
    return r.isSine ? periodic::phaseOfAFromSineB(r.in, r.phase)
                    : periodic::phaseOfAFromClockB(r.in, r.clock);
  }
  return r.isSine ? periodic::phaseOfBFromSineA(r.in, r.phase)
                  : periodic::phaseOfBFromClockA(r.in, r.clock);
}

// The clock that places `target` against the other signal; `leadSamples` is how
// far it runs ahead when the other is a sine.
double ZEBPeriodicSignal::placedClock(int target, double leadSamples) const noexcept {
  const Reference r = referenceFor(target);
  if (target == 0) {
    return r.isSine ? periodic::clockOfAFromSineB(r.in, r.phase, leadSamples)
                    : periodic::clockOfAFromClockB(r.in, r.clock);
  }
  return r.isSine ? periodic::clockOfBFromSineA(r.in, r.phase, leadSamples)
                  : periodic::clockOfBFromClockA(r.in, r.clock);
}

void ZEBPeriodicSignal::applyStart(const Operation& op) noexcept {
  const int target = op.target;
  const bool targetOn = target == 0 ? op.aOn : op.bOn;
  const bool otherOn = target == 0 ? op.bOn : op.aOn;
  if (!op.aOn && !op.bOn) return applyReset();
  if (!targetOn) {
    freq_[target].set(kTwoPi * fundamentalFrequency_[target].get() * samplePeriod());
    return;
  }
  if (!otherOn) return;  // resumes from its stored clock and phase

  // Clock and phase both, whatever the waveform, so a later switch finds both.
  const double clock = placedClock(target, periodic::kSineLeadSamples);
  const double phase = placedPhase(target);
  sineTime_[target].set(clock);
  phase_[target].set(phase);
  // The increment exactly at its target, so the two stay in step from here.
  const double rate = sampleRate_.get();
  const double f = fundamentalFrequency_[target].get();
  freq_[target].set(rate != 0.0 ? kTwoPi * f / rate : 0.0);
}

void ZEBPeriodicSignal::applySwitch(const Operation& op) noexcept {
  const int target = op.target;
  if (!(op.aOn && op.bOn)) {
    if (op.waveform == kSine) {
      phase_[target].set(0.0);
    } else {
      sineTime_[target].set(0.0);
    }
    return;
  }
  if (op.waveform == kSine) {
    phase_[target].set(placedPhase(target));
    return;
  }
  double lead = periodic::kSineLeadSamples;
  if (op.waveform == kTriangle) {
    lead = target == 0 ? periodic::kTriangleALeadSamples : periodic::kTriangleBLeadSamples;
  }
  sineTime_[target].set(placedClock(target, lead));
}

void ZEBPeriodicSignal::fillBufferChannel1(int32_t* channel1, int32_t* channel2,
                                           int32_t numberOfFrames,
                                           uint32_t bufferIndexOffset) noexcept {
  if (numberOfFrames <= 0) return;
  const auto fill = handover_.beginFill([this](const Operation& queued) { apply(queued); });
  RunningState state{};
  for (int k = 0; k < 2; ++k) {
    state.clock[k] = sineTime_[k].get();
    state.triangle[k] = triangleValue_[k].get();
    state.phase[k] = phase_[k].get();
    state.increment[k] = freq_[k].get();
  }
  // The work buffer holds kMaximumBufferSize frames; a longer request is
  // rendered piece by piece, which gives the same samples as one long block.
  for (int32_t done = 0; done < numberOfFrames;) {
    const int32_t frames =
        std::min<int32_t>(numberOfFrames - done, static_cast<int32_t>(kMaximumBufferSize));
    const std::size_t offset = static_cast<std::size_t>(done) * bufferIndexOffset;
    renderPiece(state, channel1 + offset, channel2 + offset, frames, bufferIndexOffset);
    done += frames;
  }
  if (handover_.mayStore(fill)) {
    for (int k = 0; k < 2; ++k) {
      sineTime_[k].set(state.clock[k]);
      triangleValue_[k].set(state.triangle[k]);
      phase_[k].set(state.phase[k]);
      freq_[k].set(state.increment[k]);
    }
  }
  handover_.endFill(fill);
}

struct ZEBPeriodicSignal::PieceSnapshot {
  double samplePeriod;
  SignalSnapshot a;
  SignalSnapshot b;
};

// Parameters are read once per piece, so a change on the main thread takes
// effect at a block boundary, whole.
ZEBPeriodicSignal::PieceSnapshot ZEBPeriodicSignal::takeSnapshot() const noexcept {
  const double T = samplePeriod();
  const double fA = fundamentalFrequency_[0].get();
  const double fB = fundamentalFrequency_[1].get();
  const double r = initialPhaseB_.get();
  double gainsA[2];
  double gainsB[2];
  getPanScale(gainsA);
  getPanScale2(gainsB);
  return {.samplePeriod = T,
          .a = {.on = runningState() != 0,
                .waveform = signalType_[0].get(),
                .frequency = fA,
                .period = periodOf(fA),
                .highTime = rectangularDutyCycle_[0].get() * periodOf(fA),
                .readOffset = 0.0,
                .gain1 = gainsA[0],
                .gain2 = gainsA[1],
                .targetIncrement = kTwoPi * fA * T},
          .b = {.on = runningState2_.get(),
                .waveform = signalType_[1].get(),
                .frequency = fB,
                .period = periodOf(fB),
                .highTime = rectangularDutyCycle_[1].get() * periodOf(fB),
                .readOffset = T + (fB != 0.0 ? r / fB : 0.0),
                .gain1 = gainsB[0],
                .gain2 = gainsB[1],
                .targetIncrement = kTwoPi * fB * T}};
}

// The unit values of the rectangle, triangle or sawtooth of each signal that
// plays one, into its values; the clocks of the signals that are on and are
// not sines advance (a sine's clock advances in its own pass). The clock values
// come first; the waveforms are then computed from them in vector lanes.
void ZEBPeriodicSignal::renderClockedPass(const PieceSnapshot& piece, RunningState& state,
                                          int32_t frames, double* clocksA, double* clocksB,
                                          double* valuesA, double* valuesB) noexcept {
  const SignalSnapshot& a = piece.a;
  const SignalSnapshot& b = piece.b;
  const double T = piece.samplePeriod;
  const VectorPath path = widestVectorPath();
  if (a.on && !a.playsSine()) {
    periodic::clockValues(path, state.clock[0], T, a.period, clocksA, frames);
  }
  if (b.on && !b.playsSine()) {
    periodic::clockValues(path, state.clock[1], T, b.period, clocksB, frames);
  }
  if (a.playsClocked()) {
    periodic::clockedValues(path, clockedShape(a), clocksA, valuesA, frames, state.triangle[0]);
  }
  if (b.playsClocked()) {
    periodic::clockedValues(path, clockedShape(b), clocksB, valuesB, frames, state.triangle[1]);
  }
}

// One sine per frame of a signal that plays one (nothing for one that does
// not); its increment glides toward the target, the value for a frame being the
// one before that frame's update. Its clock advances too, for placing the other
// signal.
void ZEBPeriodicSignal::renderSinePass(const PieceSnapshot& piece, int signal, RunningState& state,
                                       int32_t frames, double* values) noexcept {
  const SignalSnapshot& s = signal == 0 ? piece.a : piece.b;
  if (!s.playsSine()) return;
  runPhase(state.phase[signal], state.increment[signal], state.clock[signal], s.targetIncrement,
           piece.samplePeriod, s.period, values, frames);
  sineInPlace(widestVectorPath(), values, frames);
}

void ZEBPeriodicSignal::renderPiece(RunningState& state, int32_t* channel1, int32_t* channel2,
                                    int32_t frames, uint32_t stride) noexcept {
  const PieceSnapshot piece = takeSnapshot();
  double* valuesA = valueBuffer_[0].data();
  double* valuesB = valueBuffer_[1].data();
  if (piece.a.waveform != kSine || piece.b.waveform != kSine) {
    renderClockedPass(piece, state, frames, clockBuffer_[0].data(), clockBuffer_[1].data(), valuesA,
                      valuesB);
  }
  renderSinePass(piece, 0, state, frames, valuesA);
  renderSinePass(piece, 1, state, frames, valuesB);

  // The sum of A and B, converted once per channel and frame. Each signal plays
  // one waveform, so each channel sums at most two terms, gA vA + gB vB in
  // either order alike. A signal that plays nothing is left out rather than
  // added as +0.0, which could only turn a -0.0 into +0.0, and both convert to
  // the sample 0.
  const SignalSnapshot& a = piece.a;
  const SignalSnapshot& b = piece.b;
  const bool playsA = a.playsSine() || a.playsClocked();
  const bool playsB = b.playsSine() || b.playsClocked();
  const VectorPath path = widestVectorPath();
  if (playsA && playsB) {
    double* sums1 = decimatedBuffer_[0].data();
    double* sums2 = decimatedBuffer_[1].data();
    for (int32_t i = 0; i < frames; ++i) {
      sums1[i] = a.gain1 * valuesA[i] + b.gain1 * valuesB[i];
      sums2[i] = a.gain2 * valuesA[i] + b.gain2 * valuesB[i];
    }
    addUnitValues(path, sums1, sums2, channel1, channel2, frames, stride);
  } else if (playsA) {
    addPannedValues(path, valuesA, a.gain1, a.gain2, channel1, channel2, frames, stride);
  } else if (playsB) {
    addPannedValues(path, valuesB, b.gain1, b.gain2, channel1, channel2, frames, stride);
  }
}

}  // namespace tonvale
