#include "engine/sweep/ZEBSweptSine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "base/VectorPath.h"
#include "engine/PanLaw.h"
#include "engine/RaisedCosine.h"
#include "engine/SampleBlocks.h"
#include "engine/SampleConversion.h"
#include "engine/TwoPi.h"
#include "engine/VectorMath.h"

namespace tonvale {
namespace {

constexpr double kLowestLogFrequency = 1e-6;  // a logarithmic sweep cannot start at 0 Hz

// The last position: N - 1 samples (linear) or T seconds (logarithmic). A linear
// sweep of no samples stands at 0, where its phase is 0: silence in every
// direction rather than the constant value that position -1 would hold.
double sweepTop(int32_t type, int32_t samples, double seconds) noexcept {
  if (type == kSweepLinear) return std::fmax(static_cast<double>(samples) - 1.0, 0.0);
  return seconds;
}

// Phase in radians at position t (samples): the instantaneous frequency is
// f1 + (f2 - f1) t / (N - 1). The offset is 0 but where the start point's
// phase is taken as 0; subtracting 0 leaves every phase as it is.
struct LinearPhase {
  double startCycles;  // f1 / fs, cycles per sample
  double phaseTerm;    // (f2 - f1) / fs / (2N - 2), cycles per sample squared
  double offset;
  double operator()(double t) const noexcept {
    return t * (kTwoPi * (startCycles + t * phaseTerm)) - offset;
  }
};

// Phase in radians at position t (seconds): the instantaneous frequency is
// f1' r^(t / T). r = f1' gives a non-finite phase, hence silence.
struct LogPhase {
  double scale;  // 2 pi T f1' / ln r
  double ratio;  // r = f2 / f1'
  double duration;
  double offset;
  double operator()(double t) const noexcept {
    return scale * std::pow(ratio, t / duration) - offset;
  }
};

LogPhase logPhaseOf(double bottom, double top, double seconds, double offset) noexcept {
  const double ratio = top / bottom;
  return {kTwoPi * seconds * bottom / std::log(ratio), ratio, seconds, offset};
}

// The taper's weight at a position: the raised cosine's rise over the
// distance to the nearer end that fades, 1 beyond the taper's length.
struct Taper {
  double length;
  double top;
  bool atBottom;
  bool atTop;
  double operator()(double position) const noexcept {
    double distance = length;
    if (atBottom) distance = std::fmin(distance, position);
    if (atTop) distance = std::fmin(distance, top - position);
    if (!(distance < length)) return 1.0;
    return raisedCosineRise(std::fmax(distance, 0.0) / length);
  }
};

// Adds a frame's two values, negated for the inverted half of a sweep, into
// the channels' samples at `offset`: the pair writers' common last step.
inline void addFrame(int32_t* channel1, int32_t* channel2, std::size_t offset, double left,
                     double right, bool inverted) noexcept TONVALE_NONBLOCKING {
  if (inverted) {
    left = -left;
    right = -right;
  }
  channel1[offset] = saturatingAdd(channel1[offset], sampleFromUnit(left));
  channel2[offset] = saturatingAdd(channel2[offset], sampleFromUnit(right));
}

// Adds each frame into two channels through the pan law of each component.
struct ChannelPairWriter {
  static constexpr bool kBlocks = true;
  int32_t* channel1;
  int32_t* channel2;
  std::size_t stride;
  double sine[2];
  double cosine[2];

  ChannelPairWriter shifted(std::size_t frames) const noexcept {
    ChannelPairWriter later = *this;
    later.channel1 += frames * stride;
    later.channel2 += frames * stride;
    return later;
  }
  template <bool kCosine>
  void write(std::size_t frame, double s, double c, bool inverted) const noexcept {
    double left = sine[0] * s;
    double right = sine[1] * s;
    if constexpr (kCosine) {
      left += cosine[0] * c;
      right += cosine[1] * c;
    }
    addFrame(channel1, channel2, frame * stride, left, right, inverted);
  }
  // A block of the sine alone: its values times the signs, at the gains.
  void addBlock(VectorPath path, LogSweepSpace& space, const double* values, const double* signs,
                int32_t count, std::size_t first) const noexcept {
    double* left = space.left.data();
    double* right = space.right.data();
    for (int32_t i = 0; i < count; ++i) {
      left[i] = signs[i] * (sine[0] * values[i]);
      right[i] = signs[i] * (sine[1] * values[i]);
    }
    const std::size_t offset = first * stride;
    addUnitValues(path, left, right, channel1 + offset, channel2 + offset, count,
                  static_cast<uint32_t>(stride));
  }
  // Adding silence leaves the frames as they are.
  void silence(std::size_t /*from*/, std::size_t /*to*/) const noexcept {}
};

// As ChannelPairWriter while a fade's gains ramp: frame i's gain on a channel
// is from + delta times the component's weight for it (delta 0 for a
// component that holds its gains).
struct RampedPairWriter {
  static constexpr bool kBlocks = true;
  int32_t* channel1;
  int32_t* channel2;
  std::size_t stride;
  ChannelGains sineFrom;
  ChannelGains sineDelta;
  const double* sineWeights;
  ChannelGains cosineFrom;
  ChannelGains cosineDelta;
  const double* cosineWeights;

