#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

constexpr int32_t kTaper = 480;  // 10 ms at 48 kHz

double rise(double x) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * x);
}

// The taper's weight and the product are rounded in another order than the
// untapered sample: within two 8.24 steps of it.
constexpr double kProductTolerance = 2.0;

Stereo concatenated(const Stereo& a, const Stereo& b) {
  Stereo out = a;
  out.left.insert(out.left.end(), b.left.begin(), b.left.end());
  out.right.insert(out.right.end(), b.right.begin(), b.right.end());
  return out;
}

// Each one-way sweep of a repeating sweep fades in over its first positions
// and out over its last; between them it is the sweep without a taper, bit
// for bit. Both types: the logarithmic sweep takes its block form.
TEST(SweepShapeTest, TaperFadesTheEndsOfEachSweep) {
  for (const int32_t type : {kSweepLinear, kSweepLogarithmic}) {
    const SweepSetup setup{.type = type, .samples = 4800};
    auto plain = makeSweep(setup);
    auto tapered = makeSweep(setup);
    tapered->setTaperSeconds(0.01);
    const Stereo without = renderPair(*plain, 9600);
    const Stereo with = renderPair(*tapered, 9600, {333, 1000});
    // The last position: 4799 samples, or 4800 sample periods (0.1 s).
    const int32_t top = type == kSweepLinear ? 4799 : 4800;
    for (int32_t i = 0; i < 4800; ++i) {
      const int32_t distance = std::min(i, top - i);
      const auto n = static_cast<size_t>(i);
      if (distance >= kTaper) {
        ASSERT_EQ(with.left[n], without.left[n]) << type << " frame " << i;
        continue;
      }
      const double weight = rise(static_cast<double>(distance) / kTaper);
      ASSERT_NEAR(with.left[n], without.left[n] * weight, kProductTolerance)
          << type << " frame " << i;
      ASSERT_NEAR(with.right[n], without.right[n] * weight, kProductTolerance)
          << type << " frame " << i;
    }
    EXPECT_EQ(with.left[0], 0);
    // The next sweep starts from silence too, at its first position.
    const size_t second = type == kSweepLinear ? 4800 : (without.left[4800] == 0 ? 4800 : 4801);
    EXPECT_EQ(with.left[second], 0) << type;
    EXPECT_NEAR(with.left[second + 100], without.left[second + 100] * rise(100.0 / kTaper),
                kProductTolerance)
        << type;
  }
}

// A single two-way sweep fades in and out at its start point only, not where
// it turns.
TEST(SweepShapeTest, TaperOfASingleTwoWaySweepSparesTheTurn) {
  const SweepSetup setup{.direction = kSweepUpThenDown, .samples = 2400, .repeat = false};
  auto plain = makeSweep(setup);
  auto tapered = makeSweep(setup);
  tapered->setTaperSeconds(0.01);
  const Stereo without = renderPair(*plain, 4800);
  const Stereo with = renderPair(*tapered, 4800);
  for (size_t i = kTaper; i + kTaper < 4800; ++i) {
    ASSERT_EQ(with.left[i], without.left[i]) << "frame " << i;
  }
  EXPECT_EQ(with.left[0], 0);
  EXPECT_LE(std::abs(with.left[4799]), 1) << "it ends at its start point, silent";
  EXPECT_NE(with.left[5], without.left[5]);
}

// With the phase at the start point taken as 0, the first sample is 0 in
// every direction and in each form (the log sweep's blocks, its one-by-one
// form with the cosine, the linear sweep); the samples after it follow the
// shifted phase of the formula.
TEST(SweepShapeTest, ZeroPhaseStartsAtZero) {
  for (const int32_t type : {kSweepLinear, kSweepLogarithmic}) {
    for (const int32_t direction : {kSweepUp, kSweepDown, kSweepDownThenUp}) {
      for (const bool cosine : {false, true}) {
        const SweepSetup setup{.type = type,
                               .direction = direction,
                               .bottom = 20.0,
                               .top = 20000.0,
                               .samples = 48000,
                               .level = 0.5,
                               .pan = -1.0};
        auto sweep = makeSweep(setup);
        sweep->setStartsAtZeroPhase(true);
        sweep->setRunningStateCosine(cosine);
        sweep->setSignalAmplitudeCosine(0.0);
        const Stereo out = renderPair(*sweep, 200);
        EXPECT_EQ(out.left[0], 0) << type << " " << direction << " " << cosine;
        // The falling half of a two-way sweep plays inverted.
        const double sign = direction == kSweepDownThenUp ? -1.0 : 1.0;
        // Phase in cycles at a position, from the frequency it carries.
        const double seconds = 1.0;
        const auto cycles = [&](double t) {
          if (type == kSweepLinear) return (20.0 * t + 19980.0 * t * t / (2.0 * 47999.0)) / 48000.0;
          const double ratio = 1000.0;
          return seconds * 20.0 / std::log(ratio) * std::pow(ratio, t / 48000.0 / seconds);
        };
        const double top = type == kSweepLinear ? 47999.0 : 48000.0;
        const double start = direction == kSweepUp ? 0.0 : top;
        for (int i = 1; i < 200; ++i) {
          const double t = direction == kSweepUp ? start + i : start - i;
          const double expected =
              sign * 0.5 * std::sin(2.0 * std::numbers::pi * (cycles(t) - cycles(start))) * kOne824;
          // The engine's 2 pi differs from pi * 2 in the 15th digit: at most
          // a few 8.24 steps over these phases.
          ASSERT_NEAR(out.left[static_cast<size_t>(i)], expected, 8.0)
              << type << " " << direction << " " << cosine << " frame " << i;
        }
      }
    }
  }
}

