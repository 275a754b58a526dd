#pragma once

#include <cstdint>

#include "base/RealtimeSafety.h"
#include "engine/GainRamp.h"
#include "engine/RelaxedAtomic.h"
#include "engine/ZEBGenerator.h"
#include "engine/noise/MLSReader.h"
#include "engine/noise/PinkFilter.h"
#include "engine/noise/PsRandSequence.h"
#include "engine/noise/Rand48.h"

namespace tonvale {

// The filter codes of the three noise signals.
inline constexpr int32_t kNoiseFilterWhite = 0;
inline constexpr int32_t kNoiseFilterPink = 1;

// The noise generator: three independent signals, each with its own on/off
// state, level, pan and filter (0 white, 1 pink; any other type silences that
// signal alone):
//   random         fresh uniform draws    base runningState, signalAmplitude, panValue
//   MLS            a maximum-length seq.  ...MLS fields, order index 0 .. 15 (order 5 .. 20)
//   pseudo-random  a periodic sequence    ...PsRand fields, one of the offered lengths
// All three share the base's panType. Setters only store: setCurrentSequenceMLS
// and setCurrentSequencePsRand (or resetGenerator, which runs both) apply a new
// order or length. With fades on (the base's fadeSeconds), each signal's gains
// follow its switch, level and pan along a raised cosine in the two-channel
// fill; a signal switched off plays on until it is silent.
class ZEBNoiseSignal : public ZEBGenerator {
 public:
  ZEBNoiseSignal() = default;

  // main thread
  void initData() override;
  // main thread; selects the MLS order and builds the pseudo-random length that
  // the properties hold (both rewind as their operations describe).
  void resetGenerator() override;

  // render thread; wait-free. On while a signal is on, or still fading out.
  bool isOn() const noexcept TONVALE_NONBLOCKING override;
  void getPanScaleMLS(double out[2]) const noexcept TONVALE_NONBLOCKING;
  void getPanScalePsRand(double out[2]) const noexcept TONVALE_NONBLOCKING;

