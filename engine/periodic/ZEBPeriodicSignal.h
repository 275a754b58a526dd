#pragma once

#include <array>
#include <cstdint>

#include "base/RealtimeSafety.h"
#include "engine/GainRamp.h"
#include "engine/RelaxedAtomic.h"
#include "engine/ZEBGenerator.h"
#include "engine/periodic/PhaseSync.h"
#include "engine/periodic/StateHandover.h"

namespace tonvale {

// Two periodic test signals, A and B: sine, rectangle (with duty cycle),
// triangle or sawtooth, each with its own frequency, level, pan and switch; B
// can lag A by a relative phase. The sine runs on a phase accumulator whose
// increment glides toward its target; the other waveforms are computed directly
// from each signal's clock. A signal that starts, or changes waveform, while
// the other runs is placed in a fixed phase relation to it.
//
// With fades on (the base's fadeSeconds), a signal's gains follow its switch,
// level and pan along a raised cosine. A change that moves its phase or clock
// (a new waveform, B's relative phase, a start against the other signal) waits
// while the signal fades out, is made while it is silent, and the signal then
// fades in; so does the reset of both once both are off.
//
// Signal index 0 is A (the base's runningState, signalAmplitude, panValue),
// 1 is B.
class ZEBPeriodicSignal : public ZEBGenerator {
 public:
  static constexpr uint32_t kMaximumBufferSize = 1024;
  enum Waveform : int32_t { kSine = 0, kRectangle = 1, kTriangle = 2, kSawtooth = 3 };

  // main thread
  void initData() override;
  void resetGenerator() override;
  void setSamplePeriod(double seconds) noexcept override;
  // Called after a signal's on/off flag changed, or after the relative phase
  // changed: resets both (both off), prepares the increment of one switched off,
  // or places a signal that starts against the other.
  void startGeneratorForSignal(int32_t signal);
  // Called after the signal's waveform code was set: places its new sine phase
  // or clock against the other signal (or at 0 when not both are on).
  void switchSignalToSine(int32_t signal);
  void switchSignalToRect(int32_t signal);
  void switchSignalToTriangle(int32_t signal);
  void switchSignalToSawtooth(int32_t signal);

  // render thread; wait-free
  // On while a signal is on, or still fading out.
  bool isOn() const noexcept TONVALE_NONBLOCKING override {
    return runningState() != 0 || runningState2_.get() || audible_[0].get() || audible_[1].get();
  }
  uint32_t maximumBufferSize() const noexcept TONVALE_NONBLOCKING override {
    return kMaximumBufferSize;
  }
  void getPanScale2(double out[2]) const noexcept TONVALE_NONBLOCKING;
  // Adds A and B into both buffers. Any frame count is accepted: more than
  // maximumBufferSize frames are rendered in pieces of the work buffer's size.
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept TONVALE_NONBLOCKING override;

  // Properties; setters store only. main thread (writers), any thread (readers)
  int32_t signalType() const noexcept { return signalType_[0].get(); }
  void setSignalType(int32_t type) noexcept { signalType_[0].set(type); }
  int32_t signalType2() const noexcept { return signalType_[1].get(); }
  void setSignalType2(int32_t type) noexcept { signalType_[1].set(type); }
  bool runningState2() const noexcept { return runningState2_.get(); }
  void setRunningState2(bool on) noexcept { runningState2_.set(on); }
  double signalAmplitude2() const noexcept { return signalAmplitude2_.get(); }
  void setSignalAmplitude2(double amplitude) noexcept { signalAmplitude2_.set(amplitude); }
  double panValue2() const noexcept { return panValue2_.get(); }
  void setPanValue2(double pan) noexcept { panValue2_.set(pan); }
  double fundamentalFrequency() const noexcept { return fundamentalFrequency_[0].get(); }
  double fundamentalFrequency2() const noexcept { return fundamentalFrequency_[1].get(); }
  void setFundamentalFrequency(double hertz) noexcept { fundamentalFrequency_[0].set(hertz); }
  void setFundamentalFrequency2(double hertz) noexcept { fundamentalFrequency_[1].set(hertz); }
  // Signal 1 selects B; any other value selects A.
  void setFundamentalFrequency(double hertz, int32_t signal) noexcept {
    fundamentalFrequency_[signal == 1 ? 1 : 0].set(hertz);
  }
  double rectangularDutyCycle() const noexcept { return rectangularDutyCycle_[0].get(); }
  void setRectangularDutyCycle(double duty) noexcept { rectangularDutyCycle_[0].set(duty); }
  double rectangularDutyCycle2() const noexcept { return rectangularDutyCycle_[1].get(); }
  void setRectangularDutyCycle2(double duty) noexcept { rectangularDutyCycle_[1].set(duty); }
  // Cycles; positive values make B lag A.
  double initialPhaseB() const noexcept { return initialPhaseB_.get(); }
  void setInitialPhaseB(double cycles) noexcept { initialPhaseB_.set(cycles); }
  double sampleRate() const noexcept { return sampleRate_.get(); }
  void setSampleRate(double hertz) noexcept { sampleRate_.set(hertz); }

  // The running state, for tests and the screen: the signal's clock in seconds
  // (every waveform's, though the name says sine), sine phase and increment in
  // radians per sample. Index 0 is A, 1 is B.
  double sineTime(int index) const noexcept { return waveformClock_[index & 1].get(); }
  double phase(int index) const noexcept { return phase_[index & 1].get(); }
  double freq(int index) const noexcept { return freq_[index & 1].get(); }
  double triangleValue(int index) const noexcept { return triangleValue_[index & 1].get(); }
  // main thread; places a signal's clock or phase directly (tests, screens).
  void setSineTime(int index, double seconds) noexcept { waveformClock_[index & 1].set(seconds); }
  void setPhase(int index, double radians) noexcept { phase_[index & 1].set(radians); }

