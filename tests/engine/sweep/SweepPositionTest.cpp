#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// The linear sweep's sample at position t from its instantaneous frequency
// f(t) = f1 + (f2 - f1) t / (N - 1), integrated: phase = 2 pi (f1 t + (f2 - f1)
// t^2 / (2 (N - 1))) / fs.
double linearReference(const SweepSetup& s, double t) {
  const double cycles =
      (s.bottom * t + (s.top - s.bottom) * t * t / (2.0 * (s.samples - 1))) / s.rate;
  return s.level * std::sin(kTwoPi * cycles);
}

struct Visit {
  double position;
  int sign;
};

// Renders one frame at a time and records where the sweep stood before each.
std::vector<Visit> visit(ZEBSweptSine& sweep, const SweepSetup& setup, int frames) {
  std::vector<Visit> visits;
  for (int i = 0; i < frames; ++i) {
    const double position = sweep.sweepTime();
    int32_t sample = 0;
    sweep.fillBuffer(&sample, 1, 1);
    const int32_t plain = reference824(linearReference(setup, position));
    // The reference integrates the frequency in another order than the
    // generator's phase; the phases differ by rounding only (~1e-15 rad), which
    // can move a truncated sample to the neighbouring step.
    int sign = 99;  // neither the sample nor its negation
    if (std::abs(plain) <= 1 && std::abs(sample) <= 1)
      sign = 0;
    else if (std::abs(sample - plain) <= 1)
      sign = 1;
    else if (std::abs(sample + plain) <= 1)
      sign = -1;
    visits.push_back({position, sign});
  }
  return visits;
}

struct SequenceCase {
  const char* name;
  int32_t direction;
  int32_t samples;
  std::vector<double> positions;
  std::vector<int> signs;  // 0 where the sample is 0 (position 0 has phase 0)
  double endPosition;
  bool endRising;
};

TEST(SweepPosition, SingleLinearSweepsVisitTheTableOrderAndEndOnce) {
  const SequenceCase cases[] = {
      {"up N=4", kSweepUp, 4, {0, 1, 2, 3}, {0, 1, 1, 1}, 0, true},
      {"down N=4", kSweepDown, 4, {3, 2, 1, 0}, {1, 1, 1, 0}, 3, false},
      {"up then down N=3", kSweepUpThenDown, 3, {0, 1, 2, 2, 1, 0}, {0, 1, 1, -1, -1, 0}, 0, true},
      {"down then up N=3", kSweepDownThenUp, 3, {2, 1, 0, 0, 1, 2}, {-1, -1, 0, 0, 1, 1}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SweepSetup setup;
    setup.direction = c.direction;
    setup.samples = c.samples;
    setup.bottom = 3000.0;  // every position but 0 then has a sample well away from 0
    setup.top = 7000.0;
    setup.repeat = false;
    auto sweep = makeSweep(setup);
    RecordingDelegate delegate;
    CountingEndNotifier notifier;
    sweep->setDelegate(&delegate);
    sweep->setSweepEndNotifier(&notifier);

    const int frames = static_cast<int>(c.positions.size());
    const auto first = visit(*sweep, setup, frames - 1);
    EXPECT_TRUE(sweep->isOn()) << "still on before its last sample";
    EXPECT_EQ(notifier.pending(), 0);
    auto visits = first;
    const auto last = visit(*sweep, setup, 1);
    visits.push_back(last[0]);
    for (int i = 0; i < frames; ++i) {
      EXPECT_EQ(visits[i].position, c.positions[i]) << "frame " << i;
      EXPECT_EQ(visits[i].sign, c.signs[i]) << "frame " << i;
    }
    EXPECT_FALSE(sweep->isOn());
    EXPECT_EQ(sweep->sweepTime(), c.endPosition);
    EXPECT_EQ(sweep->currentSweepUp(), c.endRising);
    EXPECT_EQ(delegate.notices, 0) << "the render thread never calls the delegate itself";
    EXPECT_EQ(notifier.drain(), 1);
    EXPECT_EQ(delegate.notices, 1);
    EXPECT_EQ(delegate.lastSweep, sweep.get());
    EXPECT_EQ(delegate.lastThread, std::this_thread::get_id());
  }
}

TEST(SweepPosition, RepeatingLinearUpStartsOverWithoutNotice) {
  SweepSetup setup;
  setup.samples = 4;
  setup.bottom = 3000.0;
  setup.top = 7000.0;
  auto sweep = makeSweep(setup);
  RecordingDelegate delegate;
  CountingEndNotifier notifier;
  sweep->setDelegate(&delegate);
  sweep->setSweepEndNotifier(&notifier);
  std::vector<double> positions;
  for (const auto& v : visit(*sweep, setup, 10)) positions.push_back(v.position);
  EXPECT_EQ(positions, (std::vector<double>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1}));
  EXPECT_TRUE(sweep->isOn());
  EXPECT_EQ(notifier.drain(), 0);
}