  RampedPairWriter shifted(std::size_t frames) const noexcept {
    RampedPairWriter later = *this;
    later.channel1 += frames * stride;
    later.channel2 += frames * stride;
    later.sineWeights += frames;
    later.cosineWeights += frames;
    return later;
  }
  template <bool kCosine>
  void write(std::size_t frame, double s, double c, bool inverted) const noexcept {
    const double w = sineWeights[frame];
    double left = (sineFrom.channel1 + sineDelta.channel1 * w) * s;
    double right = (sineFrom.channel2 + sineDelta.channel2 * w) * s;
    if constexpr (kCosine) {
      const double wc = cosineWeights[frame];
      left += (cosineFrom.channel1 + cosineDelta.channel1 * wc) * c;
      right += (cosineFrom.channel2 + cosineDelta.channel2 * wc) * c;
    }
    addFrame(channel1, channel2, frame * stride, left, right, inverted);
  }
  void addBlock(VectorPath path, LogSweepSpace& space, const double* values, const double* signs,
                int32_t count, std::size_t first) const noexcept {
    double* left = space.left.data();
    double* right = space.right.data();
    const double* weights = sineWeights + first;
    for (int32_t i = 0; i < count; ++i) {
      const double w = weights[i];
      left[i] = signs[i] * ((sineFrom.channel1 + sineDelta.channel1 * w) * values[i]);
      right[i] = signs[i] * ((sineFrom.channel2 + sineDelta.channel2 * w) * values[i]);
    }
    const std::size_t offset = first * stride;
    addUnitValues(path, left, right, channel1 + offset, channel2 + offset, count,
                  static_cast<uint32_t>(stride));
  }
  void silence(std::size_t /*from*/, std::size_t /*to*/) const noexcept {}
};

// Stores each frame at the components' levels, without pan.
struct SingleBufferWriter {
  static constexpr bool kBlocks = false;
  int32_t* buffer;
  std::size_t stride;
  double sineLevel;
  double cosineLevel;

