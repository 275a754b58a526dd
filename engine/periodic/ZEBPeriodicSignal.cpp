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
  // While the signal's gains ramp: the gain of frame i on a channel is
  // from + delta times weights[i]; nullptr while they hold at gain1 and gain2.
  const double* weights = nullptr;
  ChannelGains from;
  ChannelGains delta;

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

// The gain of frame i on each channel: the held gains, or along the ramp.
struct FrameGains {
  const double* weights;
  double from1, delta1, from2, delta2;

  static FrameGains of(const SignalSnapshot& s, const double* steadyWeights) noexcept {
    if (s.weights == nullptr) return {steadyWeights, s.gain1, 0.0, s.gain2, 0.0};
    return {s.weights, s.from.channel1, s.delta.channel1, s.from.channel2, s.delta.channel2};
  }
};

// The sums of the signals that play (nullptr for one that does not), each
// value at its frame's gains, into sums1 and sums2. A held signal's gain is
// its own plus nothing: from + 0 * weight (any of the ramp's weights),
// exactly the held gain.
[[gnu::always_inline]] inline void rampedSums(const FrameGains* a, const double* valuesA,
                                              const FrameGains* b, const double* valuesB,
                                              double* sums1, double* sums2,
                                              int32_t frames) noexcept {
  if (a != nullptr && b != nullptr) {
    for (int32_t i = 0; i < frames; ++i) {
      const double va = valuesA[i];
      const double vb = valuesB[i];
      sums1[i] =
          (a->from1 + a->delta1 * a->weights[i]) * va + (b->from1 + b->delta1 * b->weights[i]) * vb;
      sums2[i] =
          (a->from2 + a->delta2 * a->weights[i]) * va + (b->from2 + b->delta2 * b->weights[i]) * vb;
    }
    return;
  }
  const FrameGains& g = a != nullptr ? *a : *b;
  const double* values = a != nullptr ? valuesA : valuesB;
  for (int32_t i = 0; i < frames; ++i) {
    sums1[i] = (g.from1 + g.delta1 * g.weights[i]) * values[i];
    sums2[i] = (g.from2 + g.delta2 * g.weights[i]) * values[i];
  }
}

void rampedSumsBaseline(const FrameGains* a, const double* valuesA, const FrameGains* b,
                        const double* valuesB, double* sums1, double* sums2,
                        int32_t frames) noexcept {
  rampedSums(a, valuesA, b, valuesB, sums1, sums2, frames);
}

// AVX2 without FMA: each product and sum rounded as on the baseline.
#if defined(__x86_64__)
[[gnu::target("avx2")]] void rampedSumsAvx2(const FrameGains* a, const double* valuesA,
                                            const FrameGains* b, const double* valuesB,
                                            double* sums1, double* sums2, int32_t frames) noexcept {
  rampedSums(a, valuesA, b, valuesB, sums1, sums2, frames);
}
#endif

// A ramp from silence, or to it, moves both channels' gains in proportion:
// the values take its shape, and the channels the held gains of the other
// end. Any other ramp (a new pan) keeps its own gains per frame (false).
bool foldRamp(SignalSnapshot& s, double* values, int32_t frames) noexcept {
  if (s.weights == nullptr) return true;
  const double* weights = s.weights;
  if (s.from.channel1 == 0.0 && s.from.channel2 == 0.0) {
    for (int32_t i = 0; i < frames; ++i) values[i] *= weights[i];
  } else if (s.gain1 == 0.0 && s.gain2 == 0.0) {
    for (int32_t i = 0; i < frames; ++i) values[i] *= 1.0 - weights[i];
    s.gain1 = s.from.channel1;
    s.gain2 = s.from.channel2;
  } else {
    return false;
  }
  s.weights = nullptr;
  return true;
}

void addRampedSums(VectorPath path, const SignalSnapshot* a, const double* valuesA,
                   const SignalSnapshot* b, const double* valuesB, const double* anyWeights,
                   double* sums1, double* sums2, int32_t* channel1, int32_t* channel2,
                   int32_t frames, uint32_t stride) noexcept {
  if (a == nullptr && b == nullptr) return;
  FrameGains gainsA{};
  FrameGains gainsB{};
  if (a != nullptr) gainsA = FrameGains::of(*a, anyWeights);
  if (b != nullptr) gainsB = FrameGains::of(*b, anyWeights);
  const FrameGains* ga = a != nullptr ? &gainsA : nullptr;
  const FrameGains* gb = b != nullptr ? &gainsB : nullptr;
#if defined(__x86_64__)
  if (path == VectorPath::kAvx2 && isAvailable(VectorPath::kAvx2)) {
    rampedSumsAvx2(ga, valuesA, gb, valuesB, sums1, sums2, frames);
  } else {
    rampedSumsBaseline(ga, valuesA, gb, valuesB, sums1, sums2, frames);
  }
#else
  rampedSumsBaseline(ga, valuesA, gb, valuesB, sums1, sums2, frames);
#endif
  addUnitValues(path, sums1, sums2, channel1, channel2, frames, stride);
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
  heldReset_.set(false);
  for (int k = 0; k < 2; ++k) {
    heldStart_[k].set(false);
    heldSwitch_[k].set(-1);
  }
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
  if (fadeFrames() > 0 && holdWhileAudible(operation)) return;
  switch (operation.kind) {
    case Operation::kReset:
      return applyReset();
    case Operation::kStart:
      return applyStart(operation);
    case Operation::kSwitch:
      return applySwitch(operation);
  }
}