 private:
  // A main-thread change of the render state, applied between fills.
  struct Operation {
    enum Kind : uint8_t { kReset, kStart, kSwitch } kind = kReset;
    uint8_t target = 0;    // 0 A, 1 B
    int32_t waveform = 0;  // for kSwitch: the waveform switched to
    bool aOn = false;      // the on/off flags when the operation was asked for
    bool bOn = false;
  };

  void submit(const Operation& operation);
  void submitForSignal(Operation::Kind kind, int32_t signal, int32_t waveform);
  void apply(const Operation& operation) noexcept TONVALE_NONBLOCKING;
  // With fades on: holds an operation back while the signal it moves still
  // sounds (true), to be made once it is silent.
  bool holdWhileAudible(const Operation& operation) noexcept TONVALE_NONBLOCKING;
  void applyReset() noexcept TONVALE_NONBLOCKING;
  void applyStart(const Operation& operation) noexcept TONVALE_NONBLOCKING;
  void applySwitch(const Operation& operation) noexcept TONVALE_NONBLOCKING;
  // The signal a target is placed against, as it stands now.
  struct Reference {
    periodic::SyncInputs in;
    bool isSine;
    double phase;
    double clock;
  };
  Reference referenceFor(int target) const noexcept TONVALE_NONBLOCKING;
  double placedPhase(int target) const noexcept TONVALE_NONBLOCKING;
  double placedClock(int target, double leadSamples) const noexcept TONVALE_NONBLOCKING;
  // What a fill advances: loaded once per fill, stored back once.
  struct RunningState {
    double clock[2];
    double triangle[2];
    double phase[2];
    double increment[2];
  };
  // The parameters of one piece, read once.
  struct PieceSnapshot;
  PieceSnapshot takeSnapshot() const noexcept TONVALE_NONBLOCKING;
  static void renderClockedPass(const PieceSnapshot& piece, RunningState& state, int32_t frames,
                                double* clocksA, double* clocksB, double* valuesA,
                                double* valuesB) noexcept TONVALE_NONBLOCKING;
  static void renderSinePass(const PieceSnapshot& piece, int signal, RunningState& state,
                             int32_t frames, double* values) noexcept TONVALE_NONBLOCKING;
  void renderPiece(RunningState& state, int32_t* channel1, int32_t* channel2, int32_t frames,
                   uint32_t stride) noexcept TONVALE_NONBLOCKING;
  RunningState loadState() const noexcept TONVALE_NONBLOCKING;
  void storeState(const RunningState& state) noexcept TONVALE_NONBLOCKING;
  bool holdsOperationFor(int signal) const noexcept TONVALE_NONBLOCKING;
  // Makes the held operations whose signals are silent, on the stored state.
  void runHeldOperations(RunningState& state, int32_t fadeFrames) noexcept TONVALE_NONBLOCKING;
  // Sets each signal's ramp toward its gains (0 while off or waiting for a held
  // change); returns the frames the next piece may last.
  int32_t followRamps(int32_t fadeFrames, int32_t frames) noexcept TONVALE_NONBLOCKING;
  ChannelGains gainsOf(int signal) const noexcept TONVALE_NONBLOCKING;

  RelaxedAtomic<int32_t> signalType_[2];
  RelaxedAtomic<bool> runningState2_;
  RelaxedAtomic<double> signalAmplitude2_;
  RelaxedAtomic<double> panValue2_;
  RelaxedAtomic<double> fundamentalFrequency_[2];
  RelaxedAtomic<double> rectangularDutyCycle_[2];
  // Each signal's clock in seconds, whatever its waveform; the sine also keeps
  // its phase.
  RelaxedAtomic<double> waveformClock_[2];
  RelaxedAtomic<double> triangleValue_[2];
  RelaxedAtomic<double> freq_[2];
  RelaxedAtomic<double> phase_[2];
  RelaxedAtomic<double> initialPhaseB_;
  RelaxedAtomic<double> sampleRate_;
  // Per-call work buffers, render thread only: the sums of A and B at their
  // gains, channel 1 and channel 2; the unit values of A and B, sine or not;
  // the clock values of A and B, read by the non-sine pass.
  std::array<std::array<double, kMaximumBufferSize>, 2> abSums_{};
  std::array<std::array<double, kMaximumBufferSize>, 2> valueBuffer_{};
  std::array<std::array<double, kMaximumBufferSize>, 2> clockBuffer_{};
  periodic::StateHandover<Operation> handover_;

  // Fades. Render thread only: each signal's gain ramp, and the waveform and
  // relative phase it plays, which follow the set ones whenever it is silent
  // (at once without fades).
  GainRamp ramp_[2];
  int32_t playedType_[2] = {kSine, kSine};
  double playedPhaseB_ = 0.0;
  // Whether a signal still sounds, as the last fill left it: the render thread
  // writes it, apply and isOn read it on either thread.
  RelaxedAtomic<bool> audible_[2];
  // The operations held back, written and taken by whichever thread owns the
  // state through the handover (a fill that does not own it only reads them).
  RelaxedAtomic<bool> heldReset_;
  RelaxedAtomic<bool> heldStart_[2];
  RelaxedAtomic<int32_t> heldSwitch_[2];  // the waveform switched to; -1 for none
};

}  // namespace tonvale
