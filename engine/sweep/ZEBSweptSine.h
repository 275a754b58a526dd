#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/RealtimeSafety.h"
#include "engine/GainRamp.h"
#include "engine/RelaxedAtomic.h"
#include "engine/RenderRequestCounter.h"
#include "engine/ZEBGenerator.h"
#include "engine/sweep/LogSweepPhase.h"
#include "engine/sweep/SweepEndNotifier.h"
#include "engine/sweep/SweepPath.h"
#include "engine/sweep/ZEKSweptSineDelegate.h"

namespace tonvale {

// Sweep types: the frequency moves linearly in time, or exponentially.
inline constexpr int32_t kSweepLinear = 0;
inline constexpr int32_t kSweepLogarithmic = 1;

// A sine whose frequency moves from the bottom frequency f1 (position 0) to the
// top frequency f2 (the last position) over N samples, in one of four
// directions, once or endlessly, with an optional quadrature (cosine) component.
// When a single sweep ends the generator switches itself off, leaves the rest of
// that buffer silent and tells its delegate on the main thread.
//
// Three shapes, all off by default: a raised-cosine taper over the ends of
// each one-way sweep (over the two outer ends only, for a single two-way
// sweep); the phase at the start point taken as 0, so the first sample is 0;
// and silence before and after each sweep.
//
// The main thread sets the parameters; the render thread fills and moves the
// position. A change of rate, duration, a frequency, the type, the direction
// or a shape puts the sweep at its start point. With fades on (the base's
// fadeSeconds), the two-channel fill follows the switch, level and pan along a
// raised cosine, and a sweep changed while it sounds plays on as it was while
// it fades out, and restarts from silence.
class ZEBSweptSine : public ZEBGenerator {
 public:
  // main thread
  void initData() override;

  // main thread; store, recompute the phase terms and restart from the start point
  void setSampleRate(double hertz) noexcept;  // keeps N samples, so T changes
  void setSweepDuration(int32_t samples) noexcept;
  void setBottomFrequency(double hertz) noexcept;
  void setTopFrequency(double hertz) noexcept;
  void setSweepType(int32_t type) noexcept;
  void setSweepTimeDiffPhase() noexcept;
  // main thread; puts the position and the half flag at the direction's start point
  void resetSweepTime() noexcept;
  // main thread; stores the direction and puts the sweep at its start point, so
  // a downward sweep starts at the top rather than ending on its first sample
  void setSweepDirection(int32_t direction) noexcept;
  // main thread; store and restart from the start point. The taper's length
  // at each end, and the silence before and after each sweep, in seconds (0:
  // none); whether the phase at the start point is 0.
  void setTaperSeconds(double seconds) noexcept;
  void setGapSeconds(double seconds) noexcept;
  void setStartsAtZeroPhase(bool zero) noexcept;
  // main thread; store only
  void setSweepRepeat(int32_t repeat) noexcept { sweepRepeat_.set(repeat); }
  void setSweepDurationType(int32_t type) noexcept { sweepDurationType_.set(type); }

  // any thread
  int32_t sweepType() const noexcept { return sweepType_.get(); }
  int32_t sweepDirection() const noexcept { return sweepDirection_.get(); }
  int32_t sweepDuration() const noexcept { return sweepDuration_.get(); }
  int32_t sweepDurationType() const noexcept { return sweepDurationType_.get(); }
  int32_t sweepRepeat() const noexcept { return sweepRepeat_.get(); }
  double sampleRate() const noexcept { return sampleRate_.get(); }
  double bottomFrequency() const noexcept { return bottomFrequency_.get(); }
  double topFrequency() const noexcept { return topFrequency_.get(); }
  double sweepPhaseTerm() const noexcept { return sweepPhaseTerm_.get(); }
  double logSweepDuration() const noexcept { return logSweepDuration_.get(); }
  double logBottomFrequency() const noexcept { return logBottomFrequency_.get(); }
  double taperSeconds() const noexcept { return taperSeconds_.get(); }
  double gapSeconds() const noexcept { return gapSeconds_.get(); }
  bool startsAtZeroPhase() const noexcept { return startsAtZeroPhase_.get(); }
  // The position, samples (linear) or seconds (logarithmic), and the half flag,
  // as the last fill or move to the start point left them.
  double sweepTime() const noexcept { return sweepTime_.get(); }
  bool currentSweepUp() const noexcept { return currentSweepUp_.get(); }

  // main thread; the delegate and the way its notice reaches the main thread.
  // Without both, the end of a sweep only switches the generator off.
  void setDelegate(ZEKSweptSineDelegate* delegate) noexcept {
    delegate_.store(delegate, std::memory_order_release);
  }
  ZEKSweptSineDelegate* delegate() const noexcept {
    return delegate_.load(std::memory_order_acquire);
  }
  void setSweepEndNotifier(SweepEndNotifier* notifier) noexcept {
    notifier_.store(notifier, std::memory_order_release);
  }

  // The quadrature component: cos of the same phase, its own level and pan.
  // main thread (setters); any thread (getters)
  bool runningStateCosine() const noexcept { return runningStateCosine_.get(); }
  void setRunningStateCosine(bool on) noexcept { runningStateCosine_.set(on); }
  double signalAmplitudeCosine() const noexcept { return signalAmplitudeCosine_.get(); }
  void setSignalAmplitudeCosine(double amplitude) noexcept {
    signalAmplitudeCosine_.set(amplitude);
  }
  double panValueCosine() const noexcept { return panValueCosine_.get(); }
  void setPanValueCosine(double pan) noexcept { panValueCosine_.set(pan); }
  // render thread; wait-free. Channel gains of the cosine component.
  void getPanScaleCosine(double out[2]) const noexcept TONVALE_NONBLOCKING;