// A reset waits until both signals are silent; a start or switch that places
// a signal waits until that signal is. A signal switched on again while the
// reset waits plays on from where it stands, so the reset is dropped.
bool ZEBPeriodicSignal::holdWhileAudible(const Operation& op) noexcept {
  const int target = op.target;
  const bool bothOff = !op.aOn && !op.bOn;
  if (op.kind == Operation::kReset || (op.kind == Operation::kStart && bothOff)) {
    if (!audible_[0].get() && !audible_[1].get()) return false;
    heldReset_.set(true);
    return true;
  }
  if (op.aOn || op.bOn) heldReset_.set(false);
  const bool targetOn = target == 0 ? op.aOn : op.bOn;
  const bool otherOn = target == 0 ? op.bOn : op.aOn;
  const bool places = op.kind == Operation::kSwitch || (targetOn && otherOn);
  if (!places || !audible_[target].get()) return false;
  if (op.kind == Operation::kSwitch) {
    heldSwitch_[target].set(op.waveform);
  } else {
    heldStart_[target].set(true);
  }
  return true;
}

void ZEBPeriodicSignal::applyReset() noexcept {
  const double period = samplePeriod();
  for (int k = 0; k < 2; ++k) {
    waveformClock_[k].set(0.0);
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
          waveformClock_[other].get()};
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
  waveformClock_[target].set(clock);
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
      waveformClock_[target].set(0.0);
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
  waveformClock_[target].set(placedClock(target, lead));
}

ZEBPeriodicSignal::RunningState ZEBPeriodicSignal::loadState() const noexcept {
  RunningState state{};
  for (int k = 0; k < 2; ++k) {
    state.clock[k] = waveformClock_[k].get();
    state.triangle[k] = triangleValue_[k].get();
    state.phase[k] = phase_[k].get();
    state.increment[k] = freq_[k].get();
  }
  return state;
}

void ZEBPeriodicSignal::storeState(const RunningState& state) noexcept {
  for (int k = 0; k < 2; ++k) {
    waveformClock_[k].set(state.clock[k]);
    triangleValue_[k].set(state.triangle[k]);
    phase_[k].set(state.phase[k]);
    freq_[k].set(state.increment[k]);
  }
}

bool ZEBPeriodicSignal::holdsOperationFor(int signal) const noexcept {
  return heldStart_[signal].get() || heldSwitch_[signal].get() >= 0;
}

// The held operations are made as if asked for now, with the switches as they
// stand: on the stored state, which is then taken up again.
void ZEBPeriodicSignal::runHeldOperations(RunningState& state, int32_t fadeFrames) noexcept {
  const bool ready[2] = {fadeFrames == 0 || ramp_[0].isSilent(),
                         fadeFrames == 0 || ramp_[1].isSilent()};
  const bool reset = heldReset_.get() && ready[0] && ready[1];
  const bool place[2] = {ready[0] && holdsOperationFor(0), ready[1] && holdsOperationFor(1)};
  if (!reset && !place[0] && !place[1]) return;
  storeState(state);
  if (reset) {
    heldReset_.set(false);
    applyReset();
  }
  for (int k = 0; k < 2; ++k) {
    if (!place[k]) continue;
    Operation op{.kind = Operation::kStart,
                 .target = static_cast<uint8_t>(k),
                 .aOn = runningState() != 0,
                 .bOn = runningState2_.get()};
    if (heldStart_[k].get()) {
      heldStart_[k].set(false);
      applyStart(op);
    }
    const int32_t waveform = heldSwitch_[k].get();
    if (waveform >= 0) {
      heldSwitch_[k].set(-1);
      op.kind = Operation::kSwitch;
      op.waveform = waveform;
      applySwitch(op);
    }
  }
  state = loadState();
}

ChannelGains ZEBPeriodicSignal::gainsOf(int signal) const noexcept {
  double gains[2];
  if (signal == 0) {
    getPanScale(gains);
  } else {
    getPanScale2(gains);
  }
  return {gains[0], gains[1]};
}

