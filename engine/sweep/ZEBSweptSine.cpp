#include "engine/sweep/ZEBSweptSine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "base/VectorPath.h"
#include "engine/PanLaw.h"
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
// f1 + (f2 - f1) t / (N - 1).
struct LinearPhase {
  double startCycles;  // f1 / fs, cycles per sample
  double phaseTerm;    // (f2 - f1) / fs / (2N - 2), cycles per sample squared
  double operator()(double t) const noexcept {
    return t * (kTwoPi * (startCycles + t * phaseTerm));
  }
};

// Phase in radians at position t (seconds): the instantaneous frequency is
// f1' r^(t / T). r = f1' gives a non-finite phase, hence silence.
struct LogPhase {
  double scale;  // 2 pi T f1' / ln r
  double ratio;  // r = f2 / f1'
  double duration;
  double operator()(double t) const noexcept { return scale * std::pow(ratio, t / duration); }
};

// Adds each frame into two channels through the pan law of each component.
struct ChannelPairWriter {
  int32_t* channel1;
  int32_t* channel2;
  std::size_t stride;
  double sine[2];
  double cosine[2];

  template <bool kCosine>
  void write(std::size_t frame, double s, double c, bool inverted) const noexcept {
    double left = sine[0] * s;
    double right = sine[1] * s;
    if constexpr (kCosine) {
      left += cosine[0] * c;
      right += cosine[1] * c;
    }
    if (inverted) {
      left = -left;
      right = -right;
    }
    int32_t& sample1 = channel1[frame * stride];
    int32_t& sample2 = channel2[frame * stride];
    sample1 = saturatingAdd(sample1, sampleFromUnit(left));
    sample2 = saturatingAdd(sample2, sampleFromUnit(right));
  }
  // Adding silence leaves the frames as they are.
  void silence(std::size_t /*from*/, std::size_t /*to*/) const noexcept {}
};

// Stores each frame at the components' levels, without pan.
struct SingleBufferWriter {
  int32_t* buffer;
  std::size_t stride;
  double sineLevel;
  double cosineLevel;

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
  bool repeat;
};

// Synthesises up to `frames` frames from `place`; returns true when a single
// sweep ended, in which case the frames after its last sample are silent.
template <bool kCosine, typename Phase, typename Writer>
bool synthesise(const Phase& phase, const SweepMotion& motion, Writer& writer, SweepPlace& place,
                std::size_t frames) noexcept {
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const double phi = phase(place.position);
    const double s = std::sin(phi);
    const double c = kCosine ? std::cos(phi) : 0.0;
    const SweepStep step = advanceSweep(place, motion.direction, motion.top, motion.step);
    writer.template write<kCosine>(frame, s, c, step.inverted);
    if (step.ended && !motion.repeat) {
      writer.silence(frame + 1, frames);
      return true;
    }
  }
  return false;
}

// The logarithmic sweep into two channels without the cosine, in blocks: the
// positions one after the other (each step depends on the one before), then
// the phases, the sines and both channels in vector lanes. The same samples as
// synthesise gives, but for the phase, which logSweepPhases computes closer to
// the formula than the one-by-one pow.
bool synthesiseLogBlocks(LogSweepSpace& space, const SweepMotion& motion,
                         const ChannelPairWriter& writer, SweepPlace& place,
                         std::size_t frames) noexcept {
  const VectorPath path = widestVectorPath();
  double* values = space.values.data();
  double* signs = space.signs.data();
  double* left = space.left.data();
  double* right = space.right.data();
  for (std::size_t done = 0; done < frames;) {
    const auto most = static_cast<int32_t>(
        std::min<std::size_t>(frames - done, static_cast<std::size_t>(LogSweepSpace::kFrames)));
    int32_t count = 0;
    bool ended = false;
    while (count < most && !ended) {
      values[count] = place.position;
      const SweepStep step = advanceSweep(place, motion.direction, motion.top, motion.step);
      signs[count] = step.inverted ? -1.0 : 1.0;  // -1 times a sample negates it exactly
      ended = step.ended && !motion.repeat;
      ++count;
    }
    logSweepPhases(path, space.phase, values, space.scratch.data(), count);
    sineInPlace(path, values, count);
    for (int32_t i = 0; i < count; ++i) {
      left[i] = signs[i] * (writer.sine[0] * values[i]);
      right[i] = signs[i] * (writer.sine[1] * values[i]);
    }
    const std::size_t offset = done * writer.stride;
    addUnitValues(path, left, right, writer.channel1 + offset, writer.channel2 + offset, count,
                  static_cast<uint32_t>(writer.stride));
    if (ended) return true;  // the frames after the sweep's end stay as they are
    done += static_cast<std::size_t>(count);
  }
  return false;
}

