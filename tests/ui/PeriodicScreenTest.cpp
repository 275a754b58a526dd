/*
 * Runs the periodic screen with in-memory controls, a settings store on disk and an output rate
 * chosen by the test. The screen edits two signals, A and B, through one set of controls; the A/B
 * segment selects whose values are shown and changed, and the generator's accessors ending in 2
 * belong to B. An entry is parsed, brought within range, given to the generator at double
 * precision, stored as a float and written back to the field. Half the output rate limits the
 * frequencies, so the tests also change the rate and check that only values it cannot play are
 * altered. Other tests restart the store and build a second run to see what comes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/ui/ScreenLayouts.h"

namespace tonvale::test {
namespace {

using PeriodicRun = ScreenRun<PeriodicLayout>;

class PeriodicScreen : public testing::Test {
 protected:
  StoreOnDisk disk;
};

TEST_F(PeriodicScreen, FirstStartWithAnEmptyStore) {
  PeriodicRun run(disk.store());
  const PeriodicLayout& ui = run.layout;
  const ZEBPeriodicSignal& g = run->zebPeriodicSignal();

  EXPECT_EQ(ui.tabBarItem.title(), "Periodic");
  EXPECT_EQ(ui.signalABSegControl.selectedSegmentIndex(), 0);
  EXPECT_FALSE(ui.signalSwitch.isOn());
  EXPECT_FALSE(g.isOn());
  // Signal 0 is A and 1 is B; both must start from the same defaults.
  for (int s = 0; s < 2; ++s) {
    SCOPED_TRACE(s == 0 ? "A" : "B");
    EXPECT_EQ(s == 0 ? g.signalType() : g.signalType2(), ZEBPeriodicSignal::kSine);
    EXPECT_EQ(s == 0 ? g.fundamentalFrequency() : g.fundamentalFrequency2(), 1000.0);
    EXPECT_EQ(s == 0 ? g.rectangularDutyCycle() : g.rectangularDutyCycle2(), 0.5);
    // Registered defaults read back at single precision, as everything stored.
    EXPECT_EQ(s == 0 ? g.signalAmplitude() : g.signalAmplitude2(), double{0.1f});
    EXPECT_EQ(s == 0 ? g.panValue() : g.panValue2(), 0.0);
  }
  EXPECT_EQ(g.initialPhaseB(), 0.0);
  EXPECT_EQ(ui.frequencyTextField.text(), "1000.00 Hz");
  // The slider holds the base-10 logarithm of the frequency: log10(1000) = 3.
  EXPECT_EQ(ui.frequencySlider.value(), 3.0f);
  EXPECT_EQ(ui.levelTextField.text(), "10.000 %");
  EXPECT_EQ(ui.panTextField.text(), "0.000 %");
  EXPECT_EQ(ui.dutyCycleTextField.text(), "50.00 %");
  // The duty cycle is hidden because the waveform is a sine, the relative phase because A is
  // selected: it belongs to B alone.
  EXPECT_TRUE(ui.dutyCycleTextField.isHidden());
  EXPECT_TRUE(ui.dutyCycleLabel.isHidden());
  EXPECT_TRUE(ui.relativePhaseTextField.isHidden());
  EXPECT_TRUE(ui.relativePhaseLabel.isHidden());
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());
  EXPECT_EQ(run->generator(), &g);
  // The fields got the screen and the screens' font.
  EXPECT_EQ(ui.frequencyTextField.delegate(), run.screen.get());
  EXPECT_EQ(ui.levelTextField.font().pointSize, 14.0);
}

TEST_F(PeriodicScreen, FrequencyEntriesAreClampedToHalfTheRateAndFormattedByTheirValue) {
  struct Case {
    const char* typed;
    double rate;
    double hertz;
    const char* shown;
  };
  // Below 1000 Hz three decimals are shown, below 10000 two, from there on one. So 9999.996 keeps
  // two decimals although it rounds to 10000.00. The word "inf" counts as no number and gives 0,
  // while 1e400, a number too large for a double, goes to the upper limit.
  const Case cases[] = {
      {"999.9996", 48000.0, 999.9996, "1000.000 Hz"},  // the format follows the unrounded value
      {"1000", 48000.0, 1000.0, "1000.00 Hz"},
      {"9999.996", 48000.0, 9999.996, "10000.00 Hz"},
      {"10000", 48000.0, 10000.0, "10000.0 Hz"},
      {"30000", 48000.0, 24000.0, "24000.0 Hz"},
      {"30000", 44100.0, 22050.0, "22050.0 Hz"},
      {"-5", 48000.0, 0.0, "0.000 Hz"},
      {"440 Hz", 48000.0, 440.0, "440.000 Hz"},
      {"no number", 48000.0, 0.0, "0.000 Hz"},
      {"inf", 48000.0, 0.0, "0.000 Hz"},
      {"1e400", 48000.0, 24000.0, "24000.0 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " at " + std::to_string(c.rate));
    // A new run for each case, since the rate is given when the run is built. The frequency loaded
    // from the case before does not matter, as the typed one replaces it.
    PeriodicRun run(disk.store(), c.rate);
    run.layout.frequencyTextField.userEnters(c.typed);
    EXPECT_EQ(run->zebPeriodicSignal().fundamentalFrequency(), c.hertz);
    EXPECT_EQ(run.layout.frequencyTextField.text(), c.shown);
    // The clamped frequency is stored, not the typed one: 30000 at 44.1 kHz is kept as 22050.
    EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyAKey"), static_cast<float>(c.hertz));
  }
}

// The slider's top is 24 kHz, or half the rate where that is lower, as for a
// typed frequency: no position plays an alias.
TEST_F(PeriodicScreen, TheFrequencySliderIsLogarithmicUpToHalfTheRate) {
  struct Case {
    double rate;
    double top;
    const char* shown;
  };
  // At 96 kHz half the rate would be 48000, so the slider's own top of 24000 applies; at 32 kHz
  // the half rate of 16000 is the lower one.
  const Case cases[] = {
      {48000.0, 24000.0, "24000.0 Hz"},
      {44100.0, 22050.0, "22050.0 Hz"},
      {32000.0, 16000.0, "16000.0 Hz"},
      {96000.0, 24000.0, "24000.0 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    PeriodicRun run(disk.store(), c.rate);
    // 10^4.5 is about 31623 Hz, above the limit in each of the cases, so the result must be
    // exactly the top.
    run.layout.frequencySlider.userMoves(4.5f);
    EXPECT_EQ(run->zebPeriodicSignal().fundamentalFrequency(), c.top);
    EXPECT_EQ(run.layout.frequencyTextField.text(), c.shown);
    EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyAKey"), static_cast<float>(c.top));
    run.layout.frequencySlider.userMoves(2.0f);
    // 10^2 comes from a power function, hence a comparison that allows the last few bits to
    // differ.
    EXPECT_DOUBLE_EQ(run->zebPeriodicSignal().fundamentalFrequency(), 100.0);
  }
}

// A typed frequency moves the slider to it, so grabbing the slider goes on from
// there; moving it does not apply it again (440 stays 440, not 10^2.6434...).
TEST_F(PeriodicScreen, TheSliderFollowsATypedFrequencyWithoutApplyingIt) {
  PeriodicRun run(disk.store());
  PeriodicLayout& ui = run.layout;
  const ZEBPeriodicSignal& g = run->zebPeriodicSignal();
  ui.frequencyTextField.userEnters("440");
  EXPECT_EQ(ui.frequencySlider.value(), static_cast<float>(std::log10(440.0)));
  EXPECT_EQ(g.fundamentalFrequency(), 440.0);
  // Moving the slider to where it already stands does apply it. Its float position is a rounded
  // log10(440), so raising 10 to it misses 440 by up to roughly 1e-4 Hz, within the tolerance.
  ui.frequencySlider.userMoves(ui.frequencySlider.value());
  EXPECT_NEAR(g.fundamentalFrequency(), 440.0, 1e-3) << "a grab goes on from the typed value";

  // B is used from here on, so its slider position must come from its own typed values and not
  // from A's 440.
  ui.signalABSegControl.userSelects(1);
  ui.frequencyTextField.userEnters("30000");  // above the slider's top and the half rate
  EXPECT_EQ(g.fundamentalFrequency2(), 24000.0);
  EXPECT_EQ(ui.frequencySlider.value(), static_cast<float>(std::log10(24000.0)));
  ui.frequencyTextField.userEnters("0");
  // Zero has no logarithm, so the slider rests at its minimum while the generator keeps the typed
  // 0 Hz.
  EXPECT_EQ(ui.frequencySlider.value(), ui.frequencySlider.minimum());
  EXPECT_EQ(g.fundamentalFrequency2(), 0.0);
}

// Every switch-on plays the frequency shown from its first frame: the sine's
// increment is exact, whatever came before (the app's start, a change of
// output rate, a frequency typed while the signal was off).
TEST_F(PeriodicScreen, EverySwitchOnStartsAtTheFrequencyShown) {
  struct Case {
    // The case's name for the trace, the output rate, what happens before the switch-on under
    // test, the index of the signal it plays (0 for A, 1 for B) and the frequency expected.
    const char* name;
    double rate;
    std::function<void(PeriodicRun&)> before;
    int32_t signal;
    double hertz;
  };
  // Takes the signal past its first switch-on, so that the case examines a later one, which might
  // start from values left over from before.
  const auto onAndOff = [](PeriodicRun& run) {
    run.layout.signalSwitch.userTurns(true);
    run.layout.signalSwitch.userTurns(false);
  };
  // The changes in the last two cases are made while the signal is off, when no output runs that
  // could carry them into the increment; the next switch-on has to pick them up.
  const Case cases[] = {
      {"the first after the start", 48000.0, [](PeriodicRun&) {}, 0, 1000.0},
      {"the first at 44.1 kHz", 44100.0, [](PeriodicRun&) {}, 0, 1000.0},
      {"B's first", 48000.0, [](PeriodicRun& run) { run.layout.signalABSegControl.userSelects(1); },
       1, 1000.0},
      {"after an output change", 48000.0,
       [&](PeriodicRun& run) {
         onAndOff(run);
         run->setSampleRate(96000.0);
       },
       0, 1000.0},
      {"after a frequency typed while off", 48000.0,
       [&](PeriodicRun& run) {
         onAndOff(run);
         run.layout.frequencyTextField.userEnters("440");
       },
       0, 440.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreOnDisk ownDisk;  // each case from a first start
    PeriodicRun run(ownDisk.store(), c.rate);
    c.before(run);
    run.layout.signalSwitch.userTurns(true);
    ZEBPeriodicSignal& g = run->zebPeriodicSignal();
    // 16 ms of output: the sine's frequency then, from its increment.
    const auto frames = static_cast<int32_t>(g.sampleRate() * 0.016);
    // The frame count is cut to a whole number: at 44.1 kHz, 705.6 becomes 705.
    std::vector<int32_t> channel1(static_cast<size_t>(frames));
    std::vector<int32_t> channel2(static_cast<size_t>(frames));
    g.fillBufferChannel1(channel1.data(), channel2.data(), frames, 1);
    // freq() is the phase step per frame in radians. A step of 2 pi * 1000 / 48000, about 0.1309,
    // times the rate and divided by 2 pi gives 1000 Hz again.
    const double hertz = g.freq(c.signal) * g.sampleRate() / (2.0 * std::numbers::pi);
    EXPECT_NEAR(hertz, c.hertz, 1e-9);
    // And so from the first frame: sample k of the exact sine from phase 0.
    const double gain = (c.signal == 0 ? g.signalAmplitude() : g.signalAmplitude2()) * 0.5;
    // With the pan at the centre, channel 1 gets half the amplitude. The peak is thus about 0.1 *
    // 0.5 * 2^24 = 838861, and frame 1 at 1000 Hz and 48 kHz is near 838861 * sin(0.1309) =
    // 109493. The allowed difference of 2 covers little more than rounding.
    const double increment = 2.0 * std::numbers::pi * c.hertz / g.sampleRate();
    // Frame 0 is left out because a sine from phase 0 starts at 0 whatever its frequency. Frame
    // 100 would show an increment that was wrong at first and settled later, since the phase error
    // stays.
    for (int32_t k : {1, 2, 100}) {
      EXPECT_NEAR(channel1[static_cast<size_t>(k)], gain * std::sin(k * increment) * 16777216.0,
                  2.0)
          << "frame " << k;
    }
  }
}

TEST_F(PeriodicScreen, LevelPanAndDutyCycleEntriesAreClamped) {
  PeriodicRun run(disk.store());
  PeriodicLayout& ui = run.layout;
  const ZEBPeriodicSignal& g = run->zebPeriodicSignal();

  ui.levelTextField.userEnters("150");
  EXPECT_EQ(g.signalAmplitude(), 1.0);
  EXPECT_EQ(ui.levelTextField.text(), "100.000 %");
  EXPECT_EQ(ui.levelSlider.value(), 100.0f);
  ui.levelTextField.userEnters("-5");
  EXPECT_EQ(g.signalAmplitude(), 0.0);
  EXPECT_EQ(ui.levelTextField.text(), "0.000 %");
  // A negative zero must not reach the text as "-0.000 %".
  ui.levelTextField.userEnters("-0");
  EXPECT_EQ(ui.levelTextField.text(), "0.000 %");

  ui.panTextField.userEnters("-250");
  EXPECT_EQ(g.panValue(), -1.0);
  EXPECT_EQ(ui.panTextField.text(), "-100.000 %");
  // Text without a number reads as 0, which for the pan means the centre and not the left end
  // reached just before.
  ui.panTextField.userEnters("no number");
  EXPECT_EQ(g.panValue(), 0.0);
  EXPECT_EQ(ui.panTextField.text(), "0.000 %");

  ui.waveformTypeSegControl.userSelects(ZEBPeriodicSignal::kRectangle);
  // The duty cycle stays within 1 % to 99 %, so the rectangle cannot shrink to a constant level; 0
  // is raised to 0.01 and 99.5 lowered to 0.99.
  ui.dutyCycleTextField.userEnters("0");
  EXPECT_EQ(g.rectangularDutyCycle(), 0.01);
  EXPECT_EQ(ui.dutyCycleTextField.text(), "1.000 %");
  // The same value is written in two ways: with three decimals after an entry, with two when the
  // whole screen is refreshed. A change to either format shows up here.
  run->refreshUI();
  EXPECT_EQ(ui.dutyCycleTextField.text(), "1.00 %");
  ui.dutyCycleTextField.userEnters("99.5");
  EXPECT_EQ(g.rectangularDutyCycle(), 0.99);
  EXPECT_EQ(ui.dutyCycleTextField.text(), "99.000 %");
}

TEST_F(PeriodicScreen, RelativePhaseIsNormalisedIntoPlusMinus180Degrees) {
  struct Case {
    const char* typed;
    double degrees;
    const char* shown;
  };
  // Whole turns are removed until the angle fits: 270 - 360 = -90 and 540 - 360 = 180. Both ends
  // of the range are allowed and the entry's sign decides between them, so -540 gives -180. The
  // entry -360 must show "0.00", without a minus sign.
  const Case cases[] = {
      {"270", -90.0, "-90.00\u00BA"}, {"-270", 90.0, "90.00\u00BA"},
      {"540", 180.0, "180.00\u00BA"}, {"-180", -180.0, "-180.00\u00BA"},
      {"180", 180.0, "180.00\u00BA"}, {"-540", -180.0, "-180.00\u00BA"},
      {"360", 0.0, "0.00\u00BA"},     {"-360", 0.0, "0.00\u00BA"},
      {"45.5", 45.5, "45.50\u00BA"},  {"nothing", 0.0, "0.00\u00BA"},
  };
  PeriodicRun run(disk.store());
  // The phase field is shown for B only, so B is selected before anything is typed into it.
  run.layout.signalABSegControl.userSelects(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    run.layout.relativePhaseTextField.userEnters(c.typed);
    // The generator and the store keep the phase in turns, not degrees: 270 typed is -90 degrees,
    // or -0.25.
    EXPECT_DOUBLE_EQ(run->zebPeriodicSignal().initialPhaseB(), c.degrees / 360.0);
    EXPECT_EQ(run.layout.relativePhaseTextField.text(), c.shown);
    EXPECT_EQ(disk.store().floatForKey("PeriodicRelativePhaseKey"),
              static_cast<float>(c.degrees / 360.0));
  }
  // A huge entry is brought into range at once, not turn by turn.
  run.layout.relativePhaseTextField.userEnters("1e300");
  // Doubles near 1e300 lie far more than 360 apart, so taking off one turn at a time would never
  // change the value. Which phase results is left open; only the range is checked.
  EXPECT_LE(std::fabs(run->zebPeriodicSignal().initialPhaseB()), 0.5);
}

TEST_F(PeriodicScreen, TheBadgeTellsWhichSignalsAreOn) {
  PeriodicRun run(disk.store());
  PeriodicLayout& ui = run.layout;
  const ZEBPeriodicSignal& g = run->zebPeriodicSignal();

  // Unlike the three noises, the two signals play side by side: turning one on leaves the other as
  // it is, and the badge lists those that are on.
  ui.signalABSegControl.userSelects(1);
  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (B)");
  ui.signalABSegControl.userSelects(0);
  EXPECT_FALSE(ui.signalSwitch.isOn()) << "the switch shows A's state";
  ui.signalSwitch.userTurns(true);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (AB)");
  ui.signalABSegControl.userSelects(1);
  EXPECT_TRUE(ui.signalSwitch.isOn());
  ui.signalSwitch.userTurns(false);
  EXPECT_EQ(ui.tabBarItem.badgeValue(), "On (A)");
  // Turning B off must leave A playing, even though one switch serves both.
  EXPECT_NE(g.runningState(), 0);
  EXPECT_FALSE(g.runningState2());
  ui.signalABSegControl.userSelects(0);
  ui.signalSwitch.userTurns(false);
  EXPECT_FALSE(ui.tabBarItem.badgeValue().has_value());
  EXPECT_FALSE(g.isOn());
}

TEST_F(PeriodicScreen, TheDutyCycleIsShownForTheRectangleOnly) {
  PeriodicRun run(disk.store());
  PeriodicLayout& ui = run.layout;
  ui.signalABSegControl.userSelects(1);
  EXPECT_FALSE(ui.relativePhaseTextField.isHidden());
  EXPECT_FALSE(ui.relativePhaseLabel.isHidden());
  // The order enters the rectangle twice and leaves it for different waveforms, so hiding and
  // showing are both checked after a change and not only from the initial state.
  for (int32_t waveform : {1, 2, 1, 3, 0}) {
    ui.waveformTypeSegControl.userSelects(waveform);
    EXPECT_EQ(run->zebPeriodicSignal().signalType2(), waveform);
    EXPECT_EQ(ui.dutyCycleTextField.isHidden(), waveform != 1) << waveform;
    EXPECT_EQ(ui.dutyCycleLabel.isHidden(), waveform != 1) << waveform;
    EXPECT_EQ(disk.store().integerForKey("PeriodicSelectedWaveformBKey"), waveform);
  }
  EXPECT_EQ(run->zebPeriodicSignal().signalType(), 0) << "A keeps its waveform";
}

// A typed frequency leaves the slider where it was; a change of rate (or of
// audio route, which resends the rate) must not bring the slider's old
// frequency back.
TEST_F(PeriodicScreen, ARateChangeKeepsATypedFrequency) {
  PeriodicRun run(disk.store());
  run.layout.frequencyTextField.userEnters("5000");
  // The rate is the same as before, as after a change of audio route, so nothing may be recomputed
  // from the slider: 5000 has to stay exact.
  run->setSampleRate(48000.0);
  EXPECT_EQ(run->zebPeriodicSignal().fundamentalFrequency(), 5000.0);
  EXPECT_EQ(run.layout.frequencyTextField.text(), "5000.00 Hz");
  EXPECT_FLOAT_EQ(run.layout.frequencySlider.value(), std::log10(5000.0f));

  run.layout.frequencyTextField.userEnters("24000");
  // 24000 Hz was just playable at 48 kHz, but half of 44100 is 22050. The frequency is lowered,
  // and the lowered value is stored as well.
  run->setSampleRate(44100.0);
  EXPECT_EQ(run->zebPeriodicSignal().fundamentalFrequency(), 22050.0);
  EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyAKey"), 22050.0f);
  EXPECT_EQ(run->zebPeriodicSignal().fundamentalFrequency2(), 1000.0) << "B keeps its own";
}

TEST_F(PeriodicScreen, EverySettingSurvivesARestartAsTheGeneratorHoldsIt) {
  {
    PeriodicRun run(disk.store());
    PeriodicLayout& ui = run.layout;
    ui.waveformTypeSegControl.userSelects(ZEBPeriodicSignal::kRectangle);
    ui.dutyCycleTextField.userEnters("25");
    ui.frequencyTextField.userEnters("440");
    ui.levelTextField.userEnters("50");
    ui.panTextField.userEnters("-20");
    ui.signalABSegControl.userSelects(1);
    ui.waveformTypeSegControl.userSelects(ZEBPeriodicSignal::kRectangle);
    // The duty cycle can be typed only while the rectangle is shown. Changing to the sawtooth
    // afterwards hides the field, but the 0.625 must still be kept for B.
    ui.dutyCycleTextField.userEnters("62.5");
    ui.waveformTypeSegControl.userSelects(ZEBPeriodicSignal::kSawtooth);
    ui.frequencyTextField.userEnters("1234.5");
    ui.levelSlider.userMoves(75.0f);
    ui.panSlider.userMoves(30.0f);
    // -270 degrees is the same as 90, a quarter turn, so 0.25 is expected in the store and 90.00
    // in the field after the restart.
    ui.relativePhaseTextField.userEnters("-270");
    // Left on deliberately: the second run has to come up with both signals off.
    ui.signalSwitch.userTurns(true);
  }
  disk.restart();
  const SettingsStore& stored = disk.store();
  EXPECT_EQ(stored.integerForKey("PeriodicSelectedSignalKey"), 1);
  EXPECT_EQ(stored.floatForKey("PeriodicRelativePhaseKey"), 0.25f);
  EXPECT_EQ(stored.integerForKey("PeriodicSelectedWaveformAKey"), 1);
  EXPECT_EQ(stored.floatForKey("PeriodicDutyCycleAKey"), 0.25f);
  EXPECT_EQ(stored.floatForKey("PeriodicFrequencyAKey"), 440.0f);
  EXPECT_EQ(stored.floatForKey("PeriodicAmplitudeAKey"), 0.5f);
  EXPECT_EQ(stored.floatForKey("PeriodicPanAKey"), -0.2f);
  EXPECT_EQ(stored.integerForKey("PeriodicSelectedWaveformBKey"), 3);
  EXPECT_EQ(stored.floatForKey("PeriodicDutyCycleBKey"), 0.625f);
  EXPECT_EQ(stored.floatForKey("PeriodicFrequencyBKey"), 1234.5f);
  EXPECT_EQ(stored.floatForKey("PeriodicAmplitudeBKey"), 0.75f);
  EXPECT_EQ(stored.floatForKey("PeriodicPanBKey"), 0.3f);

  PeriodicRun again(disk.store());
  const ZEBPeriodicSignal& g = again->zebPeriodicSignal();
  EXPECT_FALSE(g.isOn()) << "on/off is never stored";
  // B was selected last, so the restored fields show B's values while A's are read from the
  // generator directly.
  EXPECT_EQ(again.layout.signalABSegControl.selectedSegmentIndex(), 1);
  EXPECT_EQ(again.layout.frequencyTextField.text(), "1234.50 Hz");
  EXPECT_EQ(again.layout.relativePhaseTextField.text(), "90.00\u00BA");
  EXPECT_EQ(again.layout.waveformTypeSegControl.selectedSegmentIndex(), 3);
  EXPECT_EQ(g.signalType(), 1);
  EXPECT_EQ(g.rectangularDutyCycle(), double{0.25f});
  EXPECT_EQ(g.fundamentalFrequency(), 440.0);
  EXPECT_EQ(g.signalAmplitude2(), double{0.75f});
  // -0.2 has no exact float, so the value that returns from the store is the widened float; 0.25
  // and 0.75 above would compare equal either way.
  EXPECT_EQ(g.panValue(), double{-0.2f});
}

// A damaged or hand-edited settings file: nothing beyond what the controls
// allow reaches the generator, so a level of 50 (5000 %) never plays.
TEST_F(PeriodicScreen, StoredValuesAreClampedWhenLoaded) {
  // This reference serves only up to restart(); the code after it asks the disk for the store
  // again.
  SettingsStore& store = disk.store();
  store.setFloat(50.0f, "PeriodicAmplitudeAKey");
  store.setFloat(-3.0f, "PeriodicAmplitudeBKey");
  store.setFloat(7.0f, "PeriodicPanBKey");
  store.setFloat(3.0f, "PeriodicDutyCycleAKey");
  store.setFloat(0.0f, "PeriodicDutyCycleBKey");
  store.setFloat(1.0e6f, "PeriodicFrequencyAKey");
  store.setFloat(-10.0f, "PeriodicFrequencyBKey");
  // 2.75 turns less 3 whole turns is -0.25, so a stored phase is wrapped like a typed one and not
  // cut off at 0.5.
  store.setFloat(2.75f, "PeriodicRelativePhaseKey");
  store.setObject(SettingsValue(1.0e300), "PeriodicPanAKey");  // beyond a float: infinity
  disk.restart();

  PeriodicRun run(disk.store());
  const ZEBPeriodicSignal& g = run->zebPeriodicSignal();
  EXPECT_EQ(g.signalAmplitude(), 1.0);
  EXPECT_EQ(g.signalAmplitude2(), 0.0);
  EXPECT_EQ(g.panValue(), 1.0);
  EXPECT_EQ(g.panValue2(), 1.0);
  EXPECT_EQ(g.rectangularDutyCycle(), 0.99);
  EXPECT_EQ(g.rectangularDutyCycle2(), 0.01);
  // The run has the default rate of 48 kHz here, so 1e6 Hz comes down to 24000.
  EXPECT_EQ(g.fundamentalFrequency(), 24000.0);
  EXPECT_EQ(g.fundamentalFrequency2(), 0.0);
  EXPECT_EQ(g.initialPhaseB(), -0.25);
  EXPECT_EQ(run.layout.levelTextField.text(), "100.000 %");
}

// Frequencies are kept as stored unless the rate cannot play them: only the
// device's half rate clamps them (both signals', the one not shown too), never
// the placeholder's, and one the device can play keeps every digit.
TEST_F(PeriodicScreen, StoredFrequenciesComeBackUnchangedAfterRestarts) {
  struct Case {
    // storedA and storedB go into the store as doubles; a and b are what the generator must hold
    // after loading, both at the given rate.
    double rate;
    int32_t selected;
    double storedA;
    double storedB;
    double a;
    double b;
  };
  // 30000 and 40000 Hz fit under the half rate of 96 kHz, which is 48000, and would be lost if a
  // lower rate clamped them before the device's was known. At 44.1 kHz both become 22050. 999.9996
  // and 3162.27766 have no exact float, so they return as the widened floats, whichever signal is
  // selected.
  const Case cases[] = {
      {96000.0, 0, 30000.0, 40000.0, 30000.0, 40000.0},
      {192000.0, 1, 90000.0, 30000.0, 90000.0, 30000.0},
      {48000.0, 0, 999.9996, 3162.27766, double{999.9996f}, double{3162.27766f}},
      {48000.0, 1, 999.9996, 3162.27766, double{999.9996f}, double{3162.27766f}},
      {44100.0, 0, 30000.0, 40000.0, 22050.0, 22050.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storedA << " and " << c.storedB << " Hz at " << c.rate);
    disk.store().setInteger(c.selected, "PeriodicSelectedSignalKey");
    // setObject keeps the double, so the first restart begins from the full number and the reading
    // as a float is part of what is tested.
    disk.store().setObject(SettingsValue(c.storedA), "PeriodicFrequencyAKey");
    disk.store().setObject(SettingsValue(c.storedB), "PeriodicFrequencyBKey");
    // Three rounds, because a small loss on each load and save, such as a trip through the
    // slider's logarithm, could pass unnoticed once and then add up.
    for (int restart = 1; restart <= 3; ++restart) {
      disk.restart();
      PeriodicRun run(disk.store(), c.rate);
      const ZEBPeriodicSignal& g = run->zebPeriodicSignal();
      EXPECT_EQ(g.fundamentalFrequency(), c.a) << "restart " << restart;
      EXPECT_EQ(g.fundamentalFrequency2(), c.b) << "restart " << restart;
      EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyAKey"), static_cast<float>(c.a));
      EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyBKey"), static_cast<float>(c.b));
      run->setSampleRate(c.rate);  // a route change that keeps the rate
      EXPECT_EQ(g.fundamentalFrequency(), c.a);
      EXPECT_EQ(g.fundamentalFrequency2(), c.b);
    }
  }
}

// A selector beyond its segments would light none and play silence, or send
// the typed values to B: it comes within them, the nearer end.
TEST_F(PeriodicScreen, StoredSelectorsAreClampedWhenLoaded) {
  SettingsStore& store = disk.store();
  // The selected signal is limited to 0 and 1 and the waveforms to 0 to 3, so 2 becomes B, 7 the
  // sawtooth and -1 the sine.
  store.setInteger(2, "PeriodicSelectedSignalKey");
  store.setInteger(7, "PeriodicSelectedWaveformAKey");
  store.setInteger(-1, "PeriodicSelectedWaveformBKey");
  // A gets a frequency other than the default 1000, so the text below shows which signal the
  // clamped selector chose.
  store.setFloat(500.0f, "PeriodicFrequencyAKey");
  disk.restart();
  {
    PeriodicRun run(disk.store());
    const ZEBPeriodicSignal& g = run->zebPeriodicSignal();
    EXPECT_EQ(g.signalType(), ZEBPeriodicSignal::kSawtooth);
    EXPECT_EQ(g.signalType2(), ZEBPeriodicSignal::kSine);
    EXPECT_EQ(run.layout.signalABSegControl.selectedSegmentIndex(), 1);
    EXPECT_EQ(run.layout.frequencyTextField.text(), "1000.00 Hz") << "B's, as selected";
    // The entry must go to the signal that is shown as selected: B takes 2000 and A stays at 500,
    // in the generator and in the store.
    run.layout.frequencyTextField.userEnters("2000");
    EXPECT_EQ(g.fundamentalFrequency2(), 2000.0);
    EXPECT_EQ(g.fundamentalFrequency(), 500.0);
  }
  EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyAKey"), 500.0f);
  EXPECT_EQ(disk.store().floatForKey("PeriodicFrequencyBKey"), 2000.0f);

  // The other end: -4 is raised to 0, so A is selected.
  disk.store().setInteger(-4, "PeriodicSelectedSignalKey");
  disk.restart();
  PeriodicRun again(disk.store());
  EXPECT_EQ(again.layout.signalABSegControl.selectedSegmentIndex(), 0);
  // With A selected the waveform control shows A's clamped sawtooth; B's sine would mean that the
  // screen displays the wrong signal.
  EXPECT_EQ(again.layout.waveformTypeSegControl.selectedSegmentIndex(),
            ZEBPeriodicSignal::kSawtooth);
}

}  // namespace
}  // namespace tonvale::test