// A silent signal takes up the waveform and relative phase as set; one that
// plays another, or has a change held back, fades out first. A piece ends
// where a ramp does, so that every frame after it plays the exact gains.
int32_t ZEBPeriodicSignal::followRamps(int32_t fadeFrames, int32_t frames) noexcept {
  const bool on[2] = {runningState() != 0, runningState2_.get()};
  const double phaseB = initialPhaseB_.get();
  for (int k = 0; k < 2; ++k) {
    const int32_t type = signalType_[k].get();
    const bool held = holdsOperationFor(k);
    if ((fadeFrames == 0 || ramp_[k].isSilent()) && !held) {
      playedType_[k] = type;
      if (k == 1) playedPhaseB_ = phaseB;
    }
    const bool waiting =
        held || playedType_[k] != type ||
        (k == 1 && std::bit_cast<uint64_t>(playedPhaseB_) != std::bit_cast<uint64_t>(phaseB));
    ramp_[k].follow(on[k] && !waiting ? gainsOf(k) : ChannelGains{}, fadeFrames);
    if (!ramp_[k].isSteady()) frames = std::min(frames, ramp_[k].weightFrames());
  }
  return frames;
}

void ZEBPeriodicSignal::fillBufferChannel1(int32_t* channel1, int32_t* channel2,
                                           int32_t numberOfFrames,
                                           uint32_t bufferIndexOffset) noexcept {
  if (numberOfFrames <= 0) return;
  const auto fill = handover_.beginFill([this](const Operation& queued) { apply(queued); });
  const int32_t fade = fadeFrames();
  RunningState state = loadState();
  // The work buffer holds kMaximumBufferSize frames; a longer request is
  // rendered piece by piece, which gives the same samples as one long block.
  for (int32_t done = 0; done < numberOfFrames;) {
    // Only a fill that owns the state may change it.
    if (fill.owned) runHeldOperations(state, fade);
    const int32_t frames = followRamps(
        fade, std::min<int32_t>(numberOfFrames - done, static_cast<int32_t>(kMaximumBufferSize)));
    const std::size_t offset = static_cast<std::size_t>(done) * bufferIndexOffset;
    renderPiece(state, channel1 + offset, channel2 + offset, frames, bufferIndexOffset);
    done += frames;
  }
  if (handover_.mayStore(fill)) storeState(state);
  // Without fades a signal switched off is silent at its next fill, which
  // then plays nothing of it.
  for (int k = 0; k < 2; ++k) audible_[k].set(!ramp_[k].isSilent());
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
  const double r = playedPhaseB_;
  const ChannelGains& gainsA = ramp_[0].target();
  const ChannelGains& gainsB = ramp_[1].target();
  // A signal plays while it is on, and while it still fades out.
  return {.samplePeriod = T,
          .a = {.on = runningState() != 0 || !ramp_[0].isSilent(),
                .waveform = playedType_[0],
                .frequency = fA,
                .period = periodOf(fA),
                .highTime = rectangularDutyCycle_[0].get() * periodOf(fA),
                .readOffset = 0.0,
                .gain1 = gainsA.channel1,
                .gain2 = gainsA.channel2,
                .targetIncrement = kTwoPi * fA * T,
                .weights = nullptr,
                .from = {},
                .delta = {}},
          .b = {.on = runningState2_.get() || !ramp_[1].isSilent(),
                .waveform = playedType_[1],
                .frequency = fB,
                .period = periodOf(fB),
                .highTime = rectangularDutyCycle_[1].get() * periodOf(fB),
                .readOffset = T + (fB != 0.0 ? r / fB : 0.0),
                .gain1 = gainsB.channel1,
                .gain2 = gainsB.channel2,
                .targetIncrement = kTwoPi * fB * T,
                .weights = nullptr,
                .from = {},
                .delta = {}}};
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
  PieceSnapshot piece = takeSnapshot();
  SignalSnapshot* signals[2] = {&piece.a, &piece.b};
  for (int k = 0; k < 2; ++k) {
    if (ramp_[k].isSteady()) continue;
    signals[k]->from = ramp_[k].from();
    signals[k]->delta = ramp_[k].delta();
    signals[k]->weights = ramp_[k].takeWeights(frames);
  }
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
  const bool foldedA = !playsA || foldRamp(piece.a, valuesA, frames);
  const bool foldedB = !playsB || foldRamp(piece.b, valuesB, frames);
  if (!foldedA || !foldedB) {
    addRampedSums(path, playsA ? &a : nullptr, valuesA, playsB ? &b : nullptr, valuesB,
                  a.weights != nullptr ? a.weights : b.weights, abSums_[0].data(),
                  abSums_[1].data(), channel1, channel2, frames, stride);
  } else if (playsA && playsB) {
    double* sums1 = abSums_[0].data();
    double* sums2 = abSums_[1].data();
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