  // render thread; wait-free. On while switched on, or still fading out.
  bool isOn() const noexcept TONVALE_NONBLOCKING override {
    return runningState() != 0 || audible_.get();
  }
  // render thread; wait-free. Adds one sweep sample per frame into both channels.
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override;
  // render thread; wait-free. Stores one sweep sample per frame, without pan
  // and without fades.
  void fillBuffer(int32_t* buffer, int32_t numberOfFrames,
                  uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override;

 private:
  // What the render plays: the sweep as it stood at its last restart while
  // fades are on, as it stands at each fill otherwise.
  struct Setup {
    int32_t type = kSweepLinear;
    int32_t direction = kSweepUp;
    double top = 0.0;   // the last position
    double step = 1.0;  // per frame: 1 sample, or T seconds
    bool repeat = true;
    double startCycles = 0.0;  // linear: f1 / fs
    double phaseTerm = 0.0;    // linear
    double bottom = 0.0;       // logarithmic: f1', f2, T
    double topFrequency = 0.0;
    double seconds = 0.0;
    double phaseOffset = 0.0;       // taken from the phase of the one-by-one forms
    double blockPhaseOffset = 0.0;  // and of the logarithmic block form
    double taperLength = 0.0;       // in positions; 0: none
    bool taperAtBottom = true;
    bool taperAtTop = true;
    int64_t silenceFrames = 0;
  };
  void captureSetup() noexcept TONVALE_NONBLOCKING;
  void restart() noexcept TONVALE_NONBLOCKING;
  // Plays `frames` frames through `writer`: the silences, the sweeps, and the
  // end of a single sweep (true), after which the frames stay silent.
  template <typename Writer>
  bool play(const Writer& writer, int32_t frames, bool withCosine) noexcept TONVALE_NONBLOCKING;
  template <typename Writer>
  std::size_t synthesiseSetup(const Writer& writer, std::size_t frames, bool withCosine,
                              bool& sweepEnded) noexcept TONVALE_NONBLOCKING;
  void publishPlace() noexcept TONVALE_NONBLOCKING;
  // main thread; the two ways a setter starts the sweep again: a parameter of
  // the phase terms recomputes them first, any other puts the sweep back at
  // its start point at once.
  template <typename Value>
  void setAndRecomputePhase(RelaxedAtomic<Value>& parameter, Value value) noexcept {
    parameter.set(value);
    setSweepTimeDiffPhase();
  }
  template <typename Value>
  void setAndRestart(RelaxedAtomic<Value>& parameter, Value value) noexcept {
    parameter.set(value);
    resetSweepTime();
  }
  void endSingleSweep() noexcept TONVALE_NONBLOCKING;
  ChannelGains sineTarget(bool sounds) const noexcept TONVALE_NONBLOCKING;
  ChannelGains cosineTarget(bool sounds) const noexcept TONVALE_NONBLOCKING;

  std::atomic<ZEKSweptSineDelegate*> delegate_{nullptr};
  std::atomic<SweepEndNotifier*> notifier_{nullptr};
  RelaxedAtomic<int32_t> sweepType_;
  RelaxedAtomic<int32_t> sweepDirection_;
  RelaxedAtomic<int32_t> sweepDuration_;
  RelaxedAtomic<int32_t> sweepDurationType_;
  RelaxedAtomic<double> sampleRate_;
  RelaxedAtomic<double> bottomFrequency_;
  RelaxedAtomic<double> topFrequency_;
  RelaxedAtomic<double> sweepPhaseTerm_;
  RelaxedAtomic<double> sweepTime_;
  RelaxedAtomic<double> logSweepDuration_;
  RelaxedAtomic<double> logBottomFrequency_;
  RelaxedAtomic<int32_t> sweepRepeat_;
  RelaxedAtomic<bool> currentSweepUp_;
  RelaxedAtomic<bool> runningStateCosine_;
  RelaxedAtomic<double> signalAmplitudeCosine_;
  RelaxedAtomic<double> panValueCosine_;
  RelaxedAtomic<double> taperSeconds_;
  RelaxedAtomic<double> gapSeconds_;
  RelaxedAtomic<bool> startsAtZeroPhase_;

  // The render thread works on its own copy of the place and publishes it in
  // sweepTime_ and currentSweepUp_ after each fill. A move to the start point
  // publishes the start place too and is counted here (release); the next fill
  // that sees the count changed starts from the start point (acquire). So a
  // restart made during a fill is never lost under the fill's write-back, and
  // a fill never plays a position of one writer with the half flag of the
  // other (a place that could end a single sweep at once).
  RenderRequestCounter startRequests_;
  SweepPlace renderPlace_;  // render thread only
  LogSweepSpace logSpace_;  // render thread only

  // Render thread only: what is played, the silence still to come (and
  // whether the sweep ends after it), the fades' ramps.
  Setup setup_;
  bool hasSetup_ = false;
  int64_t silenceLeft_ = 0;
  bool endsAfterSilence_ = false;
  GainRamp sineRamp_;
  GainRamp cosineRamp_;
  // Whether the sweep still sounds, as the last fill left it.
  RelaxedAtomic<bool> audible_;
};

}  // namespace tonvale
