#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <vector>

#include "analysis/BlockLevels.h"
#include "tests/ui/ScreenLayouts.h"
#include "ui/LevelReadouts.h"

namespace tonvale::test {
namespace {

using Noise = LevelReadouts::Noise;

// The noises' figures against what each one is: an MLS takes +1 and -1 only;
// the random noises' long-run RMS against that of a minute of each, as the
// output meter would measure it (the pink one's varies from stretch to
// stretch by a few tenths of a dB even so).
TEST(LevelReadouts, NoisesMeasureAsTheyAreMade) {
  const LevelReadouts::UnitLevels mls = LevelReadouts::measureNoise(Noise::mls, 0, 11, false);
  EXPECT_EQ(mls.peak, 1.0);
  EXPECT_DOUBLE_EQ(mls.rms, 1.0);

  for (const int32_t filter : {kNoiseFilterWhite, kNoiseFilterPink}) {
    SCOPED_TRACE(filter == kNoiseFilterPink ? "pink" : "white");
    const LevelReadouts::UnitLevels random =
        LevelReadouts::measureNoise(Noise::random, filter, 0, false);
    auto g = makeGenerator<ZEBNoiseSignal>();
    g->seedRandomNoise(99);
    g->setFilterType(filter);
    g->setSignalAmplitude(1.0);
    g->setRunningState(1);
    std::vector<int32_t> block(48000);
    LevelTotals minute;
    for (int second = 0; second < 60; ++second) {
      g->fillBuffer(block.data(), 48000, 1);
      if (second > 0) minute.add(measureChannel(block.data(), 48000, 1), 48000);
    }
    EXPECT_NEAR(20.0 * std::log10(random.rms / minute.rmsValue()), 0.0,
                filter == kNoiseFilterPink ? 0.3 : 0.01);
    EXPECT_NEAR(random.peak, minute.peakValue(), filter == kNoiseFilterPink ? 0.1 : 1e-4);
  }
}

TEST(LevelReadouts, TheTextNamesEachChannelTheSignalReaches) {
  const LevelReadouts::UnitLevels wave{1.0, 0.0};
  const double centre[2] = {0.05, 0.05};
  EXPECT_EQ(LevelReadouts::readoutText(centre, wave, false), "peak  1: -26.0   2: -26.0 dBFS");
  const double left[2] = {0.1, 0.0};
  EXPECT_EQ(LevelReadouts::readoutText(left, wave, false), "peak  1: -20.0 dBFS");
  const double right[2] = {0.0, 2.0};
  EXPECT_EQ(LevelReadouts::readoutText(right, LevelReadouts::UnitLevels{1.0, 1.0}, true),
            "peak   2: +6.0 dBFS\nRMS    2: +9.0 dBFS");
  const double none[2] = {0.0, 0.0};
  EXPECT_EQ(LevelReadouts::readoutText(none, wave, false), "silent");
}

// The readouts follow the screens: the signal a screen shows, at its level and
// pan, as the user changes them.
TEST(LevelReadouts, TheyFollowTheScreens) {
  StoreOnDisk disk;
  ScreenRun<PeriodicLayout> periodic(disk.store());
  ScreenRun<NoiseLayout> noise(disk.store());
  ScreenRun<SweepLayout> sweep(disk.store());
  MemoryLabel periodicLabel;
  MemoryLabel noiseLabel;
  MemoryLabel sweepLabel;
  LevelReadouts readouts(
      {&periodic->zebPeriodicSignal(), &periodic.layout.signalABSegControl,
       &noise->zebNoiseSignal(), &noise.layout.noiseTypeSegControl, &sweep->zebSweptSine()},
      {&periodicLabel, &noiseLabel, &sweepLabel});
  readouts.refresh();
  EXPECT_EQ(periodicLabel.text(), "peak  1: -26.0   2: -26.0 dBFS");
  EXPECT_EQ(sweepLabel.text(), "peak  1: -26.0   2: -26.0 dBFS");
  EXPECT_EQ(noiseLabel.text(), "peak  1: -26.0   2: -26.0 dBFS\nRMS   1: -27.8   2: -27.8 dBFS");

  periodic.layout.signalABSegControl.userSelects(1);
  periodic.layout.levelTextField.userEnters("-20dB");
  periodic.layout.panTextField.userEnters("-100");
  noise.layout.noiseTypeSegControl.userSelects(1);  // MLS: RMS = peak
  sweep.layout.levelTextField.userEnters("0");
  readouts.refresh();
  EXPECT_EQ(periodicLabel.text(), "peak  1: -20.0 dBFS");
  EXPECT_EQ(noiseLabel.text(), "peak  1: -26.0   2: -26.0 dBFS\nRMS   1: -23.0   2: -23.0 dBFS");
  EXPECT_EQ(sweepLabel.text(), "silent");
  periodic.layout.signalABSegControl.userSelects(0);
  readouts.refresh();
  EXPECT_EQ(periodicLabel.text(), "peak  1: -26.0   2: -26.0 dBFS") << "A as it was";
}

}  // namespace
}  // namespace tonvale::test
