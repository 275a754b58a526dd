#include <gtest/gtest.h>

#include "analysis/Decibels.h"
#include "analysis/OutputMeter.h"

namespace tonvale {
namespace {

// One update's totals: `frames` frames of peak `peak` (full scale 1.0) and
// RMS value `rms`.
LevelTotals totals(double peak, double rms, uint64_t frames = 1600) {
  LevelTotals t;
  t.frames = frames;
  t.peak = static_cast<uint32_t>(peak * 16777216.0);
  t.sumOfSquares = rms * 16777216.0 * rms * 16777216.0 * static_cast<double>(frames);
  return t;
}

TEST(OutputMeter, PeakFallsBackHoldStaysThenLetsGo) {
  OutputMeter meter;
  meter.update(totals(1.0, 0.5), totals(0.1, 0.05), 48000.0, 10.0);
  EXPECT_NEAR(meter.channel(0).peakDbfs, 0.0, 1e-9);
  meter.update(totals(0.01, 0.005), totals(0.1, 0.05), 48000.0, 10.5);
  // The bar falls 24 dB a second; the hold keeps the highest for 1.5 s.
  EXPECT_NEAR(meter.channel(0).peakDbfs, -12.0, 1e-9);
  EXPECT_NEAR(meter.channel(0).heldPeakDbfs, 0.0, 1e-9);
  meter.update(totals(0.01, 0.005), totals(0.1, 0.05), 48000.0, 11.6);
  EXPECT_NEAR(meter.channel(0).peakDbfs, -38.4, 1e-9) << "still falling towards the new peak";
  EXPECT_NEAR(meter.channel(0).heldPeakDbfs, -40.0, 1e-4) << "the hold let go";
  EXPECT_NEAR(meter.channel(1).heldPeakDbfs, -20.0, 1e-4);
}

// The RMS is that of the last 300 ms of frames, whatever the updates' sizes
// (the oldest update counting with the share of it that falls in the window).
TEST(OutputMeter, RmsOverTheLastThreeHundredMilliseconds) {
  OutputMeter meter;
  for (int i = 0; i < 20; ++i) meter.update(totals(1.0, 0.1), totals(1.0, 0.1), 48000.0, i * 0.033);
  EXPECT_NEAR(meter.channel(0).rmsDbfs, rmsDbfs(0.1), 1e-9);
  // 14400 frames make 300 ms: a quiet stretch that long leaves nothing loud.
  meter.update(totals(0.01, 0.001, 14400), totals(1.0, 0.1), 48000.0, 1.0);
  EXPECT_NEAR(meter.channel(0).rmsDbfs, rmsDbfs(0.001), 1e-9);
  // Half of it: the RMS of both halves.
  meter.update(totals(0.1, 0.1, 7200), totals(1.0, 0.1), 48000.0, 1.15);
  EXPECT_NEAR(meter.channel(0).rmsDbfs, rmsDbfs(std::sqrt((0.01 + 0.000001) / 2.0)), 1e-9);
}

TEST(OutputMeter, ClippingShowsForTwoSecondsAfterTheLastSampleBeyondFullScale) {
  OutputMeter meter;
  meter.update(totals(1.0, 0.5), totals(1.01, 0.5), 48000.0, 0.0);
  EXPECT_FALSE(meter.channel(0).clipping) << "full scale itself is no clip";
  EXPECT_TRUE(meter.channel(1).clipping);
  meter.update(totals(0.5, 0.5), totals(0.5, 0.5), 48000.0, 1.9);
  EXPECT_TRUE(meter.channel(1).clipping);
  meter.update(totals(0.5, 0.5), totals(0.5, 0.5), 48000.0, 2.1);
  EXPECT_FALSE(meter.channel(1).clipping);
}

TEST(Decibels, TextsOfLevels) {
  EXPECT_EQ(dbfsNumberText(-20.04), "-20.0");
  EXPECT_EQ(dbfsNumberText(-0.04), "0.0");
  EXPECT_EQ(dbfsNumberText(3.0), "+3.0");
  EXPECT_EQ(dbfsNumberText(-26.0206, 2), "-26.02");
  EXPECT_EQ(dbfsNumberText(peakDbfs(0.0)), "-inf");
  EXPECT_NEAR(rmsDbfs(1.0 / std::sqrt(2.0)), 0.0, 1e-12) << "a full-scale sine's RMS";
}

}  // namespace
}  // namespace tonvale