// Silence before and after each sweep; the sweeps between are the sweep
// without silences, bit for bit.
TEST(SweepShapeTest, GapsSurroundEachSweep) {
  const SweepSetup setup{.samples = 2400};
  auto plain = makeSweep(setup);
  auto gapped = makeSweep(setup);
  gapped->setGapSeconds(0.01);
  const Stereo sweeps = renderPair(*plain, 4800);
  const Stereo with = renderPair(*gapped, 480 + 2400 + 960 + 2400, {100, 777});
  const std::vector<int32_t> silence(480, 0);
  auto at = [&](size_t from, size_t count) {
    return std::vector<int32_t>(with.left.begin() + static_cast<std::ptrdiff_t>(from),
                                with.left.begin() + static_cast<std::ptrdiff_t>(from + count));
  };
  EXPECT_EQ(at(0, 480), silence);
  EXPECT_EQ(at(480, 2400), std::vector<int32_t>(sweeps.left.begin(), sweeps.left.begin() + 2400));
  EXPECT_EQ(at(2880, 960), std::vector<int32_t>(960, 0));
  EXPECT_EQ(at(3840, 2400), std::vector<int32_t>(sweeps.left.begin() + 2400, sweeps.left.end()));
}

// A single sweep with silences switches itself off after the silence that
// follows it, and starts with its silence before when switched on again.
TEST(SweepShapeTest, ASingleSweepEndsAfterItsSilence) {
  auto sweep = makeSweep({.samples = 2400, .repeat = false});
  sweep->setGapSeconds(0.01);
  const Stereo first = renderPair(*sweep, 480 + 2400 + 479);
  EXPECT_TRUE(sweep->isOn()) << "one frame of silence still to come";
  const Stereo last = renderPair(*sweep, 10);
  EXPECT_FALSE(sweep->isOn());
  EXPECT_EQ(last.left, std::vector<int32_t>(10, 0));
  sweep->setRunningState(1);
  const Stereo again = renderPair(*sweep, 480 + 2400);
  EXPECT_EQ(std::vector<int32_t>(again.left.begin(), again.left.begin() + 480),
            std::vector<int32_t>(480, 0));
  EXPECT_EQ(std::vector<int32_t>(again.left.begin() + 480, again.left.end()),
            std::vector<int32_t>(first.left.begin() + 480, first.left.begin() + 2880));
}

// With fades, a sweep changed while it sounds plays on as it was while it
// fades out, then starts the changed sweep from silence: from there on, the
// very samples of a sweep made with the change and switched on then.
TEST(SweepShapeTest, AChangeWhileItSoundsFadesOutAndRestarts) {
  for (const int32_t type : {kSweepLinear, kSweepLogarithmic}) {
    const SweepSetup setup{.type = type, .samples = 9600};
    auto sweep = makeSweep(setup);
    auto unchanged = makeSweep(setup);
    sweep->setFadeSeconds(0.01);
    unchanged->setFadeSeconds(0.01);
    const Stereo before = renderPair(*sweep, 2000, {128});
    const Stereo asItWas = renderPair(*unchanged, 2000 + kTaper, {128});
    sweep->setTopFrequency(3000.0);
    Stereo after = renderPair(*sweep, 4000, {100, 31});
    SweepSetup changed = setup;
    changed.top = 3000.0;
    auto fresh = makeSweep(changed);
    fresh->setFadeSeconds(0.01);
    const Stereo restarted = renderPair(*fresh, 4000 - (kTaper - 1));
    for (int32_t k = 1; k < kTaper; ++k) {
      const auto i = static_cast<size_t>(k - 1);
      ASSERT_NEAR(after.left[i], asItWas.left[2000 + i] * (1.0 - rise(k / 480.0)),
                  kProductTolerance)
          << type << " fading frame " << k;
    }
    EXPECT_EQ(std::vector<int32_t>(after.left.begin() + (kTaper - 1), after.left.end()),
              restarted.left)
        << type;
    const Stereo whole = concatenated(before, after);
    int32_t largest = 0;
    for (size_t i = 1; i < whole.left.size(); ++i) {
      largest = std::max(largest, std::abs(whole.left[i] - whole.left[i - 1]));
    }
    // The sweep's own steepest step at 3000 Hz is 0.5 * 2 pi 3000 / 48000 of
    // full scale; the fades add no step of their own.
    EXPECT_LE(largest, 0.5 * 2.0 * std::numbers::pi * 3000.0 / 48000.0 * kOne824 + 1.0) << type;
  }
}

}  // namespace
}  // namespace tonvale::test