  // render thread; adds numberOfFrames frames of every signal that is on, in the
  // order random, MLS, pseudo-random. Allocates nothing; the pseudo-random
  // signal takes dataLock once per frame, nothing else locks.
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override;
  // render thread; the same signals at their level alone (no pan law, no
  // fades), each sample stored rather than added, so a later signal replaces
  // an earlier one.
  void fillBuffer(int32_t* buffer, int32_t numberOfFrames,
                  uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override;

  // main thread, while the random noise is off (its draws belong to the render
  // thread once it plays): the random noise's draws start where srand48(seed)
  // starts drand48. Without a call they start at the unseeded state.
  void seedRandomNoise(uint32_t seed) noexcept { randomDraws_ = Rand48::seeded(seed); }

  // main thread; wait-free (the first call of the run also generates the MLS
  // tables, a few milliseconds). Publishes the table of order sequenceLengthMLS + 5
  // (an index outside 0 .. 15 keeps the previous table) and rewinds it.
  void setCurrentSequenceMLS() noexcept;
  // render thread; wait-free. The next MLS value (+1.0, -1.0, or 0.0 for an
  // appended zero); 0.0 before the first selection.
  double currentValueMLS() noexcept;
  // main thread; the word count of the table selected last (0 before any).
  uint32_t currentLengthMLS() const noexcept;

  // main thread; takes dataLock. Builds a sequence of sequenceLengthPsRand
  // values unless that length is held already (which changes nothing).
  void setCurrentSequencePsRand();
  // render thread; takes dataLock for one value.
  double currentValuePsRand() noexcept { return psRand_.nextValue(); }
  // main thread
  int32_t currentLengthPsRand() const noexcept { return psRand_.currentLength(); }
  uint32_t availableSequenceStorage() const noexcept { return psRand_.availableSequenceStorage(); }
  uint32_t complexBufferLengths() const noexcept { return psRand_.complexBufferLengths(); }

  // Properties: main thread (writers), any thread (readers); wait-free.
  int32_t filterType() const noexcept { return filterType_.get(); }
  void setFilterType(int32_t type) noexcept { filterType_.set(type); }
  int8_t runningStateMLS() const noexcept { return runningStateMLS_.get(); }
  void setRunningStateMLS(int8_t state) noexcept { runningStateMLS_.set(state); }
  bool appendZeroToMLS() const noexcept { return appendZeroToMLS_.get(); }
  void setAppendZeroToMLS(bool append) noexcept { appendZeroToMLS_.set(append); }
  int32_t filterTypeMLS() const noexcept { return filterTypeMLS_.get(); }
  void setFilterTypeMLS(int32_t type) noexcept { filterTypeMLS_.set(type); }
  int32_t sequenceLengthMLS() const noexcept { return sequenceLengthMLS_.get(); }
  void setSequenceLengthMLS(int32_t orderIndex) noexcept { sequenceLengthMLS_.set(orderIndex); }
  double signalAmplitudeMLS() const noexcept { return signalAmplitudeMLS_.get(); }
  void setSignalAmplitudeMLS(double amplitude) noexcept { signalAmplitudeMLS_.set(amplitude); }
  double panValueMLS() const noexcept { return panValueMLS_.get(); }
  void setPanValueMLS(double pan) noexcept { panValueMLS_.set(pan); }
  int8_t runningStatePsRand() const noexcept { return runningStatePsRand_.get(); }
  void setRunningStatePsRand(int8_t state) noexcept { runningStatePsRand_.set(state); }
  int32_t filterTypePsRand() const noexcept { return filterTypePsRand_.get(); }
  void setFilterTypePsRand(int32_t type) noexcept { filterTypePsRand_.set(type); }
  int32_t sequenceLengthPsRand() const noexcept { return sequenceLengthPsRand_.get(); }
  void setSequenceLengthPsRand(int32_t length) noexcept { sequenceLengthPsRand_.set(length); }
  double signalAmplitudePsRand() const noexcept { return signalAmplitudePsRand_.get(); }
  void setSignalAmplitudePsRand(double amplitude) noexcept {
    signalAmplitudePsRand_.set(amplitude);
  }
  double panValuePsRand() const noexcept { return panValuePsRand_.get(); }
  void setPanValuePsRand(double pan) noexcept { panValuePsRand_.set(pan); }

 private:
  enum class Signal { random, mls, psRand };

  // Renders every signal that `plays`, one after the other: renderOne(signal,
  // filter type, white gain, pink gain, filter state, next input value).
  template <typename Plays, typename RenderOne>
  void renderSignals(int32_t numberOfFrames, Plays plays,
                     RenderOne renderOne) noexcept TONVALE_NONBLOCKING;
  ChannelGains gainsOf(Signal signal) const noexcept TONVALE_NONBLOCKING;
  bool isSwitchedOn(Signal signal) const noexcept TONVALE_NONBLOCKING;

  RelaxedAtomic<int32_t> filterType_;
  RelaxedAtomic<int8_t> runningStateMLS_;
  RelaxedAtomic<bool> appendZeroToMLS_;
  RelaxedAtomic<int32_t> filterTypeMLS_;
  RelaxedAtomic<int32_t> sequenceLengthMLS_;
  RelaxedAtomic<double> signalAmplitudeMLS_;
  RelaxedAtomic<double> panValueMLS_;
  RelaxedAtomic<int8_t> runningStatePsRand_;
  RelaxedAtomic<int32_t> filterTypePsRand_;
  RelaxedAtomic<int32_t> sequenceLengthPsRand_;
  RelaxedAtomic<double> signalAmplitudePsRand_;
  RelaxedAtomic<double> panValuePsRand_;

  MLSReader mls_;
  PsRandSequence psRand_;
  Rand48 randomDraws_;  // render thread only

  // Pink filter states, render thread only.
  PinkFilter b_;
  PinkFilter bMLS_;
  PinkFilter bPsRand_;

  // Fades: each signal's gain ramp, render thread only; whether it still
  // sounds, as the last fill left it.
  GainRamp ramps_[3];
  RelaxedAtomic<bool> audible_[3];
};

}  // namespace tonvale