TEST(SweepPosition, LogarithmicSweepStepsBySamplePeriodUpToTAndBack) {
  // 2^15 Hz makes the sample period a power of two, so repeated addition is
  // exact and position T is reached exactly: N + 1 positions per sweep.
  for (const int32_t direction : {kSweepUp, kSweepDown}) {
    SCOPED_TRACE(direction);
    SweepSetup setup;
    setup.type = kSweepLogarithmic;
    setup.rate = 32768.0;
    setup.samples = 4;
    setup.direction = direction;
    auto sweep = makeSweep(setup);
    std::vector<double> positions;
    for (int i = 0; i < 7; ++i) {
      positions.push_back(sweep->sweepTime() * setup.rate);
      int32_t sample = 0;
      sweep->fillBuffer(&sample, 1, 1);
    }
    const std::vector<double> up{0, 1, 2, 3, 4, 0, 1};
    const std::vector<double> down{4, 3, 2, 1, 0, 4, 3};
    EXPECT_EQ(positions, direction == kSweepUp ? up : down);
  }
}

TEST(SweepPosition, ARestartInTheFallingHalfPlaysTheWholeSweepAgain) {
  SweepSetup setup;
  setup.direction = kSweepUpThenDown;
  setup.samples = 3;
  setup.repeat = false;
  auto sweep = makeSweep(setup);
  renderSingle(*sweep, 4);  // 0, 1, 2, 2: now falling at 1
  ASSERT_FALSE(sweep->currentSweepUp());
  sweep->setTopFrequency(2000.0);
  EXPECT_EQ(sweep->sweepTime(), 0.0);
  EXPECT_TRUE(sweep->currentSweepUp());
  std::vector<double> positions;
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(sweep->isOn()) << "frame " << i;
    positions.push_back(sweep->sweepTime());
    renderSingle(*sweep, 1);
  }
  EXPECT_EQ(positions, (std::vector<double>{0, 1, 2, 2, 1, 0}));
  EXPECT_FALSE(sweep->isOn());
}

TEST(SweepPosition, AChangeOfDirectionGoesToItsStartPoint) {
  struct Case {
    int32_t direction;
    double position;
    bool rising;
  };
  const Case cases[] = {{kSweepUp, 0, true},
                        {kSweepDown, 9, false},
                        {kSweepUpThenDown, 0, true},
                        {kSweepDownThenUp, 9, false}};
  for (const auto& c : cases) {
    SweepSetup setup;
    setup.samples = 10;
    setup.direction = c.direction == kSweepUp ? kSweepDown : kSweepUp;
    auto sweep = makeSweep(setup);
    renderSingle(*sweep, 4);
    sweep->setSweepDirection(c.direction);
    EXPECT_EQ(sweep->sweepTime(), c.position) << c.direction;
    EXPECT_EQ(sweep->currentSweepUp(), c.rising) << c.direction;
  }

  // So a single downward sweep chosen after an upward one plays all N samples.
  SweepSetup setup;
  setup.samples = 10;
  setup.repeat = false;
  auto sweep = makeSweep(setup);
  renderSingle(*sweep, 4);
  sweep->setSweepDirection(kSweepDown);
  renderSingle(*sweep, 9);
  EXPECT_TRUE(sweep->isOn());
  renderSingle(*sweep, 1);
  EXPECT_FALSE(sweep->isOn());
}

TEST(SweepPosition, RepeatAndDurationTypeLeaveThePositionAlone) {
  SweepSetup setup;
  setup.direction = kSweepUpThenDown;
  setup.samples = 10;
  auto sweep = makeSweep(setup);
  renderSingle(*sweep, 13);  // 0..9, 9, 8, 7: falling at 6
  sweep->setSweepRepeat(0);
  sweep->setSweepDurationType(1);
  sweep->setSignalAmplitude(0.5);
  sweep->setPanValue(0.3);
  sweep->setRunningStateCosine(true);
  EXPECT_EQ(sweep->sweepTime(), 6.0);
  EXPECT_FALSE(sweep->currentSweepUp());
}

TEST(SweepPosition, AnUnknownDirectionStandsStill) {
  SweepSetup setup;
  setup.samples = 10;
  auto sweep = makeSweep(setup);
  sweep->setSweepDirection(7);
  const double start = sweep->sweepTime();
  renderSingle(*sweep, 25);
  EXPECT_EQ(sweep->sweepTime(), start);
  EXPECT_TRUE(sweep->isOn());
}

}  // namespace
}  // namespace tonvale::test
