#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

constexpr double kPi = std::numbers::pi;

// The phase of every frame, read back from the signal: the sine alone on
// channel 1 and the cosine component alone on channel 2, both at full level,
// so atan2(channel 1, channel 2) is the generator's phase (plus pi where a
// two-way sweep plays inverted).
std::vector<double> measuredPhases(const SweepSetup& setup, int32_t frames) {
  SweepSetup quadrature = setup;
  quadrature.level = 1.0;
  quadrature.pan = -1.0;
  auto sweep = makeSweep(quadrature);
  sweep->setRunningStateCosine(true);
  sweep->setSignalAmplitudeCosine(1.0);
  sweep->setPanValueCosine(1.0);
  const Stereo out = renderPair(*sweep, frames);
  std::vector<double> phases;
  for (int32_t i = 0; i < frames; ++i) {
    const double s = out.left[i] / kOne824;
    const double c = out.right[i] / kOne824;
    // Both components at unit level: the pair lies on the unit circle to
    // within the two truncation steps.
    EXPECT_NEAR(std::hypot(s, c), 1.0, 2.0 / kOne824) << "frame " << i;
    phases.push_back(std::atan2(s, c));
  }
  return phases;
}

// Hertz between two frames, signed: positive while the phase advances.
double frequencyBetween(double phase, double next, double rate) {
  double step = std::remainder(next - phase, 2.0 * kPi);
  return step * rate / (2.0 * kPi);
}

// Each phase carries up to two 2^-24 truncation steps, about 8.4e-8 rad, so a
// difference of two phases is off by at most 1.7e-7 rad: 1.3e-3 Hz at 48 kHz.
// Over one sample the phase advances by the mean frequency over that sample,
// which the references below give exactly.
constexpr double kHertzTolerance = 2e-3;

struct LinearCase {
  const char* name;
  int32_t direction;
  double f1;
  double f2;
  int32_t samples;
};

// Positions of one whole linear sweep in playing order.
std::vector<double> linearPositions(int32_t direction, int32_t samples) {
  std::vector<double> up, down;
  for (int32_t t = 0; t < samples; ++t) up.push_back(t);
  down.assign(up.rbegin(), up.rend());
  std::vector<double> order;
  if (direction == kSweepUp || direction == kSweepUpThenDown) order = up;
  if (direction != kSweepUp) order.insert(order.end(), down.begin(), down.end());
  if (direction == kSweepDownThenUp) order.insert(order.end(), up.begin(), up.end());
  return order;
}

TEST(SweepFrequency, LinearSweepFollowsItsFrequencyLine) {
  const LinearCase cases[] = {
      {"up", kSweepUp, 100.0, 5000.0, 4800},
      {"down", kSweepDown, 100.0, 5000.0, 4800},
      {"up then down", kSweepUpThenDown, 100.0, 5000.0, 2400},
      {"down then up", kSweepDownThenUp, 100.0, 5000.0, 2400},
      {"top below bottom: falls as the position rises", kSweepUp, 5000.0, 500.0, 4800},
      {"equal frequencies: a steady tone", kSweepUp, 1000.0, 1000.0, 4800},
      {"from 0 Hz", kSweepUp, 0.0, 10000.0, 4800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SweepSetup setup;
    setup.direction = c.direction;
    setup.bottom = c.f1;
    setup.top = c.f2;
    setup.samples = c.samples;
    const std::vector<double> positions = linearPositions(c.direction, c.samples);
    const auto frames = static_cast<int32_t>(positions.size());
    const std::vector<double> phases = measuredPhases(setup, frames);
    int failures = 0;
    for (int32_t k = 0; k + 1 < frames && failures < 5; ++k) {
      const double move = positions[k + 1] - positions[k];
      if (move == 0.0) continue;  // a turning point: one position played twice
      const double middle = 0.5 * (positions[k] + positions[k + 1]);
      const double expected = c.f1 + (c.f2 - c.f1) * middle / (c.samples - 1);
      const double measured = frequencyBetween(phases[k], phases[k + 1], setup.rate);
      if (std::abs(measured - move * expected) > kHertzTolerance) {
        ADD_FAILURE() << "frames " << k << "-" << k + 1 << ": " << measured << " Hz, expected "
                      << move * expected;
        ++failures;
      }
    }
  }
}

struct LogCase {
  const char* name;
  int32_t direction;
  double f1;
  double f2;
  int32_t samples;
};

TEST(SweepFrequency, LogarithmicSweepFollowsItsExponential) {
  const LogCase cases[] = {
      {"up", kSweepUp, 20.0, 20000.0, 48000},
      {"down", kSweepDown, 20.0, 20000.0, 48000},
      {"top below bottom: falls as the position rises", kSweepUp, 8000.0, 100.0, 24000},
      {"from 0 Hz: starts at 1e-6 Hz", kSweepUp, 0.0, 10000.0, 4800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SweepSetup setup;
    setup.type = kSweepLogarithmic;
    setup.direction = c.direction;
    setup.bottom = c.f1;
    setup.top = c.f2;
    setup.samples = c.samples;
    const double period = 1.0 / setup.rate;
    const double duration = c.samples / setup.rate;
    const double bottom = std::max(c.f1, 1e-6);
    // One sweep holds N or N + 1 positions, by how the additions round; the
    // first N - 1 steps are certain.
    const std::vector<double> phases = measuredPhases(setup, c.samples);
    const double move = c.direction == kSweepUp ? 1.0 : -1.0;
    int failures = 0;
    const double growth = std::log(c.f2 / bottom) / duration;  // f = f1' e^(growth t)
    for (int32_t k = 0; k + 1 < c.samples && failures < 5; ++k) {
      // The mean of f1' e^(growth t) over the step from the earlier position t.
      const double fromStart = (c.direction == kSweepUp ? k : k + 1) * period;
      const double earlier = c.direction == kSweepUp ? fromStart : duration - fromStart;
      const double x = growth * period;
      const double expected = bottom * std::exp(growth * earlier) * std::expm1(x) / x;
      const double measured = frequencyBetween(phases[k], phases[k + 1], setup.rate);
      if (std::abs(measured - move * expected) > kHertzTolerance) {
        ADD_FAILURE() << "frames " << k << "-" << k + 1 << ": " << measured << " Hz, expected "
                      << move * expected;
        ++failures;
      }
    }
  }
}

TEST(SweepFrequency, LogarithmicSweepBetweenEqualFrequenciesIsSilent) {
  SweepSetup setup;
  setup.type = kSweepLogarithmic;
  setup.bottom = 1000.0;
  setup.top = 1000.0;
  auto sweep = makeSweep(setup);
  sweep->setRunningStateCosine(true);
  const Stereo out = renderPair(*sweep, 3 * setup.samples);
  EXPECT_EQ(out.left, std::vector<int32_t>(out.left.size(), 0));
  EXPECT_EQ(out.right, std::vector<int32_t>(out.right.size(), 0));
}

}  // namespace
}  // namespace tonvale::test