template <typename Phase, typename Writer>
bool synthesise(const Phase& phase, const SweepMotion& motion, Writer& writer, SweepPlace& place,
                std::size_t frames, bool withCosine) noexcept {
  if (withCosine) return synthesise<true>(phase, motion, writer, place, frames);
  return synthesise<false>(phase, motion, writer, place, frames);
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
  topFrequency_.set(hertz);
  setSweepTimeDiffPhase();
}

void ZEBSweptSine::setSweepType(int32_t type) noexcept {
  sweepType_.set(type);
  setSweepTimeDiffPhase();
}

void ZEBSweptSine::setSweepDirection(int32_t direction) noexcept {
  sweepDirection_.set(direction);
  resetSweepTime();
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

void ZEBSweptSine::fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                                      uint32_t bufferIndexOffset) noexcept {
  ChannelPairWriter writer{channel1, channel2, bufferIndexOffset, {}, {0.0, 0.0}};
  getPanScale(writer.sine);
  const bool withCosine = runningStateCosine();
  if (withCosine) getPanScaleCosine(writer.cosine);
  render(writer, numberOfFrames, withCosine);
}

void ZEBSweptSine::fillBuffer(int32_t* buffer, int32_t numberOfFrames,
                              uint32_t bufferIndexOffset) noexcept {
  const bool withCosine = runningStateCosine();
  SingleBufferWriter writer{buffer, bufferIndexOffset, signalAmplitude(),
                            withCosine ? signalAmplitudeCosine() : 0.0};
  render(writer, numberOfFrames, withCosine);
}

template <typename Writer>
void ZEBSweptSine::render(Writer& writer, int32_t numberOfFrames, bool withCosine) noexcept {
  // Acquire first, so that the parameters read below are at least those of the
  // latest restart seen.
  const uint32_t requests = startRequests_.observe();
  const int32_t type = sweepType();
  if (numberOfFrames <= 0 || (type != kSweepLinear && type != kSweepLogarithmic)) return;

  const double seconds = logSweepDuration();
  const SweepMotion motion{sweepDirection(), sweepTop(type, sweepDuration(), seconds),
                           type == kSweepLinear ? 1.0 : samplePeriod(), sweepRepeat() != 0};
  if (startRequests_.takeNew(requests)) {
    renderPlace_ = sweepStartPlace(motion.direction, motion.top);
  }
  SweepPlace place = renderPlace_;
  const auto frames = static_cast<std::size_t>(numberOfFrames);

  bool ended = false;
  if (type == kSweepLinear) {
    const LinearPhase phase{bottomFrequency() / sampleRate(), sweepPhaseTerm()};
    ended = synthesise(phase, motion, writer, place, frames, withCosine);
  } else {
    const double bottom = logBottomFrequency();
    const double top = topFrequency();
    bool blocks = false;
    if constexpr (std::is_same_v<Writer, ChannelPairWriter>) {
      blocks = !withCosine && logSpace_.phaseFor(bottom, top, seconds).usable;
      if (blocks) ended = synthesiseLogBlocks(logSpace_, motion, writer, place, frames);
    }
    if (!blocks) {
      const double ratio = top / bottom;
      const LogPhase phase{kTwoPi * seconds * bottom / std::log(ratio), ratio, seconds};
      ended = synthesise(phase, motion, writer, place, frames, withCosine);
    }
  }

  renderPlace_ = place;
  sweepTime_.set(place.position);
  currentSweepUp_.set(place.rising);
  if (ended) endSingleSweep();
}

void ZEBSweptSine::endSingleSweep() noexcept {
  setRunningState(0);
  ZEKSweptSineDelegate* const delegate = delegate_.load(std::memory_order_acquire);
  SweepEndNotifier* const notifier = notifier_.load(std::memory_order_acquire);
  if (delegate != nullptr && notifier != nullptr) notifier->postSweepEnd(delegate, this);
}

}  // namespace tonvale
