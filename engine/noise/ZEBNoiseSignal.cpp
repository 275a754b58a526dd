/*
 * Mixes three noise sources (random draws, an MLS bit table and a prebuilt pseudo-random sequence)
 * into integer sample buffers, each with its own switch, level, pan and pink filter state. Both
 * fills go through renderSignals, which decides what plays and hands the fill's callback a filter
 * type, gains and a function that draws the next value; renderSignal then runs the frames and
 * passes each result to a small writer object. The initial setup only stores the chosen lengths,
 * so a table must be selected and a sequence built before those two sources can sound. Both fills
 * advance the same draws, read positions and filters.
 */
#include "engine/noise/ZEBNoiseSignal.h"

#include <algorithm>
#include <cstddef>

#include "engine/PanLaw.h"
#include "engine/SampleConversion.h"
#include "engine/noise/PsRandLengths.h"

namespace tonvale {
namespace {

constexpr int32_t kDefaultMLSOrderIndex = 11;  // order 16: 65535 values

// Two-channel fill: adds the value through the signal's two pan gains.
struct AddPanned {
  int32_t* channel1;
  int32_t* channel2;
  // Distance in samples between successive frames of one channel: 1 for separate buffers, 2 when
  // two channels are interleaved.
  std::size_t stride;
  double gain1;
  double gain2;

  void operator()(std::size_t frame, double value) const noexcept {
    int32_t& sample1 = channel1[frame * stride];
    int32_t& sample2 = channel2[frame * stride];
    sample1 = saturatingAdd(sample1, sampleFromUnit(gain1 * value));
    sample2 = saturatingAdd(sample2, sampleFromUnit(gain2 * value));
  }
};

// Two-channel fill while the gains ramp: frame i at from + delta times its
// weight on each channel.
struct AddRamped {
  int32_t* channel1;
  int32_t* channel2;
  std::size_t stride;
  ChannelGains from;
  ChannelGains delta;
  // One weight per frame of this run, counted from the run's first frame and not from the start of
  // the buffer.
  const double* weights;

  void operator()(std::size_t frame, double value) const noexcept {
    // With from 0.2, delta -0.2 and weight 0.25 the gain is 0.15, a quarter of the way to silence.
    const double weight = weights[frame];
    int32_t& sample1 = channel1[frame * stride];
    int32_t& sample2 = channel2[frame * stride];
    sample1 =
        saturatingAdd(sample1, sampleFromUnit((from.channel1 + delta.channel1 * weight) * value));
    sample2 =
        saturatingAdd(sample2, sampleFromUnit((from.channel2 + delta.channel2 * weight) * value));
  }
};

// Single-buffer fill: stores the value at the signal's level.
struct StoreAtLevel {
  int32_t* buffer;
  std::size_t stride;
  double level;