  SingleBufferWriter shifted(std::size_t frames) const noexcept {
    SingleBufferWriter later = *this;
    later.buffer += frames * stride;
    return later;
  }
  template <bool kCosine>
  void write(std::size_t frame, double s, double c, bool inverted) const noexcept {
    double sample = sineLevel * s;
    if constexpr (kCosine) sample += cosineLevel * c;
    if (inverted) sample = -sample;
    buffer[frame * stride] = sampleFromUnit(sample);
  }
  void silence(std::size_t from, std::size_t to) const noexcept {
    for (std::size_t frame = from; frame < to; ++frame) buffer[frame * stride] = 0;
  }
};

struct SweepMotion {
  int32_t direction;
  double top;
  double step;
  bool stopAtEnd;  // a whole sweep ends the synthesis: a single sweep, or one with silences
};

// Synthesises up to `frames` frames from `place`; returns the frames made, and
// sets `ended` when a whole sweep ended with the last of them and the motion
// stops there.
template <bool kCosine, bool kTaper, typename Phase, typename Writer>
std::size_t synthesise(const Phase& phase, const SweepMotion& motion, const Taper& taper,
                       const Writer& writer, SweepPlace& place, std::size_t frames,
                       bool& ended) noexcept {
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double phi = phase(place.position);
    double s = std::sin(phi);
    double c = kCosine ? std::cos(phi) : 0.0;
    if constexpr (kTaper) {
      const double weight = taper(place.position);
      s *= weight;
      c *= weight;
    }
    const SweepStep step = advanceSweep(place, motion.direction, motion.top, motion.step);
    writer.template write<kCosine>(frame, s, c, step.inverted);
    if (step.ended && motion.stopAtEnd) {
      ended = true;
      return frame + 1;
    }
  }
  return frames;
}

// The logarithmic sweep into two channels without the cosine, in blocks: the
// positions one after the other (each step depends on the one before), then
// the phases, the sines and both channels in vector lanes. The same samples as
// synthesise gives, but for the phase, which logSweepPhases computes closer to
// the formula than the one-by-one pow.
template <typename Writer>
std::size_t synthesiseLogBlocks(LogSweepSpace& space, const SweepMotion& motion, double offset,
                                const Taper& taper, const Writer& writer, SweepPlace& place,
                                std::size_t frames, bool& ended) noexcept {
  const VectorPath path = widestVectorPath();
  double* values = space.values.data();
  double* signs = space.signs.data();
  double* positions = space.positions.data();
  const bool tapers = taper.length > 0.0;
  for (std::size_t done = 0; done < frames;) {
    const auto most = static_cast<int32_t>(
        std::min<std::size_t>(frames - done, static_cast<std::size_t>(LogSweepSpace::kFrames)));
    int32_t count = 0;
    bool stops = false;
    while (count < most && !stops) {
      values[count] = place.position;
      positions[count] = place.position;
      const SweepStep step = advanceSweep(place, motion.direction, motion.top, motion.step);
      signs[count] = step.inverted ? -1.0 : 1.0;  // -1 times a sample negates it exactly
      stops = step.ended && motion.stopAtEnd;
      ++count;
    }
    logSweepPhases(path, space.phase, values, space.scratch.data(), count);
    if (offset != 0.0) {
      for (int32_t i = 0; i < count; ++i) values[i] -= offset;
    }
    sineInPlace(path, values, count);
    if (tapers) {
      for (int32_t i = 0; i < count; ++i) values[i] *= taper(positions[i]);
    }
    writer.addBlock(path, space, values, signs, count, done);
    done += static_cast<std::size_t>(count);
    if (stops) {
      ended = true;  // the frames after the sweep's end stay as they are
      return done;
    }
  }
  return frames;
}

template <typename Phase, typename Writer>
std::size_t synthesise(const Phase& phase, const SweepMotion& motion, const Taper& taper,
                       const Writer& writer, SweepPlace& place, std::size_t frames, bool withCosine,
                       bool& ended) noexcept {
  const bool tapers = taper.length > 0.0;
  if (withCosine) {
    return tapers ? synthesise<true, true>(phase, motion, taper, writer, place, frames, ended)
                  : synthesise<true, false>(phase, motion, taper, writer, place, frames, ended);
  }
  return tapers ? synthesise<false, true>(phase, motion, taper, writer, place, frames, ended)
                : synthesise<false, false>(phase, motion, taper, writer, place, frames, ended);
}

}  // namespace

void ZEBSweptSine::initData() {
  ZEBGenerator::initData();
  currentSweepUp_.set(true);
  sweepType_.set(kSweepLinear);
  sweepDirection_.set(kSweepUp);
  setSampleRate(48000.0);
  setSweepDuration(truncToInt32(2.0 * sampleRate()));
  setSweepDurationType(0);
  bottomFrequency_.set(0.0);
  logBottomFrequency_.set(kLowestLogFrequency);
  topFrequency_.set(10000.0);
  sweepRepeat_.set(1);
  setSweepTimeDiffPhase();
  runningStateCosine_.set(false);
  signalAmplitudeCosine_.set(0.1);
  panValueCosine_.set(0.0);
  taperSeconds_.set(0.0);
  gapSeconds_.set(0.0);
  startsAtZeroPhase_.set(false);
}

void ZEBSweptSine::setSampleRate(double hertz) noexcept {
  sampleRate_.set(hertz);
  setSamplePeriod(1.0 / hertz);
  setSweepDuration(sweepDuration());
}

void ZEBSweptSine::setSweepDuration(int32_t samples) noexcept {
  sweepDuration_.set(samples);
  logSweepDuration_.set(static_cast<double>(samples) / sampleRate());
  setSweepTimeDiffPhase();
}

void ZEBSweptSine::setBottomFrequency(double hertz) noexcept {
  bottomFrequency_.set(hertz);
  logBottomFrequency_.set(hertz < kLowestLogFrequency ? kLowestLogFrequency : hertz);
  setSweepTimeDiffPhase();
}

