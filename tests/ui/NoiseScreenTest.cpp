/*
 * Runs the noise screen against in-memory controls and a settings store on disk, following a
 * user's entry from the control to the generator's fields, the stored keys and the text shown
 * back. The screen has one set of controls for three noises, so the type segment decides whose
 * values the switch, filter, picker, level and pan show and change. Restart tests end the first
 * run in its own scope, restart the store and build a second run, so what the second one knows has
 * come through the store. The last tests put out-of-range numbers into the store and expect them
 * to be clamped during loading.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ScreenLayouts.h"

namespace tonvale::test {
namespace {

using NoiseRun = ScreenRun<NoiseLayout>;

// These are the segment indexes of the type control and also the numbers kept under NoiseTypeKey,
// so changing their order would change the meaning of stored settings.
constexpr int32_t kRandom = 0;
constexpr int32_t kMLS = 1;
constexpr int32_t kPsRand = 2;

class NoiseScreen : public testing::Test {
 protected:
  // Declared in the fixture so that it outlives each run a test builds on it; a test that restarts
  // keeps using the same disk.
  StoreOnDisk disk;
};

TEST_F(NoiseScreen, FirstStartWithAnEmptyStore) {
  NoiseRun run(disk.store());
  const NoiseLayout& ui = run.layout;
  const ZEBNoiseSignal& g = run->zebNoiseSignal();

  EXPECT_EQ(ui.tabBarItem.title(), "Noise");
  EXPECT_EQ(ui.noiseTypeSegControl.selectedSegmentIndex(), kRandom);
  EXPECT_FALSE(g.isOn());
  EXPECT_FALSE(ui.signalSwitch.isOn());
  EXPECT_EQ(ui.filterTypeSegControl.selectedSegmentIndex(), 0);
  EXPECT_EQ(ui.levelTextField.text(), "10.000 %");
  EXPECT_EQ(ui.panTextField.text(), "0.000 %");
  EXPECT_FLOAT_EQ(ui.levelSlider.value(), 10.0f);
  // The random noise is selected at first and has no sequence length to choose, so the caption and
  // the picker are both hidden.
  EXPECT_TRUE(ui.sequenceLengthLabel.isHidden());
  ASSERT_NE(ui.picker(), nullptr);
  EXPECT_TRUE(ui.picker()->isHidden());
  // This is an index, not the order itself: index 11 means order 11 + 5 = 16, whose 2^16 = 65536
  // values fill 65536 / 32 = 2048 words.
  EXPECT_EQ(g.sequenceLengthMLS(), 11);
  EXPECT_EQ(g.currentLengthMLS(), 2048u) << "words of 32 values: order 16";
  // The pseudo-random length is held as the plain number of values, unlike the MLS index above.
  EXPECT_EQ(g.currentLengthPsRand(), 8000);
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());
  EXPECT_EQ(run->generator(), &g);
}

TEST_F(NoiseScreen, ThePickerSitsBetweenTheCaptionsAndIsAddedOnce) {
  NoiseRun run(disk.store());
  const NoiseLayout& ui = run.layout;
  // The expected height follows from the two captions: the picker starts at 120 + 26 = 146 and has
  // to end at 300 - 12 = 288, which leaves 142.
  MemoryPickerView* picker = ui.picker();
  ASSERT_NE(picker, nullptr);
  // Below the length caption (y 120) by 26 points, ending 12 points above the
  // level caption (y 300).
  EXPECT_EQ(picker->frame(), (Rect{0.0, 146.0, MemoryPickerView::kNaturalSize.width, 142.0}));
  EXPECT_TRUE(picker->showsSelectionIndicator());
  EXPECT_EQ(picker->autoresizingMask(), kAutoresizingFlexibleWidth);
  EXPECT_EQ(picker->delegate(), run.screen.get());

  // Leaving and coming back runs the appearance code a second time, which must find the existing
  // picker and not add another on top of it.
  run->viewWillDisappear(false);
  run->viewWillAppear(false);
  EXPECT_EQ(ui.controlFactory.pickers().size(), 1u) << "made the first time only";
  EXPECT_EQ(ui.view.subviews().size(), 1u);
  EXPECT_TRUE(ui.view.hasSubview(*picker));
}

// The switch shows and changes only the selected noise's state, while the badge names the noise
// that is playing. The two can therefore differ until the switch is used, and turning one noise on
// stops the one that was playing.
TEST_F(NoiseScreen, OnlyOneNoisePlaysAndTheBadgeSaysWhich) {
  NoiseRun run(disk.store());
  NoiseLayout& ui = run.layout;
  const ZEBNoiseSignal& g = run->zebNoiseSignal();

  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (R)");

  // Showing another type leaves the random noise playing.
  ui.noiseTypeSegControl.userSelects(kMLS);
  EXPECT_FALSE(ui.signalSwitch.isOn()) << "the switch shows the MLS state";
  EXPECT_NE(g.runningState(), 0);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (R)");
  EXPECT_FALSE(ui.picker()->isHidden());
  EXPECT_FALSE(ui.sequenceLengthLabel.isHidden());

  // Turning on the MLS is what stops the random noise; selecting its segment did not.
  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(g.runningState(), 0);
  EXPECT_NE(g.runningStateMLS(), 0);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (M)");

  ui.noiseTypeSegControl.userSelects(kPsRand);
  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(g.runningStateMLS(), 0);
  EXPECT_NE(g.runningStatePsRand(), 0);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (Ps)");

  ui.noiseTypeSegControl.userSelects(kRandom);
  EXPECT_TRUE(ui.picker()->isHidden());
  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(g.runningStatePsRand(), 0);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (R)");
  ui.signalSwitch.userTurns(false);
  // isOn() covers the three noises together, so it is false only because the earlier ones were
  // stopped as each next one started.
  EXPECT_FALSE(g.isOn());
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());
}

TEST_F(NoiseScreen, TheMLSPickerStoresTheOrderIndexAndShowsItAfterARestart) {
  {
    NoiseRun run(disk.store());
    NoiseLayout& ui = run.layout;
    ui.noiseTypeSegControl.userSelects(kMLS);
    MemoryPickerView& picker = *ui.picker();
    ASSERT_EQ(picker.rows().size(), 1u);
    // Sixteen rows for the orders 5 to 20, each titled with its sequence length 2^order - 1: the
    // first is 2^5 - 1 = 31 and the last 2^20 - 1 = 1048575.
    ASSERT_EQ(picker.rows()[0].size(), 16u);
    EXPECT_EQ(picker.rows()[0].front(), "31");
    EXPECT_EQ(picker.rows()[0].back(), "1048575");
    EXPECT_EQ(picker.selectedTitle(), "65535");

    picker.userPicks(0);
    EXPECT_EQ(run->zebNoiseSignal().sequenceLengthMLS(), 0);
    EXPECT_EQ(run->zebNoiseSignal().currentLengthMLS(), 1u) << "one word: order 5";
    // The row index is stored, not the length 31, so the rows' order is part of the settings
    // format.
    EXPECT_EQ(disk.store().integerForKey("NoiseSequenceLengthMLSKey"), 0);
  }
  disk.restart();
  // The first run has ended with its scope, so the type, the picker row and the rebuilt sequence
  // can only come from the store.
  NoiseRun again(disk.store());
  EXPECT_EQ(again.layout.noiseTypeSegControl.selectedSegmentIndex(), kMLS);
  EXPECT_EQ(again.layout.picker()->selectedTitle(), "31");
  EXPECT_EQ(again->zebNoiseSignal().currentLengthMLS(), 1u);
}

TEST_F(NoiseScreen, PickingAPseudoRandomLengthWhilePlayingRebuildsAndKeepsPlaying) {
  {
    NoiseRun run(disk.store());
    NoiseLayout& ui = run.layout;
    ui.noiseTypeSegControl.userSelects(kPsRand);
    ASSERT_EQ(ui.picker()->rows()[0].size(), 23u);
    EXPECT_EQ(ui.picker()->selectedTitle(), "8000");
    ui.signalSwitch.userTurns(true);

    // Row 22 is the last of the 23. The noise is playing at this point, so its sequence has to be
    // replaced by one of 48000 values without the running state or the switch being lost.
    ui.picker()->userPicks(22);
    const ZEBNoiseSignal& g = run->zebNoiseSignal();
    EXPECT_EQ(g.sequenceLengthPsRand(), 48000);
    EXPECT_EQ(g.currentLengthPsRand(), 48000);
    EXPECT_NE(g.runningStatePsRand(), 0);
    EXPECT_TRUE(ui.signalSwitch.isOn());
    // Here the length itself is stored, where the MLS key holds a row index.
    EXPECT_EQ(disk.store().integerForKey("NoiseSequenceLengthPsRndKey"), 48000);
  }
  disk.restart();
  NoiseRun again(disk.store());
  EXPECT_EQ(again.layout.picker()->selectedTitle(), "48000");
  EXPECT_EQ(again->zebNoiseSignal().currentLengthPsRand(), 48000);
}

TEST_F(NoiseScreen, LevelAndPanEntriesAreClampedForTheSelectedNoise) {
  NoiseRun run(disk.store());
  NoiseLayout& ui = run.layout;
  const ZEBNoiseSignal& g = run->zebNoiseSignal();
  ui.noiseTypeSegControl.userSelects(kPsRand);

  ui.levelTextField.userEnters("250");
  EXPECT_EQ(ui.levelTextField.text(), "100.000 %");
  EXPECT_EQ(g.signalAmplitudePsRand(), 1.0);
  EXPECT_EQ(ui.levelSlider.value(), 100.0f);
  // A negative number is clamped to 0 and text without a number reads as 0, so both end in silence
  // and not at the previous level.
  for (const char* typed : {"-5", "no number"}) {
    ui.levelTextField.userEnters(typed);
    EXPECT_EQ(ui.levelTextField.text(), "0.000 %") << typed;
    EXPECT_EQ(g.signalAmplitudePsRand(), 0.0) << typed;
  }
  // The field works in percent and the generator from -1 to 1: -300 is first limited to -100 %,
  // which gives -1.0.
  ui.panTextField.userEnters("-300");
  EXPECT_EQ(ui.panTextField.text(), "-100.000 %");
  EXPECT_EQ(g.panValuePsRand(), -1.0);
  EXPECT_EQ(disk.store().floatForKey("NoisePanPsRndKey"), -1.0f);

  // The default passes through a float, and 0.1f widened to double is not the double 0.1. An exact
  // comparison therefore needs double{0.1f}.
  EXPECT_EQ(g.signalAmplitude(), double{0.1f}) << "the other noises keep theirs";
  EXPECT_EQ(g.panValueMLS(), 0.0);

  ui.levelSlider.userMoves(42.0f);
  // The slider's 42 is divided by 100 in double precision, giving exactly the double 0.42. The
  // widened 0.42f would differ and fail here.
  EXPECT_EQ(g.signalAmplitudePsRand(), 0.42);
  EXPECT_EQ(ui.levelTextField.text(), "42.000 %");
}

TEST_F(NoiseScreen, TheFilterSegmentChangesTheSelectedNoiseOnly) {
  NoiseRun run(disk.store());
  const ZEBNoiseSignal& g = run->zebNoiseSignal();
  run.layout.noiseTypeSegControl.userSelects(kMLS);
  run.layout.filterTypeSegControl.userSelects(1);
  EXPECT_EQ(g.filterTypeMLS(), 1);
  EXPECT_EQ(g.filterType(), 0);
  EXPECT_EQ(g.filterTypePsRand(), 0);
  EXPECT_EQ(disk.store().integerForKey("NoiseFilterMLSKey"), 1);
  // Going back to the random noise must bring its own filter back into the segment control, which
  // until now showed the MLS filter.
  run.layout.noiseTypeSegControl.userSelects(kRandom);
  EXPECT_EQ(run.layout.filterTypeSegControl.selectedSegmentIndex(), 0);
}

// Each noise's filter, level and pan reach its own fields and keys, and no
// other noise's.
TEST_F(NoiseScreen, EachNoiseHasItsOwnFilterLevelAndPan) {
  struct Fields {
    int32_t segment;
    const char* suffix;  // of the settings keys
  };
  const Fields noises[] = {{kRandom, ""}, {kMLS, "MLS"}, {kPsRand, "PsRnd"}};
  NoiseRun run(disk.store());
  NoiseLayout& ui = run.layout;
  const ZEBNoiseSignal& g = run->zebNoiseSignal();
  // The accessors are named per noise, so these helpers map a segment index to the right one. They
  // hold g by reference and read the value at the time of the call.
  const auto filterOf = [&g](int32_t noise) {
    return noise == kMLS      ? g.filterTypeMLS()
           : noise == kPsRand ? g.filterTypePsRand()
                              : g.filterType();
  };
  const auto levelOf = [&g](int32_t noise) {
    return noise == kMLS      ? g.signalAmplitudeMLS()
           : noise == kPsRand ? g.signalAmplitudePsRand()
                              : g.signalAmplitude();
  };
  const auto panOf = [&g](int32_t noise) {
    return noise == kMLS ? g.panValueMLS() : noise == kPsRand ? g.panValuePsRand() : g.panValue();
  };
  for (const Fields& noise : noises) {
    // The type has to be selected first, as the three entries that follow go to whichever noise is
    // selected.
    ui.noiseTypeSegControl.userSelects(noise.segment);
    ui.filterTypeSegControl.userSelects(1);
    // 50 % and -25 % become 0.5 and -0.25, which float and double both hold exactly, so the stored
    // and the live values can be compared without widening.
    ui.levelTextField.userEnters("50");
    ui.panTextField.userEnters("-25");
    const std::string suffix = noise.suffix;
    EXPECT_EQ(disk.store().integerForKey("NoiseFilter" + suffix + "Key"), 1) << suffix;
    EXPECT_EQ(disk.store().floatForKey("NoiseAmplitude" + suffix + "Key"), 0.5f) << suffix;
    EXPECT_EQ(disk.store().floatForKey("NoisePan" + suffix + "Key"), -0.25f) << suffix;
    for (const Fields& other : noises) {
      // This relies on the noises being listed by rising segment. In the MLS round, for example,
      // random (0) and MLS (1) hold the new values while pseudo-random (2) must still have its
      // defaults.
      const bool set = other.segment <= noise.segment;  // the noises before are set already
      EXPECT_EQ(filterOf(other.segment), set ? 1 : 0) << suffix << " " << other.suffix;
      EXPECT_EQ(levelOf(other.segment), set ? 0.5 : double{0.1f}) << suffix << " " << other.suffix;
      EXPECT_EQ(panOf(other.segment), set ? -0.25 : 0.0) << suffix << " " << other.suffix;
    }
  }
}

TEST_F(NoiseScreen, EverySettingSurvivesARestartAsTheGeneratorHoldsIt) {
  {
    NoiseRun run(disk.store());
    NoiseLayout& ui = run.layout;
    ui.filterTypeSegControl.userSelects(1);
    ui.levelTextField.userEnters("20");
    ui.panTextField.userEnters("-50");
    ui.noiseTypeSegControl.userSelects(kMLS);
    // Row 3 is stored as 3 and gives 2^3 = 8 words after the restart.
    ui.picker()->userPicks(3);
    ui.levelTextField.userEnters("30");
    ui.panSlider.userMoves(25.0f);
    ui.noiseTypeSegControl.userSelects(kPsRand);
    ui.filterTypeSegControl.userSelects(1);
    // Row 0 is the shortest pseudo-random length, 240, and that number is what the store receives.
    ui.picker()->userPicks(0);
    ui.levelTextField.userEnters("5");
    ui.panTextField.userEnters("100");
  }
  disk.restart();
  const SettingsStore& stored = disk.store();
  EXPECT_EQ(stored.integerForKey("NoiseTypeKey"), kPsRand);
  EXPECT_EQ(stored.integerForKey("NoiseFilterKey"), 1);
  EXPECT_EQ(stored.floatForKey("NoiseAmplitudeKey"), 0.2f);
  EXPECT_EQ(stored.floatForKey("NoisePanKey"), -0.5f);
  // The MLS filter was never touched, so the filter set on the noises before and after it must not
  // have leaked into this key.
  EXPECT_EQ(stored.integerForKey("NoiseFilterMLSKey"), 0);
  EXPECT_EQ(stored.integerForKey("NoiseSequenceLengthMLSKey"), 3);
  EXPECT_EQ(stored.floatForKey("NoiseAmplitudeMLSKey"), 0.3f);
  EXPECT_EQ(stored.floatForKey("NoisePanMLSKey"), 0.25f);
  EXPECT_EQ(stored.integerForKey("NoiseFilterPsRndKey"), 1);
  EXPECT_EQ(stored.integerForKey("NoiseSequenceLengthPsRndKey"), 240);
  EXPECT_EQ(stored.floatForKey("NoiseAmplitudePsRndKey"), 0.05f);
  EXPECT_EQ(stored.floatForKey("NoisePanPsRndKey"), 1.0f);

  NoiseRun again(disk.store());
  const ZEBNoiseSignal& g = again->zebNoiseSignal();
  EXPECT_FALSE(g.isOn()) << "on/off is never stored";
  EXPECT_EQ(g.filterType(), 1);
  EXPECT_EQ(g.currentLengthMLS(), 8u);
  EXPECT_EQ(g.currentLengthPsRand(), 240);
  // In the first run the level was the double 0.3; after the store it is the nearest float,
  // widened.
  EXPECT_EQ(g.signalAmplitudeMLS(), double{0.3f});
  EXPECT_EQ(again.layout.picker()->selectedTitle(), "240");
  // The fields show the pseudo-random noise's values because its segment was the one stored as
  // selected.
  EXPECT_EQ(again.layout.levelTextField.text(), "5.000 %");
  EXPECT_EQ(again.layout.panTextField.text(), "100.000 %");
}

// A damaged or hand-edited settings file: levels, pans, the MLS order and the
// pseudo-random length come within what the controls offer.
TEST_F(NoiseScreen, StoredValuesAreClampedWhenLoaded) {
  struct Case {
    int32_t storedOrder;
    int32_t storedLength;
    int32_t order;
    int32_t length;
  };
  // Orders are limited to the picker's rows 0 to 15, so 40 becomes 15 and -2 becomes 0. Lengths go
  // to the nearest one offered: 1234 to 1024, -8000 to the smallest, 240, and 2^30 to the largest,
  // 48000.
  const Case cases[] = {
      {40, int32_t{1} << 30, 15, 48000},  // a length whose storage could not be had
      {-2, 1234, 0, 1024},
      {7, -8000, 7, 240},
      {0, 4448, 0, 4096},  // as near to 4096 as to 4800: the shorter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.storedOrder) + ", " + std::to_string(c.storedLength));
    // The disk is shared by the cases, so each one writes its keys anew and does not depend on
    // what the run before it left there.
    disk.store().setInteger(c.storedOrder, "NoiseSequenceLengthMLSKey");
    disk.store().setInteger(c.storedLength, "NoiseSequenceLengthPsRndKey");
    disk.store().setFloat(50.0f, "NoiseAmplitudeMLSKey");
    disk.store().setFloat(-9.0f, "NoisePanKey");
    disk.restart();
    NoiseRun run(disk.store());
    const ZEBNoiseSignal& g = run->zebNoiseSignal();
    EXPECT_EQ(g.sequenceLengthMLS(), c.order);
    EXPECT_EQ(g.currentLengthMLS(), uint32_t{1} << c.order);
    EXPECT_EQ(g.sequenceLengthPsRand(), c.length);
    EXPECT_EQ(g.currentLengthPsRand(), c.length);
    EXPECT_EQ(g.signalAmplitudeMLS(), 1.0);
    EXPECT_EQ(g.panValue(), -1.0);
  }
}

// A selector beyond its segments would light none and play silence: it comes
// within them, the nearer end, as the stored numbers do.
TEST_F(NoiseScreen, StoredSelectorsAreClampedWhenLoaded) {
  // One stored number goes to the type and to the three filters alike, but their ranges differ: 2
  // is a valid type (0 to 2), while as a filter (0 to 1) it is clamped to 1.
  struct Case {
    int32_t stored;
    int32_t noise;
    int32_t filter;
  };
  const Case cases[] = {{3, kPsRand, 1}, {-1, kRandom, 0}, {2, kPsRand, 1}, {1, kMLS, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    for (const char* key :
         {"NoiseTypeKey", "NoiseFilterKey", "NoiseFilterMLSKey", "NoiseFilterPsRndKey"}) {
      disk.store().setInteger(c.stored, key);
    }
    // The damaged values have to be in the store before the run is built, as it is the loading
    // that clamps them.
    disk.restart();
    NoiseRun run(disk.store());
    const ZEBNoiseSignal& g = run->zebNoiseSignal();
    EXPECT_EQ(run.layout.noiseTypeSegControl.selectedSegmentIndex(), c.noise);
    EXPECT_EQ(g.filterType(), c.filter);
    EXPECT_EQ(g.filterTypeMLS(), c.filter);
    EXPECT_EQ(g.filterTypePsRand(), c.filter);
    EXPECT_EQ(run.layout.filterTypeSegControl.selectedSegmentIndex(), c.filter);
  }
}

}  // namespace
}  // namespace tonvale::test
