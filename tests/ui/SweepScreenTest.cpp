/*
 * Checks the sweep screen from the user's side: the tests type, switch and select on in-memory
 * controls, then compare what the generator holds, what the controls show and what the settings
 * keep. A SweepRun stands for one start of the app over the fixture's store. Tests of persistence
 * write settings, through a run or directly into the store, then call disk.restart() and start a
 * new run. The earlier run has to be out of scope by then, because the restart destroys the store
 * it works on; hence the inner blocks and the runs declared inside loops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ScreenLayouts.h"

namespace tonvale::test {
namespace {

using SweepRun = ScreenRun<SweepLayout>;

// Segment indexes of the duration unit, which are also the numbers stored under
// SweepDurationTypeKey.
constexpr int32_t kSeconds = 0;
constexpr int32_t kSamples = 1;

// GoogleTest builds a new fixture for each test, so every test begins with an empty store. Cases
// looped over inside one test share it, and a later case starts from what the earlier ones left.
class SweepScreen : public testing::Test {
 protected:
  StoreOnDisk disk;
};

TEST_F(SweepScreen, FirstStartWithAnEmptyStore) {
  SweepRun run(disk.store());
  const SweepLayout& ui = run.layout;
  const ZEBSweptSine& g = run->zebSweptSine();

  EXPECT_EQ(ui.tabBarItem.title(), "Sweep");
  EXPECT_FALSE(g.isOn());
  EXPECT_EQ(ui.lowFreqTextField.text(), "0.000 Hz");
  EXPECT_EQ(ui.highFreqTextField.text(), "10000.0 Hz");
  // The generator counts in samples: 48000 of them at this run's 48000 Hz show as 1.000 second.
  EXPECT_EQ(g.sweepDuration(), 48000);
  EXPECT_EQ(ui.sweepDurationTextField.text(), "1.000");
  EXPECT_EQ(ui.sweepDurationTypeSegControl.selectedSegmentIndex(), kSeconds);
  EXPECT_EQ(ui.sweepTypeSegControl.selectedSegmentIndex(), kSweepLinear);
  EXPECT_EQ(ui.sweepDirectionSegControl.selectedSegmentIndex(), kSweepUp);
  EXPECT_TRUE(ui.repeatSwitch.isOn());
  EXPECT_EQ(ui.levelTextField.text(), "10.000 %");
  EXPECT_EQ(ui.panTextField.text(), "0.000 %");
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());
  EXPECT_EQ(g.delegate(), run.screen.get());
  // The output mix takes its source from generator(), so it has to be the very object the screen's
  // settings go to.
  EXPECT_EQ(run->generator(), &g);
}

TEST_F(SweepScreen, LevelAndPanEntriesAreClamped) {
  SweepRun run(disk.store());
  SweepLayout& ui = run.layout;
  const ZEBSweptSine& g = run->zebSweptSine();
  // 250 % is cut to 100 %, and the field is rewritten with the value in force, which the generator
  // holds as the fraction 1.0.
  ui.levelTextField.userEnters("250");
  EXPECT_EQ(ui.levelTextField.text(), "100.000 %");
  EXPECT_EQ(g.signalAmplitude(), 1.0);
  // Two ways to zero: -5 is a number below the range, while text that is no number counts as 0.
  for (const char* typed : {"-5", "no number"}) {
    ui.levelTextField.userEnters(typed);
    EXPECT_EQ(ui.levelTextField.text(), "0.000 %") << typed;
  }
  ui.panTextField.userEnters("-300");
  EXPECT_EQ(ui.panTextField.text(), "-100.000 %");
  EXPECT_EQ(g.panValue(), -1.0);
  // A typed value moves the slider as well, to the clamped -100 and not to the -300 entered.
  EXPECT_EQ(ui.panSlider.value(), -100.0f);
}

TEST_F(SweepScreen, FrequencyEntriesAreClampedToHalfTheRateEachOnItsOwn) {
  struct Case {
    const char* typed;
    double hertz;
    const char* shown;
  };
  // At 48000 Hz the limit is 24000. The decimals shown depend on the size of the value before
  // rounding: 999.9999 still gets three and reads 1000.000, while 1000 itself gets two.
  // Hexadecimal is not understood: 0x20 counts as 0, although the C library's strtod would make 32
  // of it.
  const Case cases[] = {
      {"30000", 24000.0, "24000.0 Hz"}, {"999.9999", 999.9999, "1000.000 Hz"},
      {"1000", 1000.0, "1000.00 Hz"},   {"10000", 10000.0, "10000.0 Hz"},
      {"-1", 0.0, "0.000 Hz"},          {"0x20", 0.0, "0.000 Hz"},
  };
  SweepRun run(disk.store());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    run.layout.highFreqTextField.userEnters(c.typed);
    EXPECT_EQ(run->zebSweptSine().topFrequency(), c.hertz);
    EXPECT_EQ(run.layout.highFreqTextField.text(), c.shown);
    // The settings hold a float, so the expected value is narrowed too: 999.9999 has no exact
    // float, while the generator keeps the double as typed.
    EXPECT_EQ(disk.store().floatForKey("SweepUpperFrequencyKey"), static_cast<float>(c.hertz));
  }
  // A bottom above the top is kept: the sweep falls.
  run.layout.highFreqTextField.userEnters("100");
  run.layout.lowFreqTextField.userEnters("5000");
  EXPECT_EQ(run->zebSweptSine().bottomFrequency(), 5000.0);
  EXPECT_EQ(run->zebSweptSine().topFrequency(), 100.0);
}

TEST_F(SweepScreen, DurationsInSecondsAndInSamples) {
  struct Case {
    double rate;
    int32_t unit;
    const char* typed;
    int32_t samples;
    const char* shown;
  };
  // Seconds become samples at the run's rate: 1.5 at 44100 Hz gives 66150, and 0.00001 at 48000 Hz
  // is 0.48 of a sample, which comes to 0. The largest count, 2147483647, is 44739.243 s at 48000
  // Hz. The clamp has to come before the conversion, since turning an out-of-range double into an
  // int32_t is undefined in C++. Samples are cut, not rounded: 1234.9 gives 1234.
  const Case cases[] = {
      {44100.0, kSeconds, "1.5", 66150, "1.500"},
      {48000.0, kSeconds, "0.00001", 0, "0.000"},
      {48000.0, kSeconds, "-3", 0, "0.000"},
      {48000.0, kSeconds, "1e10", 2147483647, "44739.243"},  // saturates at the count's range
      // seconds times the rate beyond a double: saturates all the same
      {48000.0, kSeconds, "1e304", 2147483647, "44739.243"},
      {48000.0, kSamples, "96000", 96000, "96000"},
      {48000.0, kSamples, "1234.9", 1234, "1234"},
      {48000.0, kSamples, "-3", 0, "0"},
      {48000.0, kSamples, "many", 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.unit == kSeconds ? " s" : " samples"));
    SweepRun run(disk.store(), c.rate);
    // The unit is selected before typing because the entry is read in the unit selected at that
    // moment. It also overrides the unit that the previous case left in the shared store.
    run.layout.sweepDurationTypeSegControl.userSelects(c.unit);
    run.layout.sweepDurationTextField.userEnters(c.typed);
    EXPECT_EQ(run->zebSweptSine().sweepDuration(), c.samples);
    EXPECT_EQ(run.layout.sweepDurationTextField.text(), c.shown);
    EXPECT_EQ(disk.store().integerForKey("SweepDurationKey"), c.samples);
  }
}

// The sample count is what the generator holds and the unit decides how it is shown: 2 s at 48000
// Hz is 96000 samples, and selecting samples shows that number without setting it anew.
TEST_F(SweepScreen, ChangingTheDurationUnitRewritesTheFieldOnly) {
  SweepRun run(disk.store());
  run.layout.sweepDurationTextField.userEnters("2");
  EXPECT_EQ(run->zebSweptSine().sweepDuration(), 96000);
  EXPECT_EQ(run.layout.sweepDurationTextField.text(), "2.000");
  run.layout.sweepDurationTypeSegControl.userSelects(kSamples);
  EXPECT_EQ(run.layout.sweepDurationTextField.text(), "96000");
  EXPECT_EQ(run->zebSweptSine().sweepDuration(), 96000);
  EXPECT_EQ(disk.store().integerForKey("SweepDurationTypeKey"), kSamples);
}

// Which quantity survives a new rate depends on the selected unit. With seconds shown, 96000
// samples at 48000 Hz are 2 s, which become 88200 at 44100 Hz. With samples shown, 88200 stays
// 88200 back at 48000 Hz, where keeping the seconds would have made it 96000.
TEST_F(SweepScreen, ARateChangeClampsTheFrequenciesAndKeepsTheShownUnit) {
  SweepRun run(disk.store());
  run.layout.highFreqTextField.userEnters("24000");
  run.layout.lowFreqTextField.userEnters("23000");
  run.layout.sweepDurationTextField.userEnters("2.000");
  run->setSampleRate(44100.0);
  const ZEBSweptSine& g = run->zebSweptSine();
  // Both entries lie above the new half rate of 22050 Hz, so top and bottom end up equal.
  EXPECT_EQ(g.topFrequency(), 22050.0);
  EXPECT_EQ(g.bottomFrequency(), 22050.0);
  // The clamped frequency is written to the settings as well, replacing the 24000 typed before.
  EXPECT_EQ(disk.store().floatForKey("SweepUpperFrequencyKey"), 22050.0f);
  EXPECT_EQ(g.sweepDuration(), 88200) << "the seconds are kept";
  EXPECT_EQ(run.layout.highFreqTextField.text(), "22050.0 Hz");

  run.layout.sweepDurationTypeSegControl.userSelects(kSamples);
  run->setSampleRate(48000.0);
  EXPECT_EQ(g.sweepDuration(), 88200) << "the count is kept";
  EXPECT_EQ(run.layout.sweepDurationTextField.text(), "88200");
}

// The screens start with a placeholder rate of 48 kHz, and the app then hands
// them the device's: that first rate changes nothing that was stored, however
// often the app restarts and at whatever rate the device runs.
TEST_F(SweepScreen, AStoredDurationComesBackUnchangedAfterRestartsAtAnyRate) {
  struct Case {
    double rate;
    int32_t typedUnit;
    const char* typed;
    int32_t shownUnit;
    int32_t samples;
    const char* shown;
  };
  // Treating the first rate as an ordinary change would spoil these counts: 88200 samples read at
  // the placeholder's 48000 Hz are 1.8375 s, which at 44100 Hz would come back as about 81034. The
  // third case guards against reading the count back from the field: 0.257 s at 48000 Hz is 12336
  // samples, not 12345.
  const Case cases[] = {
      {44100.0, kSeconds, "2", kSeconds, 88200, "2.000"},
      {96000.0, kSeconds, "2", kSeconds, 192000, "2.000"},
      {48000.0, kSamples, "12345", kSeconds, 12345, "0.257"},  // more than the seconds shown
      {22050.0, kSamples, "1000", kSamples, 1000, "1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " at " << c.rate << " Hz");
    {
      SweepRun run(disk.store(), c.rate);
      run.layout.sweepDurationTypeSegControl.userSelects(c.typedUnit);
      run.layout.sweepDurationTextField.userEnters(c.typed);
      // Selected last, so the run ends with the unit the next start will show; this rewrites the
      // field and leaves the count alone.
      run.layout.sweepDurationTypeSegControl.userSelects(c.shownUnit);
    }
    // Several rounds, because each start works on what the one before left in the file, and a
    // small loss would add up.
    for (int restart = 1; restart <= 3; ++restart) {
      disk.restart();
      SweepRun again(disk.store(), c.rate);
      EXPECT_EQ(again->zebSweptSine().sweepDuration(), c.samples) << "restart " << restart;
      EXPECT_EQ(again.layout.sweepDurationTextField.text(), c.shown);
      EXPECT_EQ(disk.store().integerForKey("SweepDurationKey"), c.samples);
    }
  }
}

// Frequencies are kept as stored unless the rate cannot play them: only the
// device's half rate clamps them, never the placeholder's, and a value that
// the device can play keeps every digit it was stored with.
TEST_F(SweepScreen, StoredFrequenciesComeBackUnchangedAfterRestarts) {
  struct Case {
    double rate;
    double storedLow;
    double storedHigh;
    double low;
    double high;
  };
  const double huge = 1.0e300;  // beyond a float: reads back as infinity
  // The first two cases lie above the placeholder's half rate of 24000 Hz but within the device's,
  // so they must pass whole. In the fourth the screen reads the stored double through a float, so
  // the expected value is that float widened, not the decimal that was stored. In the last, 30000
  // and 40000 both exceed 24000 and fall to it.
  const Case cases[] = {
      {96000.0, 30000.0, 40000.0, 30000.0, 40000.0},
      {192000.0, 25000.0, 90000.0, 25000.0, 90000.0},
      {88200.0, 0.0, huge, 0.0, 44100.0},
      {48000.0, 999.9996, 3162.27766, double{999.9996f}, double{3162.27766f}},
      {48000.0, 30000.0, 40000.0, 24000.0, 24000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.storedLow << " and " << c.storedHigh << " Hz at " << c.rate);
    // Written straight into the store while no screen exists, so the entry clamp is not involved.
    // setObject keeps a double, which lets 1.0e300 into the file.
    disk.store().setObject(SettingsValue(c.storedLow), "SweepLowerFrequencyKey");
    disk.store().setObject(SettingsValue(c.storedHigh), "SweepUpperFrequencyKey");
    for (int restart = 1; restart <= 3; ++restart) {
      disk.restart();
      SweepRun run(disk.store(), c.rate);
      EXPECT_EQ(run->zebSweptSine().bottomFrequency(), c.low) << "restart " << restart;
      EXPECT_EQ(run->zebSweptSine().topFrequency(), c.high) << "restart " << restart;
      // A frequency that had to be clamped is corrected in the store too: after the first start at
      // 88200 Hz, 1.0e300 has become 44100.
      EXPECT_EQ(disk.store().floatForKey("SweepLowerFrequencyKey"), static_cast<float>(c.low));
      EXPECT_EQ(disk.store().floatForKey("SweepUpperFrequencyKey"), static_cast<float>(c.high));
      run->setSampleRate(c.rate);  // a route change that keeps the rate
      EXPECT_EQ(run->zebSweptSine().topFrequency(), c.high);
    }
  }
}

// The bottom of 0 Hz is the default, and a logarithmic sweep from there spends
// much of its time near DC: the screen says so and offers 20 Hz, but changes
// the frequency only when the user takes the offer.
TEST_F(SweepScreen, ALogarithmicSweepFromZeroHertzSaysWhyAndOffersTwentyHertz) {
  SweepRun run(disk.store());
  SweepLayout& ui = run.layout;
  const ZEBSweptSine& g = run->zebSweptSine();
  EXPECT_FALSE(ui.noticeBar.isNoticeShown());

  ui.sweepTypeSegControl.userSelects(kSweepLogarithmic);
  // An assertion, since the text and the offer read below mean something only while a notice is
  // shown.
  ASSERT_TRUE(ui.noticeBar.isNoticeShown());
  EXPECT_NE(ui.noticeBar.text().find("0 Hz"), std::string::npos) << ui.noticeBar.text();
  EXPECT_EQ(ui.noticeBar.offerTitle(), "Use 20 Hz");
  EXPECT_EQ(g.bottomFrequency(), 0.0) << "nothing changes behind the user's back";
  EXPECT_EQ(disk.store().floatForKey("SweepLowerFrequencyKey"), 0.0f);

  // Taking the offer goes the whole way of a typed entry: generator, field and settings all
  // change, and the notice goes because its cause is gone.
  ui.noticeBar.userTakesOffer();
  EXPECT_EQ(g.bottomFrequency(), 20.0);
  EXPECT_EQ(ui.lowFreqTextField.text(), "20.000 Hz");
  EXPECT_EQ(disk.store().floatForKey("SweepLowerFrequencyKey"), 20.0f);
  EXPECT_FALSE(ui.noticeBar.isNoticeShown());

  ui.lowFreqTextField.userEnters("0");
  EXPECT_TRUE(ui.noticeBar.isNoticeShown()) << "typing 0 with Log";
  // Closing the notice declines the offer, so the bottom stays at 0 Hz. It does not silence later
  // notices: leaving 0 Hz and typing 0 again brings it back.
  ui.noticeBar.userCloses();
  EXPECT_EQ(g.bottomFrequency(), 0.0);
  ui.lowFreqTextField.userEnters("50");
  EXPECT_FALSE(ui.noticeBar.isNoticeShown());
  ui.lowFreqTextField.userEnters("0");
  EXPECT_TRUE(ui.noticeBar.isNoticeShown());
  ui.sweepTypeSegControl.userSelects(kSweepLinear);
  EXPECT_FALSE(ui.noticeBar.isNoticeShown()) << "a linear sweep from 0 Hz is fine";
  // The notice needs both conditions, a logarithmic sweep and a bottom of 0 Hz; typing 0 with a
  // linear sweep raises none.
  ui.lowFreqTextField.userEnters("0");
  EXPECT_FALSE(ui.noticeBar.isNoticeShown());
}

TEST_F(SweepScreen, SwitchesAndSegments) {
  SweepRun run(disk.store());
  SweepLayout& ui = run.layout;
  const ZEBSweptSine& g = run->zebSweptSine();
  ui.signalSwitch.userTurns(true);
  EXPECT_TRUE(g.isOn());
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On");
  ui.signalSwitch.userTurns(false);
  EXPECT_FALSE(g.isOn());
  // While the sweep is off the badge is absent, not an empty text, hence the check for a value.
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());

  // Repeat is on by default, so turning it off is a real change; the generator and the settings
  // both hold it as a number.
  ui.repeatSwitch.userTurns(false);
  EXPECT_EQ(g.sweepRepeat(), 0);
  EXPECT_EQ(disk.store().integerForKey("SweepRepeatKey"), 0);
  ui.sweepTypeSegControl.userSelects(kSweepLogarithmic);
  EXPECT_EQ(g.sweepType(), kSweepLogarithmic);
  ui.sweepDirectionSegControl.userSelects(kSweepDownThenUp);
  EXPECT_EQ(g.sweepDirection(), kSweepDownThenUp);
  EXPECT_EQ(disk.store().integerForKey("SweepDirectionKey"), kSweepDownThenUp);
}

TEST_F(SweepScreen, EverySettingSurvivesARestartAsTheGeneratorHoldsIt) {
  {
    SweepRun run(disk.store());
    SweepLayout& ui = run.layout;
    ui.repeatSwitch.userTurns(false);
    ui.lowFreqTextField.userEnters("20");
    ui.highFreqTextField.userEnters("20000");
    // Samples are selected first, so that 12345 is read as a count and not as seconds.
    ui.sweepDurationTypeSegControl.userSelects(kSamples);
    ui.sweepDurationTextField.userEnters("12345");
    ui.sweepTypeSegControl.userSelects(kSweepLogarithmic);
    ui.sweepDirectionSegControl.userSelects(kSweepUpThenDown);
    // The level goes in by the slider and the pan by the field, so both ways of entry are shown to
    // reach the settings.
    ui.levelSlider.userMoves(60.0f);
    ui.panTextField.userEnters("-40");
    // Left on when the run ends, so that finding the sweep off after the restart shows that the
    // state was not carried over.
    ui.signalSwitch.userTurns(true);
  }
  disk.restart();
  // Fetched after the restart, as the earlier store is gone. These checks come before the next
  // screen is built, so they see what the file held and not what a starting screen might write.
  const SettingsStore& stored = disk.store();
  EXPECT_EQ(stored.integerForKey("SweepRepeatKey"), 0);
  EXPECT_EQ(stored.floatForKey("SweepLowerFrequencyKey"), 20.0f);
  EXPECT_EQ(stored.floatForKey("SweepUpperFrequencyKey"), 20000.0f);
  EXPECT_EQ(stored.integerForKey("SweepDurationKey"), 12345);
  EXPECT_EQ(stored.integerForKey("SweepDurationTypeKey"), kSamples);
  EXPECT_EQ(stored.integerForKey("SweepTypeKey"), kSweepLogarithmic);
  EXPECT_EQ(stored.integerForKey("SweepDirectionKey"), kSweepUpThenDown);
  // The settings hold fractions: 60 % is stored as 0.6 and -40 % as -0.4.
  EXPECT_EQ(stored.floatForKey("SweepAmplitudeKey"), 0.6f);
  EXPECT_EQ(stored.floatForKey("SweepPanKey"), -0.4f);

  SweepRun again(disk.store());
  const SweepLayout& ui = again.layout;
  EXPECT_FALSE(again->zebSweptSine().isOn()) << "on/off is never stored";
  EXPECT_FALSE(ui.repeatSwitch.isOn());
  EXPECT_EQ(ui.lowFreqTextField.text(), "20.000 Hz");
  EXPECT_EQ(ui.highFreqTextField.text(), "20000.0 Hz");
  EXPECT_EQ(ui.sweepDurationTextField.text(), "12345");
  EXPECT_EQ(ui.sweepTypeSegControl.selectedSegmentIndex(), kSweepLogarithmic);
  EXPECT_EQ(ui.sweepDirectionSegControl.selectedSegmentIndex(), kSweepUpThenDown);
  EXPECT_EQ(ui.levelTextField.text(), "60.000 %");
  EXPECT_EQ(ui.panTextField.text(), "-40.000 %");
}

// The taper, the gap and the start phase: off by default, clamped to the
// command line's ranges, at the settings file's precision, back after a
// restart; a field left as it was does not restart a sweep that plays.
TEST_F(SweepScreen, TheShapeOfTheEndsIsSetStoredAndKept) {
  // The value played is the decimal shown: tenths of a millisecond, whole
  // milliseconds of gap.
  struct Case {
    const char* typed;
    double played;
    const char* shown;
  };
  // In milliseconds, from 0 to 10000. 2.25 rounds up to 2.3, where printf with one decimal would
  // usually print 2.2, since 2.25 is exact in binary and a tie goes to the even digit. Keep 0.1
  // last: it is the value left for the check after the restart.
  const Case tapers[] = {{"10", 10.0, "10.0"},          {"2.25", 2.3, "2.3"},
                         {"20000", 10000.0, "10000.0"}, {"-3", 0.0, "0.0"},
                         {"no number", 0.0, "0.0"},     {"0.1", 0.1, "0.1"}};
  // In seconds, from 0 to 60, rounded to three decimals: 0.0004 disappears and 1.2345 becomes
  // 1.235. The last entry is again the one looked for after the restart.
  const Case gaps[] = {{"0.5", 0.5, "0.500"},
                       {"100", 60.0, "60.000"},
                       {"-1", 0.0, "0.000"},
                       {"0.0004", 0.0, "0.000"},
                       {"1.2345", 1.235, "1.235"}};
  {
    SweepRun run(disk.store());
    SweepLayout& ui = run.layout;
    const ZEBSweptSine& g = run->zebSweptSine();
    EXPECT_EQ(g.taperSeconds(), 0.0);
    EXPECT_EQ(g.gapSeconds(), 0.0);
    EXPECT_FALSE(g.startsAtZeroPhase());
    EXPECT_EQ(ui.taperTextField.text(), "0.0");
    EXPECT_EQ(ui.gapTextField.text(), "0.000");
    EXPECT_FALSE(ui.zeroPhaseSwitch.isOn());
    for (const Case& c : tapers) {
      SCOPED_TRACE(c.typed);
      ui.taperTextField.userEnters(c.typed);
      // The field and the settings are in milliseconds, the generator in seconds. The expected
      // value is written as a product because the comparison is exact, and a literal such as
      // 0.0001 could differ in its last bit.
      EXPECT_EQ(g.taperSeconds(), c.played * 0.001);
      EXPECT_EQ(disk.store().floatForKey("TonvaleSweepTaperMilliseconds"),
                static_cast<float>(c.played));
      EXPECT_EQ(ui.taperTextField.text(), c.shown);
    }
    ui.zeroPhaseSwitch.userTurns(true);
    EXPECT_TRUE(g.startsAtZeroPhase());
    EXPECT_EQ(disk.store().integerForKey("TonvaleSweepStartsAtZeroPhase"), 1);

    ui.signalSwitch.userTurns(true);
    // A restart is taken up by the next fill: a sweep left alone moves on by
    // one block per fill.
    std::vector<int32_t> channel1(4800);
    std::vector<int32_t> channel2(4800);
    // Each fill is 4800 frames, a tenth of the default sweep of 48000 samples, so the three fills
    // stay within one sweep and its time does not wrap.
    const auto fill = [&] {
      run->zebSweptSine().fillBufferChannel1(channel1.data(), channel2.data(), 4800, 1);
      return g.sweepTime();
    };
    const double first = fill();
    const double second = fill();
    // Enters the values already in force: the taper's own text, 0.1, and a gap of 0.
    ui.taperTextField.userEnters(ui.taperTextField.text());
    ui.gapTextField.userEnters("0");
    // A restart would throw the sweep's time back, and the third step would then differ from the
    // second.
    EXPECT_EQ(fill() - second, second - first) << "the same values again restarted the sweep";
    for (const Case& c : gaps) {
      SCOPED_TRACE(c.typed);
      ui.gapTextField.userEnters(c.typed);
      EXPECT_EQ(g.gapSeconds(), c.played);
      EXPECT_EQ(disk.store().floatForKey("TonvaleSweepGapSeconds"), static_cast<float>(c.played));
      EXPECT_EQ(ui.gapTextField.text(), c.shown);
    }
  }
  disk.restart();
  SweepRun again(disk.store());
  const ZEBSweptSine& g = again->zebSweptSine();
  // The file's float nearest to 0.1 is about 0.1000000015, which would give slightly different
  // seconds. Loading has to round it to the decimals shown, so that the value played is the same
  // before and after a restart; the same holds for the gap of 1.235.
  EXPECT_EQ(g.taperSeconds(), 0.1 * 0.001) << "the decimal shown, not the file's float";
  EXPECT_EQ(g.gapSeconds(), 1.235);
  EXPECT_TRUE(g.startsAtZeroPhase());
  EXPECT_EQ(again.layout.taperTextField.text(), "0.1");
  EXPECT_EQ(again.layout.gapTextField.text(), "1.235");
  EXPECT_TRUE(again.layout.zeroPhaseSwitch.isOn());
}

TEST_F(SweepScreen, StoredValuesAreClampedWhenLoaded) {
  // Put into the store directly, as a damaged or hand-edited file would have them. The amplitude
  // is a fraction here, so 50 means fifty times full level and comes down to 1.0; the top of 1.0e6
  // Hz comes down to half of 48000, and the negative bottom and duration come up to 0.
  disk.store().setFloat(50.0f, "SweepAmplitudeKey");
  disk.store().setFloat(-2.0f, "SweepPanKey");
  disk.store().setFloat(1.0e6f, "SweepUpperFrequencyKey");
  disk.store().setFloat(-100.0f, "SweepLowerFrequencyKey");
  disk.store().setInteger(-48000, "SweepDurationKey");
  disk.restart();
  SweepRun run(disk.store());
  const ZEBSweptSine& g = run->zebSweptSine();
  EXPECT_EQ(g.signalAmplitude(), 1.0);
  EXPECT_EQ(g.panValue(), -1.0);
  EXPECT_EQ(g.topFrequency(), 24000.0);
  EXPECT_EQ(g.bottomFrequency(), 0.0);
  EXPECT_EQ(g.sweepDuration(), 0);
}

// A selector beyond its segments would play silence with no segment lit: it
// comes within them, the nearer end, as the stored numbers do.
TEST_F(SweepScreen, StoredSelectorsAreClampedWhenLoaded) {
  struct Case {
    int32_t stored;
    int32_t type;
    int32_t direction;
    int32_t durationType;
  };
  // One stored number is tried on all three selectors, whose highest indexes differ: 1 for the
  // type and the unit, 3 for the direction. So 2 is a valid direction but comes down to 1 for the
  // others, 7 gives 1, 3 and 1, and -1 gives 0 everywhere.
  const Case cases[] = {{2, 1, 2, 1}, {-1, 0, 0, 0}, {7, 1, 3, 1}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    disk.store().setInteger(c.stored, "SweepTypeKey");
    disk.store().setInteger(c.stored, "SweepDirectionKey");
    disk.store().setInteger(c.stored, "SweepDurationTypeKey");
    disk.restart();
    SweepRun run(disk.store());
    const ZEBSweptSine& g = run->zebSweptSine();
    EXPECT_EQ(g.sweepType(), c.type);
    EXPECT_EQ(g.sweepDirection(), c.direction);
    EXPECT_EQ(g.sweepDurationType(), c.durationType);
    // The lit segment has to agree with the generator, so both are checked against the same
    // clamped number.
    EXPECT_EQ(run.layout.sweepTypeSegControl.selectedSegmentIndex(), c.type);
    EXPECT_EQ(run.layout.sweepDirectionSegControl.selectedSegmentIndex(), c.direction);
    EXPECT_EQ(run.layout.sweepDurationTypeSegControl.selectedSegmentIndex(), c.durationType);
  }
}

}  // namespace
}  // namespace tonvale::test