  void operator()(std::size_t frame, double value) const noexcept {
    buffer[frame * stride] = sampleFromUnit(level * value);
  }
};

// One signal over `frames` frames, one input value per frame: white plays the
// input times whiteGain, pink plays it through the signal's own filter times
// pinkGain. Any other filter type plays nothing and reads nothing.
template <typename Next, typename Write>
void renderSignal(int32_t frames, int32_t filterType, double whiteGain, double pinkGain,
                  PinkFilter& state, Next next, const Write& write) noexcept {
  // The count must not be negative: the cast would turn it into a huge one.
  const auto count = static_cast<std::size_t>(frames);
  if (filterType == kNoiseFilterWhite) {
    for (std::size_t i = 0; i < count; ++i) write(i, whiteGain * next());
  } else if (filterType == kNoiseFilterPink) {
    PinkFilter pink = state;  // kept in registers for the loop
    for (std::size_t i = 0; i < count; ++i) write(i, pinkGain * pink.filter(next()));
    state = pink;
  }
}

}  // namespace

// Puts the settings back without building anything: until a table is selected the MLS is skipped,
// and until a sequence is built the pseudo-random source yields 0.0. The random draws and the pink
// filter states carry on from where they were.
void ZEBNoiseSignal::initData() {
  ZEBGenerator::initData();
  filterType_.set(kNoiseFilterWhite);
  runningStateMLS_.set(0);
  appendZeroToMLS_.set(false);
  filterTypeMLS_.set(kNoiseFilterWhite);
  sequenceLengthMLS_.set(kDefaultMLSOrderIndex);
  mls_.rewind();
  signalAmplitudeMLS_.set(0.1);
  panValueMLS_.set(0.0);
  runningStatePsRand_.set(0);
  filterTypePsRand_.set(kNoiseFilterWhite);
  sequenceLengthPsRand_.set(kDefaultPsRandLength);
  psRand_.rewind();
  signalAmplitudePsRand_.set(0.1);
  panValuePsRand_.set(0.0);
}

void ZEBNoiseSignal::resetGenerator() {
  setCurrentSequenceMLS();
  setCurrentSequencePsRand();
}

// The audible flags, stored at the end of each two-channel fill, keep this true after a switch-off
// until the fade-out has been rendered; the switches alone would end the fills in mid-fade.
bool ZEBNoiseSignal::isOn() const noexcept {
  return runningState() != 0 || runningStateMLS_.get() != 0 || runningStatePsRand_.get() != 0 ||
         audible_[0].get() || audible_[1].get() || audible_[2].get();
}

bool ZEBNoiseSignal::isSwitchedOn(Signal signal) const noexcept {
  switch (signal) {
    case Signal::random:
      return runningState() != 0;
    case Signal::mls:
      return runningStateMLS_.get() != 0;
    case Signal::psRand:
      return runningStatePsRand_.get() != 0;
  }
  return false;
}

// The gains start at zero, so a value outside the enumeration gives silence.
ChannelGains ZEBNoiseSignal::gainsOf(Signal signal) const noexcept {
  double gains[2] = {0.0, 0.0};
  switch (signal) {
    case Signal::random:
      getPanScale(gains);
      break;
    case Signal::mls:
      getPanScaleMLS(gains);
      break;
    case Signal::psRand:
      getPanScalePsRand(gains);
      break;
  }
  return {gains[0], gains[1]};
}

// Level and pan are the MLS's own, but the pan type is the base class's and applies to all three
// signals.
void ZEBNoiseSignal::getPanScaleMLS(double out[2]) const noexcept {
  panScale(signalAmplitudeMLS_.get(), panValueMLS_.get(), panType(), out);
}

void ZEBNoiseSignal::getPanScalePsRand(double out[2]) const noexcept {
  panScale(signalAmplitudePsRand_.get(), panValuePsRand_.get(), panType(), out);
}

void ZEBNoiseSignal::setCurrentSequenceMLS() noexcept {
  mls_.select(sequenceLengthMLS_.get());
}

// Consumes the value it returns: the position it stores back is the one the fills continue from,
// so it belongs on the render thread.
double ZEBNoiseSignal::currentValueMLS() noexcept {
  MLSReader::Cursor cursor{};
  if (!mls_.beginReading(cursor)) return 0.0;
  const double value = cursor.next(appendZeroToMLS_.get());
  mls_.endReading(cursor);
  return value;
}

// Counts 32-bit words, not sequence values: order 16 gives 2048 for its 65535 values.
uint32_t ZEBNoiseSignal::currentLengthMLS() const noexcept {
  const MLSTable* table = mls_.table();
  return table != nullptr ? table->wordCount : 0;
}

// Main thread only. May allocate, and holds the sequence's lock while it builds; a refused length
// leaves the previous sequence playing.
void ZEBNoiseSignal::setCurrentSequencePsRand() {
  psRand_.build(sequenceLengthPsRand_.get());
}

// The callback may split a signal into several runs and copies the drawing function for each. The
// functions therefore capture their source by reference, so that every run continues where the
// last one stopped.
template <typename Plays, typename RenderOne>
void ZEBNoiseSignal::renderSignals(int32_t numberOfFrames, Plays plays,
                                   RenderOne renderOne) noexcept {
  if (numberOfFrames <= 0) return;
  if (plays(Signal::random)) {
    // Drawn from a local copy that is stored back afterwards, so the next fill continues the same
    // random sequence.
    Rand48 draws = randomDraws_;
    // White 2 * (u - 0.5) on [-1, 1); pink input u - 0.5 on [-0.5, 0.5).
    renderOne(Signal::random, filterType_.get(), 2.0, kPinkGainRandom, b_,
              [&draws] { return draws.next() - 0.5; });
    randomDraws_ = draws;
  }
  // An MLS that was never selected has nothing to play.
  MLSReader::Cursor cursor{};
  // The order of the two tests matters: beginReading takes up a pending rewind, so while the MLS
  // is silent the rewind stays pending until it plays again.
  if (plays(Signal::mls) && mls_.beginReading(cursor)) {
    const bool appendZero = appendZeroToMLS_.get();
    renderOne(Signal::mls, filterTypeMLS_.get(), 1.0, kPinkGainMLS, bMLS_,
              [&cursor, appendZero] { return cursor.next(appendZero); });
    mls_.endReading(cursor);
  }
  if (plays(Signal::psRand)) {
    // Each value takes the sequence's lock separately, so a build can take effect in mid-buffer,
    // whereas the MLS keeps one table for the whole fill.
    renderOne(Signal::psRand, filterTypePsRand_.get(), 1.0, kPinkGainPsRand, bPsRand_,
              [this] { return psRand_.nextValue(); });
  }
}

void ZEBNoiseSignal::fillBufferChannel1(int32_t* channel1, int32_t* channel2,
                                        int32_t numberOfFrames,
                                        uint32_t bufferIndexOffset) noexcept {
  if (numberOfFrames <= 0) return;
  const int32_t fade = fadeFrames();
  // Must follow the numeric order of the enumeration: the loops index ramps and flags by position
  // here, the callbacks by the signal's value.
  constexpr Signal kSignals[3] = {Signal::random, Signal::mls, Signal::psRand};
  bool on[3];
  for (int k = 0; k < 3; ++k) {
    // The switches are read once, so the ramp's target and the decision to play agree even if the
    // main thread flips one meanwhile. A signal that is off gets zero gains as its target, which
    // makes switching off a fade to silence.
    on[k] = isSwitchedOn(kSignals[k]);
    ramps_[k].follow(on[k] ? gainsOf(kSignals[k]) : ChannelGains{}, fade);
  }
  const std::size_t stride = bufferIndexOffset;
  // A signal plays while it is on, and while it still fades out; the frames
  // after its ramp play its exact gains.
  renderSignals(
      numberOfFrames,
      [this, &on](Signal signal) {
        const auto k = static_cast<int>(signal);
        return on[k] || !ramps_[k].isSilent();
      },
      [&](Signal signal, int32_t filterType, double whiteGain, double pinkGain, PinkFilter& state,
          auto next) {
        GainRamp& ramp = ramps_[static_cast<int>(signal)];
        // Works through the ramp in runs no longer than the weights available, then plays the rest
        // in one go. If 600 frames meet runs of 256 and 224 weights before the ramp is steady, the
        // last 120 use the target gains.
        for (int32_t done = 0; done < numberOfFrames;) {
          int32_t* start1 = channel1 + static_cast<std::size_t>(done) * stride;
          int32_t* start2 = channel2 + static_cast<std::size_t>(done) * stride;
          if (ramp.isSteady()) {
            const ChannelGains gains = ramp.target();
            renderSignal(numberOfFrames - done, filterType, whiteGain, pinkGain, state, next,
                         AddPanned{start1, start2, stride, gains.channel1, gains.channel2});
            break;
          }
          const int32_t count = std::min(numberOfFrames - done, ramp.weightFrames());
          // Start and span are copied before the weights are taken, so all three describe the same
          // stretch even if taking them completes the ramp.
          const ChannelGains from = ramp.from();
          const ChannelGains delta = ramp.delta();
          const double* weights = ramp.takeWeights(count);
          renderSignal(count, filterType, whiteGain, pinkGain, state, next,
                       AddRamped{start1, start2, stride, from, delta, weights});
          done += count;
        }
      });
  // Without fades a signal switched off is silent at its next fill, which
  // then plays nothing of it.
  for (int k = 0; k < 3; ++k) audible_[k].set(!ramps_[k].isSilent());
}

// Uses the switches and levels directly, without pan or ramps, so changes take effect at once and
// the audible flags stay untouched. With no signal on, the buffer keeps its contents.
void ZEBNoiseSignal::fillBuffer(int32_t* buffer, int32_t numberOfFrames,
                                uint32_t bufferIndexOffset) noexcept {
  renderSignals(
      numberOfFrames, [this](Signal signal) { return isSwitchedOn(signal); },
      [&](Signal signal, int32_t filterType, double whiteGain, double pinkGain, PinkFilter& state,
          auto next) {
        double level = 0.0;
        switch (signal) {
          case Signal::random:
            level = signalAmplitude();
            break;
          case Signal::mls:
            level = signalAmplitudeMLS_.get();
            break;
          case Signal::psRand:
            level = signalAmplitudePsRand_.get();
            break;
        }
        renderSignal(numberOfFrames, filterType, whiteGain, pinkGain, state, next,
                     StoreAtLevel{buffer, bufferIndexOffset, level});
      });
}

}  // namespace tonvale