void ZEBSweptSine::setTopFrequency(double hertz) noexcept {
  setAndRecomputePhase(topFrequency_, hertz);
}

void ZEBSweptSine::setSweepType(int32_t type) noexcept {
  setAndRecomputePhase(sweepType_, type);
}

void ZEBSweptSine::setSweepDirection(int32_t direction) noexcept {
  setAndRestart(sweepDirection_, direction);
}

void ZEBSweptSine::setTaperSeconds(double seconds) noexcept {
  setAndRestart(taperSeconds_, seconds);
}

void ZEBSweptSine::setGapSeconds(double seconds) noexcept {
  setAndRestart(gapSeconds_, seconds);
}

void ZEBSweptSine::setStartsAtZeroPhase(bool zero) noexcept {
  setAndRestart(startsAtZeroPhase_, zero);
}

void ZEBSweptSine::setSweepTimeDiffPhase() noexcept {
  // 2N - 2 as a double: no integer overflow for any N.
  const double span = 2.0 * static_cast<double>(sweepDuration()) - 2.0;
  sweepPhaseTerm_.set((topFrequency() - bottomFrequency()) / sampleRate() / span);
  resetSweepTime();
}

void ZEBSweptSine::resetSweepTime() noexcept {
  const SweepPlace start =
      sweepStartPlace(sweepDirection(), sweepTop(sweepType(), sweepDuration(), logSweepDuration()));
  sweepTime_.set(start.position);
  currentSweepUp_.set(start.rising);
  startRequests_.request();
}

void ZEBSweptSine::getPanScaleCosine(double out[2]) const noexcept {
  panScale(signalAmplitudeCosine(), panValueCosine(), panType(), out);
}

ChannelGains ZEBSweptSine::sineTarget(bool sounds) const noexcept {
  if (!sounds) return {};
  double gains[2];
  getPanScale(gains);
  return {gains[0], gains[1]};
}

ChannelGains ZEBSweptSine::cosineTarget(bool sounds) const noexcept {
  if (!sounds || !runningStateCosine()) return {};
  double gains[2];
  getPanScaleCosine(gains);
  return {gains[0], gains[1]};
}

// The parameters as they stand. The phase terms are read after the restart
// they came with was seen, so they are at least those of that restart.
void ZEBSweptSine::captureSetup() noexcept {
  Setup setup;
  setup.type = sweepType();
  setup.direction = sweepDirection();
  setup.seconds = logSweepDuration();
  setup.top = sweepTop(setup.type, sweepDuration(), setup.seconds);
  setup.step = setup.type == kSweepLinear ? 1.0 : samplePeriod();
  setup.repeat = sweepRepeat() != 0;
  const double rate = sampleRate();
  setup.startCycles = bottomFrequency() / rate;
  setup.phaseTerm = sweepPhaseTerm();
  setup.bottom = logBottomFrequency();
  setup.topFrequency = topFrequency();

  const double taper = taperSeconds();
  if (taper > 0.0) {
    setup.taperLength = setup.type == kSweepLinear ? taper * rate : taper;
    // A single two-way sweep fades in and out at its start point alone.
    const bool twoWay = setup.direction == kSweepUpThenDown || setup.direction == kSweepDownThenUp;
    const bool single = !setup.repeat && twoWay;
    setup.taperAtBottom = !single || setup.direction == kSweepUpThenDown;
    setup.taperAtTop = !single || setup.direction == kSweepDownThenUp;
  }
  const double gap = gapSeconds();
  if (gap > 0.0) setup.silenceFrames = truncToInt64(std::round(gap * rate));

  if (startsAtZeroPhase()) {
    // The phase the start point has in each form, so its sine is exactly 0.
    const double start = sweepStartPlace(setup.direction, setup.top).position;
    if (setup.type == kSweepLinear) {
      setup.phaseOffset = LinearPhase{setup.startCycles, setup.phaseTerm, 0.0}(start);
    } else {
      setup.phaseOffset = logPhaseOf(setup.bottom, setup.topFrequency, setup.seconds, 0.0)(start);
      const LogSweepPhase& block =
          logSpace_.phaseFor(setup.bottom, setup.topFrequency, setup.seconds);
      if (block.usable) {
        double phase[1] = {start};
        double scratch[1];
        logSweepPhases(widestVectorPath(), block, phase, scratch, 1);
        setup.blockPhaseOffset = phase[0];
      }
    }
  }
  setup_ = setup;
  hasSetup_ = true;
}

