#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis/ScopeTrace.h"

namespace tonvale {
namespace {

std::vector<int32_t> sineFrames(double cyclesPerFrame, double startCycles, size_t count) {
  std::vector<int32_t> frames(count);
  for (size_t i = 0; i < count; ++i) {
    const double phase = startCycles + cyclesPerFrame * static_cast<double>(i);
    frames[i] = static_cast<int32_t>(
        std::lround(0.5 * 16777216.0 * std::sin(2.0 * std::numbers::pi * phase)));
  }
  return frames;
}

// Copies taken at any moment of a periodic signal give the same picture: the
// trace's value a given time after its crossing does not move. 997 Hz at
// 48 kHz: no whole number of frames to a period, so the crossing falls
// anywhere between two frames.
TEST(ScopeTrace, APeriodicSignalStandsStill) {
  const double cyclesPerFrame = 997.0 / 48000.0;
  const size_t length = 960;  // 20 ms
  std::vector<double> firstValues;
  for (const double start : {0.0, 0.13, 0.5, 0.77, 12.345}) {
    const std::vector<int32_t> one = sineFrames(cyclesPerFrame, start, 2000);
    const std::vector<int32_t> two(2000, 7);
    const ScopeTrace trace = triggeredTrace(one.data(), two.data(), one.size(), length);
    ASSERT_TRUE(trace.triggered);
    ASSERT_EQ(trace.channel1.size(), length + 1);
    EXPECT_GT(trace.startOffset, 0.0);
    EXPECT_LE(trace.startOffset, 1.0);
    EXPECT_LT(trace.channel1[0], 0.0f);
    EXPECT_GE(trace.channel1[1], 0.0f);
    // Where the trace is 10.25 frames after its crossing, interpolated.
    const double at = trace.startOffset + 10.25;
    const auto i = static_cast<size_t>(at);
    const double f = at - static_cast<double>(i);
    firstValues.push_back((1.0 - f) * trace.channel1[i] + f * trace.channel1[i + 1]);
    EXPECT_FLOAT_EQ(trace.channel2[5], 7.0f / 16777216.0f);
  }
  const double expected = 0.5 * std::sin(2.0 * std::numbers::pi * cyclesPerFrame * 10.25);
  for (const double value : firstValues) EXPECT_NEAR(value, expected, 2e-3);
}

// The latest crossing that leaves room for the whole trace is the one taken.
TEST(ScopeTrace, TheLatestCrossingWithRoomOrTheLatestFrames) {
  //                          0   1   2  3  4   5  6   7  8
  const std::vector<int32_t> one = {-1, 1, -1, 1, 1, -3, 1, -1, 2};
  const std::vector<int32_t> two(one.size(), 0);
  ScopeTrace trace = triggeredTrace(one.data(), two.data(), one.size(), 3);
  // The crossing between 7 and 8 leaves no room for 4 frames; 5 to 6 does.
  ASSERT_TRUE(trace.triggered);
  EXPECT_EQ(trace.channel1.size(), 4U);
  EXPECT_EQ(trace.channel1[0], -3.0f / 16777216.0f);
  EXPECT_DOUBLE_EQ(trace.startOffset, 0.75);

  const std::vector<int32_t> steady(10, 5);
  trace = triggeredTrace(steady.data(), steady.data(), steady.size(), 4);
  EXPECT_FALSE(trace.triggered);
  EXPECT_EQ(trace.channel1.size(), 4U);
  EXPECT_EQ(trace.startOffset, 0.0);
  EXPECT_TRUE(triggeredTrace(steady.data(), steady.data(), 3, 4).channel1.empty());
}

}  // namespace
}  // namespace tonvale
