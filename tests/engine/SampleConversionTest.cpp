/*
 * Pins down how doubles become 8.24 samples and plain integers: fractions are cut toward zero,
 * finite values out of range stop at the nearest limit, and non-finite ones give 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/SampleConversion.h"

namespace tonvale {
namespace {

struct UnitCase {
  double unit;
  int32_t sample;
};

TEST(SampleConversion, UnitValuesTruncateTowardZero) {
  // One step of 8.24 is 2^-24; anything smaller than a step in magnitude is 0,
  // on both sides of zero.
  const UnitCase cases[] = {
      {0.5, 8388608},          {-0.5, -8388608},         {1.0, 16777216},
      {0.99 / kSampleOne, 0},  {-0.99 / kSampleOne, 0},  {1.5 / kSampleOne, 1},
      {-1.5 / kSampleOne, -1}, {127.999999, 2147483631}, {0.05, 838860},
  };
  // 0.05 is 838860.8 steps, which rounding would turn into 838861. 127.999999 ends 16 steps below
  // the maximum, so it is still converted and not saturated.
  for (const auto& c : cases) EXPECT_EQ(sampleFromUnit(c.unit), c.sample) << c.unit;
}

TEST(SampleConversion, SaturatesAndSilencesNonFinite) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(truncToInt32(3e9), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(truncToInt32(-3e9), std::numeric_limits<int32_t>::min());
  // Outside the range before truncation but exactly on the limit after it.
  EXPECT_EQ(truncToInt32(2147483647.9), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(truncToInt32(-2147483648.9), std::numeric_limits<int32_t>::min());
  // Infinity becomes silence, not the limit that 3e9 gets.
  EXPECT_EQ(truncToInt32(inf), 0);
  EXPECT_EQ(truncToInt32(-inf), 0);
  EXPECT_EQ(truncToInt32(std::nan("")), 0);
  EXPECT_EQ(sampleFromUnit(200.0), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(truncToInt64(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(truncToInt64(-2.5), -2);
  EXPECT_EQ(truncToInt64(std::nan("")), 0);
}

}  // namespace
}  // namespace tonvale