void ZEBSweptSine::restart() noexcept {
  captureSetup();
  renderPlace_ = sweepStartPlace(setup_.direction, setup_.top);
  silenceLeft_ = setup_.silenceFrames;
  endsAfterSilence_ = false;
}

template <typename Writer>
std::size_t ZEBSweptSine::synthesiseSetup(const Writer& writer, std::size_t frames, bool withCosine,
                                          bool& sweepEnded) noexcept {
  const Setup& setup = setup_;
  const SweepMotion motion{setup.direction, setup.top, setup.step,
                           !setup.repeat || setup.silenceFrames > 0};
  const Taper taper{setup.taperLength, setup.top, setup.taperAtBottom, setup.taperAtTop};
  if (setup.type == kSweepLinear) {
    const LinearPhase phase{setup.startCycles, setup.phaseTerm, setup.phaseOffset};
    return synthesise(phase, motion, taper, writer, renderPlace_, frames, withCosine, sweepEnded);
  }
  if constexpr (Writer::kBlocks) {
    if (!withCosine && logSpace_.phaseFor(setup.bottom, setup.topFrequency, setup.seconds).usable) {
      return synthesiseLogBlocks(logSpace_, motion, setup.blockPhaseOffset, taper, writer,
                                 renderPlace_, frames, sweepEnded);
    }
  }
  const LogPhase phase =
      logPhaseOf(setup.bottom, setup.topFrequency, setup.seconds, setup.phaseOffset);
  return synthesise(phase, motion, taper, writer, renderPlace_, frames, withCosine, sweepEnded);
}

// The silences before and after each sweep hold the place where it is.
template <typename Writer>
bool ZEBSweptSine::play(const Writer& writer, int32_t frames, bool withCosine) noexcept {
  const auto count = static_cast<std::size_t>(frames);
  for (std::size_t done = 0; done < count;) {
    if (silenceLeft_ > 0) {
      const auto quiet = static_cast<std::size_t>(
          std::min<int64_t>(silenceLeft_, static_cast<int64_t>(count - done)));
      writer.silence(done, done + quiet);
      silenceLeft_ -= static_cast<int64_t>(quiet);
      done += quiet;
      if (silenceLeft_ == 0 && endsAfterSilence_) {
        // Switched on again, the sweep starts with its silence before.
        endsAfterSilence_ = false;
        silenceLeft_ = setup_.silenceFrames;
        writer.silence(done, count);
        return true;
      }
      continue;
    }
    bool sweepEnded = false;
    done += synthesiseSetup(writer.shifted(done), count - done, withCosine, sweepEnded);
    if (!sweepEnded) continue;
    if (setup_.silenceFrames > 0) {
      // After this sweep, and before the next one.
      silenceLeft_ = setup_.repeat ? 2 * setup_.silenceFrames : setup_.silenceFrames;
      endsAfterSilence_ = !setup_.repeat;
    } else {
      writer.silence(done, count);
      return true;
    }
  }
  return false;
}

void ZEBSweptSine::publishPlace() noexcept {
  sweepTime_.set(renderPlace_.position);
  currentSweepUp_.set(renderPlace_.rising);
}

