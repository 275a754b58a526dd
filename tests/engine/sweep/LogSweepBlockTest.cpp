#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/sweep/LogSweepPhase.h"
#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

// The formula of the logarithmic sweep's sample, in long double, at full
// scale: trunc(sin(2 pi T f1' / ln r * r^(t / T)) * 2^24).
int64_t referenceSample(long double bottom, long double top, long double seconds, double t) {
  const long double ratio = top / bottom;
  const long double phase =
      6.28318530717959L * seconds * bottom / std::log(ratio) * std::pow(ratio, t / seconds);
  return static_cast<int64_t>(std::trunc(std::sin(phase) * 16777216.0L));
}

struct HourCase {
  const char* name;
  int32_t direction;
  double bottom;
  double top;
};

// An hour's sweep at level 2 and centre pan (full scale on each channel),
// where its phase is largest (the top, where a falling sweep starts) and where
// it starts rising. Every sample within one 8.24 step of the formula, at the
// positions the sweep accumulates.
TEST(LogSweepBlocks, AnHourLongSweepStaysWithinOneStepOfTheFormula) {
  const HourCase cases[] = {{"from the top down", kSweepDown, 20.0, 20000.0},
                            {"from the bottom up", kSweepUp, 20.0, 20000.0},
                            {"falling in frequency, from its start", kSweepUp, 24000.0, 1.0}};
  constexpr int32_t kHour = 3600 * 48000;
  constexpr int32_t kChecked = 5 * 48000;
  for (const HourCase& c : cases) {
    SCOPED_TRACE(c.name);
    SweepSetup setup;
    setup.type = kSweepLogarithmic;
    setup.direction = c.direction;
    setup.bottom = c.bottom;
    setup.top = c.top;
    setup.samples = kHour;
    setup.level = 2.0;
    auto sweep = makeSweep(setup);
    const Stereo out = renderPair(*sweep, kChecked, {4096});
    const double step = 1.0 / setup.rate;
    const double seconds = kHour / setup.rate;
    double t = c.direction == kSweepDown ? seconds : 0.0;
    int64_t largest = 0;
    for (int32_t i = 0; i < kChecked; ++i) {
      const int64_t expected = referenceSample(c.bottom, c.top, seconds, t);
      largest = std::max<int64_t>(largest, std::llabs(out.left[static_cast<size_t>(i)] - expected));
      ASSERT_EQ(out.left[static_cast<size_t>(i)], out.right[static_cast<size_t>(i)]);
      t = c.direction == kSweepDown ? t - step : t + step;
    }
    EXPECT_LE(largest, 1);
  }
}

TEST(LogSweepBlocks, EveryPathGivesTheSamePhases) {
  if (!isAvailable(VectorPath::kAvx2)) GTEST_SKIP() << "one path only on this processor";
  const LogSweepPhase phase = logSweepPhase(20.0, 20000.0, 3600.0);
  ASSERT_TRUE(phase.usable);
  std::vector<double> positions;
  positions.reserve(1001);
  for (int i = 0; i < 1001; ++i) positions.push_back(3.6 * i);
  std::vector<double> baseline = positions, wide = positions, scratch(positions.size());
  const auto count = static_cast<int32_t>(positions.size());
  logSweepPhases(VectorPath::kBaseline, phase, baseline.data(), scratch.data(), count);
  logSweepPhases(VectorPath::kAvx2, phase, wide.data(), scratch.data(), count);
  for (size_t i = 0; i < positions.size(); ++i) {
    ASSERT_EQ(std::bit_cast<uint64_t>(baseline[i]), std::bit_cast<uint64_t>(wide[i]))
        << positions[i];
  }
  EXPECT_FALSE(logSweepPhase(1000.0, 1000.0, 1.0).usable) << "equal frequencies: silence";
  EXPECT_FALSE(logSweepPhase(1000.0, 0.0, 1.0).usable) << "to 0 Hz";
  EXPECT_FALSE(logSweepPhase(1000.0, 2000.0, 0.0).usable) << "no length";
}

}  // namespace
}  // namespace tonvale::test
