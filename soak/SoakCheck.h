#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tonvale::soak {

// One block of a soak run: the frames just rendered and where they begin.
struct Block {
  const int32_t* channel1;
  const int32_t* channel2;
  int32_t frames;
  int64_t firstFrame;
};

// One property that must hold for the whole of a long run. A check keeps its
// first failure only, so an hour-long run reports a fault once, at the frame
// where it began, rather than millions of times.
class SoakCheck {
 public:
  SoakCheck() = default;
  SoakCheck(const SoakCheck&) = delete;
  SoakCheck& operator=(const SoakCheck&) = delete;
  virtual ~SoakCheck() = default;

  virtual void check(const Block& block) = 0;
  // Once the run has ended after `frames` frames.
  virtual void finish(int64_t /*frames*/) {}
  // What was measured, for the report ("peak 0.79999 of 0.8 on channel 1").
  virtual std::string figures() const = 0;

  const std::string& failure() const { return failure_; }

 protected:
  void fail(std::string message) {
    if (failure_.empty()) failure_ = std::move(message);
  }
  bool failed() const { return !failure_.empty(); }

 private:
  std::string failure_;
};

// No sample beyond the bound its signal allows, per channel, in units of full
// scale: the 8.24 conversion truncates toward zero, so a value within the bound
// never becomes a sample beyond it.
class PeakBound : public SoakCheck {
 public:
  explicit PeakBound(std::array<double, 2> bounds) : bounds_(bounds) {}
  void check(const Block& block) override;
  std::string figures() const override;

 private:
  std::array<double, 2> bounds_;
  std::array<int64_t, 2> peaks_{};  // in 8.24 steps
};

// Every second of each channel that carries the signal holds a sample other
// than 0. The 8.24 conversion turns a non-finite value into 0, so a generator
// whose state went non-finite would fall silent rather than show a NaN.
class NeverSilent : public SoakCheck {
 public:
  NeverSilent(std::array<bool, 2> carries, int32_t framesPerSecond)
      : carries_(carries), framesPerSecond_(framesPerSecond) {}
  void check(const Block& block) override;
  void finish(int64_t frames) override;
  std::string figures() const override;

 private:
  void closeSecond(int64_t second);
  std::array<bool, 2> carries_;
  int32_t framesPerSecond_;
  int64_t second_ = 0;
  std::array<bool, 2> heard_{};
  int64_t secondsChecked_ = 0;
};

// The generator's own doubles (phases, increments, clocks) stay finite after
// every block.
class FiniteState : public SoakCheck {
 public:
  using Reader = std::function<void(std::vector<double>& values)>;
  explicit FiniteState(Reader reader) : reader_(std::move(reader)) {}
  void check(const Block& block) override;
  std::string figures() const override;

 private:
  Reader reader_;
  std::vector<double> values_;
  int64_t readings_ = 0;
};

// A sine's phase against the exact one: after n frames at an integer frequency
// f and rate r it stands at (n f mod r) / r cycles, computed in integers. The
// reader gives the generator's phase in cycles.
class SinePhase : public SoakCheck {
 public:
  SinePhase(std::function<double()> cyclesReader, int64_t frequency, int64_t rate, double tolerance)
      : reader_(std::move(cyclesReader)),
        frequency_(frequency),
        rate_(rate),
        tolerance_(tolerance) {}
  void check(const Block& block) override;
  std::string figures() const override;

 private:
  std::function<double()> reader_;
  int64_t frequency_;
  int64_t rate_;
  double tolerance_;
  double largestError_ = 0.0;
};

// Both channels repeat with an exact period: frame n equals frame n mod p, on
// every frame of the run, and at least two whole periods were heard. This is
// the MLS and the pseudo-random sequence after any number of periods, and a
// repeated sweep whose every restart equals the first.
class ExactRepetition : public SoakCheck {
 public:
  ExactRepetition(std::string what, int64_t period) : what_(std::move(what)), period_(period) {
    first_[0].reserve(static_cast<size_t>(period));
    first_[1].reserve(static_cast<size_t>(period));
  }
  void check(const Block& block) override;
  void finish(int64_t frames) override;
  std::string figures() const override;

 private:
  std::string what_;
  int64_t period_;
  std::array<std::vector<int32_t>, 2> first_;
  int64_t framesHeard_ = 0;
};

}  // namespace tonvale::soak