void ZEBSweptSine::fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                                      uint32_t bufferIndexOffset) noexcept {
  // Acquire first, so that the parameters read below are at least those of the
  // latest restart seen.
  const uint32_t requests = startRequests_.observe();
  const int32_t type = sweepType();
  if (numberOfFrames <= 0 || (type != kSweepLinear && type != kSweepLogarithmic)) return;
  const int32_t fade = fadeFrames();
  const bool on = runningState() != 0;
  const bool sounds = !sineRamp_.isSilent() || !cosineRamp_.isSilent();
  // With fades, a restart asked for while the sweep sounds waits until it
  // has faded out, and the sweep plays on as it was meanwhile.
  bool waiting = fade > 0 && sounds && hasSetup_ && startRequests_.isNew(requests);
  if (!waiting && startRequests_.takeNew(requests)) {
    restart();
  } else if (fade == 0 || !hasSetup_) {
    captureSetup();
  }
  setup_.repeat = sweepRepeat() != 0;
  // Without fades the fill plays whatever the switch says, as the mix asks it
  // only when it is on; with fades a switched-off sweep plays until silent.
  if (fade > 0 && !on && !sounds) {
    audible_.set(false);
    return;
  }
  const bool plays = (on || fade == 0) && !waiting;
  sineRamp_.follow(sineTarget(plays), fade);
  cosineRamp_.follow(cosineTarget(plays), fade);

  const std::size_t stride = bufferIndexOffset;
  bool ended = false;
  for (int32_t done = 0; done < numberOfFrames && !ended;) {
    if (waiting && sineRamp_.isSilent() && cosineRamp_.isSilent()) {
      startRequests_.takeNew(requests);
      restart();
      waiting = false;
      sineRamp_.follow(sineTarget(on), fade);
      cosineRamp_.follow(cosineTarget(on), fade);
    }
    int32_t* start1 = channel1 + static_cast<std::size_t>(done) * stride;
    int32_t* start2 = channel2 + static_cast<std::size_t>(done) * stride;
    const bool withCosine = runningStateCosine() || !cosineRamp_.isSilent();
    int32_t frames = numberOfFrames - done;
    if (sineRamp_.isSteady() && cosineRamp_.isSteady()) {
      const ChannelGains sine = sineRamp_.target();
      const ChannelGains cosine = cosineRamp_.target();
      const ChannelPairWriter writer{start1,
                                     start2,
                                     stride,
                                     {sine.channel1, sine.channel2},
                                     {cosine.channel1, cosine.channel2}};
      ended = play(writer, frames, withCosine);
    } else {
      // A piece ends where a ramp does, so that the frames after it play the
      // exact gains; a component that holds its gains takes the other's
      // weights times a delta of 0.
      if (!sineRamp_.isSteady()) frames = std::min(frames, sineRamp_.weightFrames());
      if (!cosineRamp_.isSteady()) frames = std::min(frames, cosineRamp_.weightFrames());
      RampedPairWriter writer{
          start1, start2, stride, sineRamp_.target(), {}, nullptr, cosineRamp_.target(),
          {},     nullptr};
      if (!sineRamp_.isSteady()) {
        writer.sineFrom = sineRamp_.from();
        writer.sineDelta = sineRamp_.delta();
        writer.sineWeights = sineRamp_.takeWeights(frames);
      }
      if (!cosineRamp_.isSteady()) {
        writer.cosineFrom = cosineRamp_.from();
        writer.cosineDelta = cosineRamp_.delta();
        writer.cosineWeights = cosineRamp_.takeWeights(frames);
      }
      if (writer.sineWeights == nullptr) writer.sineWeights = writer.cosineWeights;
      if (writer.cosineWeights == nullptr) writer.cosineWeights = writer.sineWeights;
      ended = play(writer, frames, withCosine);
    }
    done += frames;
  }
  publishPlace();
  if (ended) {
    // The single sweep is over: it is silent from here, whatever the fades.
    sineRamp_.jumpTo({});
    cosineRamp_.jumpTo({});
    endSingleSweep();
  }
  // Without fades nothing plays on after the switch: a fill asked for then
  // would play the sweep as it is.
  audible_.set(fade > 0 && (!sineRamp_.isSilent() || !cosineRamp_.isSilent()));
}

void ZEBSweptSine::fillBuffer(int32_t* buffer, int32_t numberOfFrames,
                              uint32_t bufferIndexOffset) noexcept {
  const uint32_t requests = startRequests_.observe();
  const int32_t type = sweepType();
  if (numberOfFrames <= 0 || (type != kSweepLinear && type != kSweepLogarithmic)) return;
  if (startRequests_.takeNew(requests)) {
    restart();
  } else {
    captureSetup();
  }
  const bool withCosine = runningStateCosine();
  const SingleBufferWriter writer{buffer, bufferIndexOffset, signalAmplitude(),
                                  withCosine ? signalAmplitudeCosine() : 0.0};
  const bool ended = play(writer, numberOfFrames, withCosine);
  publishPlace();
  if (ended) endSingleSweep();
}

void ZEBSweptSine::endSingleSweep() noexcept {
  setRunningState(0);
  ZEKSweptSineDelegate* const delegate = delegate_.load(std::memory_order_acquire);
  SweepEndNotifier* const notifier = notifier_.load(std::memory_order_acquire);
  if (delegate != nullptr && notifier != nullptr) notifier->postSweepEnd(delegate, this);
}

}  // namespace tonvale
