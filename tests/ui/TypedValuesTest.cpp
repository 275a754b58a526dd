/*
 * Holds the screens' text fields to the command line's reading of levels and frequencies. The
 * first test checks typedLevel and typedHertz against tables of texts. The fixture tests then
 * parse option strings through commandLine, build a reference generator from them, type the same
 * strings into a screen's fields and compare what the two generators hold. Generator values are
 * compared with exact equality, so both routes have to arrive at the same double.
 */
#include <gtest/gtest.h>

#include <CLI/App.hpp>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cli/SignalRig.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "engine/periodic/ZEBPeriodicSignal.h"
#include "engine/sweep/ZEBSweptSine.h"
#include "tests/ui/ScreenLayouts.h"
#include "ui/TypedValues.h"

namespace tonvale::test {
namespace {

// The command line's reading of `arguments` (signal options only).
cli::SignalOptions commandLine(std::vector<std::string> arguments) {
  CLI::App app;
  cli::SignalOptions options;
  cli::addAllSignalOptions(app, options);
  // CLI11 takes a vector of arguments last first, consuming it from the back, so the list is
  // turned round here. Unreversed, "sine" would come up before the "--a" it belongs to.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  app.parse(reversed);
  return options;
}

// A dB text becomes 100 * 10^(dB/20) percent: -20 gives 10, and +6 is held at 100. A text that
// misses that form falls back to its leading number, held within 0 to 100, so " -20 dB" with its
// inner space reads as -20 and ends at 0.
TEST(TypedValues, TheCommandLinesFormsThenTheLeadingNumber) {
  const struct {
    const char* text;
    double percent;
    bool exact;  // a dBFS text sets the level itself
  } levels[] = {
      {"50", 50.0, false},   {"50%", 50.0, false},    {" 50 % ", 50.0, false},
      {"-20dB", 10.0, true}, {"-20dBFS", 10.0, true}, {" -20 dB", 0.0, false},
      {"+6dB", 100.0, true}, {"0dB", 100.0, true},    {"-400dB", 1e-18, true},
      {"150", 100.0, false}, {"-5", 0.0, false},      {"12.5 percent", 12.5, false},
      {"abc", 0.0, false},   {"", 0.0, false},        {"-20dBu", 0.0, false},
  };
  for (const auto& c : levels) {
    SCOPED_TRACE(c.text);
    const TypedLevel typed = typedLevel(c.text);
    EXPECT_DOUBLE_EQ(typed.percent, c.percent);
    EXPECT_EQ(typed.linear.has_value(), c.exact);
  }
  EXPECT_EQ(typedLevel("-20dB").linear, std::pow(10.0, -1.0));

  const struct {
    const char* text;
    double hertz;
  } frequencies[] = {{"1000", 1000.0},   {"2.5k", 2500.0}, {"1kHz", 1000.0}, {" 2k ", 2000.0},
                     {"440 Hz", 440.0},  {"2 k", 2.0},     {"1e3k", 1000.0}, {"abc", 0.0},
                     {"1.001k", 1001.0}, {"-1k", -1000.0}};
  // A k multiplies by 1000 only right after a plain number: "2 k" stays 2 and "1e3k" stays 1000.
  // Unlike a level, a negative frequency is not raised to 0.
  for (const auto& c : frequencies) EXPECT_EQ(typedHertz(c.text), c.hertz) << c.text;
}

class TypedLikeTheCommandLine : public testing::Test {
 protected:
  // Being a fixture member, it outlives the ScreenRun that each test body builds on its store.
  StoreOnDisk disk;
};

// What the window's fields take for "-20dB" and "2k", the generators hold as
// the command line's options set them, to the last bit.
TEST_F(TypedLikeTheCommandLine, PeriodicLevelAndFrequency) {
  const cli::SignalOptions options =
      commandLine({"--a", "sine", "--a-level", "-20dB", "--a-freq", "2k", "--b", "sine",
                   "--b-level", "-6.5dBFS", "--b-freq", "2.5kHz"});
  const std::unique_ptr<ZEBGenerator> made = cli::makePeriodicGenerator(options.periodic, 48000.0);
  // The reference points into the generator that `made` owns. A generator of another kind would
  // throw std::bad_cast here.
  const auto& expected = dynamic_cast<const ZEBPeriodicSignal&>(*made);

  ScreenRun<PeriodicLayout> run(disk.store());
  PeriodicLayout& ui = run.layout;
  ui.levelTextField.userEnters("-20dB");
  ui.frequencyTextField.userEnters("2k");
  // The same two fields serve both signals, so the segment has to change between the entries: what
  // follows goes to the second signal.
  ui.signalABSegControl.userSelects(1);
  // 10^(-6.5/20) is 0.47315, hence the 47.315 % expected below.
  ui.levelTextField.userEnters("-6.5dBFS");
  ui.frequencyTextField.userEnters("2.5kHz");
  const ZEBPeriodicSignal& g = run->zebPeriodicSignal();
  EXPECT_EQ(g.signalAmplitude(), expected.signalAmplitude());
  EXPECT_EQ(g.fundamentalFrequency(), expected.fundamentalFrequency());
  EXPECT_EQ(g.signalAmplitude2(), expected.signalAmplitude2());
  EXPECT_EQ(g.fundamentalFrequency2(), expected.fundamentalFrequency2());
  // The fields show their usual format once the value is applied.
  EXPECT_EQ(ui.levelTextField.text(), "47.315 %");
  EXPECT_EQ(ui.frequencyTextField.text(), "2500.00 Hz");
  // The slider holds a float, so the percentage is narrowed the same way before comparing.
  EXPECT_EQ(ui.levelSlider.value(), static_cast<float>(g.signalAmplitude2() * 100.0));
}

TEST_F(TypedLikeTheCommandLine, NoiseLevel) {
  const cli::SignalOptions options = commandLine({"--noise", "mls", "--noise-level", "-20dB"});
  const std::unique_ptr<ZEBGenerator> made = cli::makeNoiseGenerator(options.noise, 48000.0);
  const auto& expected = dynamic_cast<const ZEBNoiseSignal&>(*made);

  ScreenRun<NoiseLayout> run(disk.store());
  // Segment 1 is the MLS noise, whose level is kept apart from the random noise's.
  run.layout.noiseTypeSegControl.userSelects(1);
  run.layout.levelTextField.userEnters("-20dB");
  EXPECT_EQ(run->zebNoiseSignal().signalAmplitudeMLS(), expected.signalAmplitudeMLS());
  EXPECT_EQ(run.layout.levelTextField.text(), "10.000 %");
}

TEST_F(TypedLikeTheCommandLine, SweepLevelAndFrequencies) {
  const cli::SignalOptions options = commandLine(
      {"--sweep", "--sweep-level", "-20dB", "--sweep-from", "2k", "--sweep-to", "12.5k"});
  const std::unique_ptr<ZEBGenerator> made = cli::makeSweepGenerator(options.sweep, 48000.0);
  const auto& expected = dynamic_cast<const ZEBSweptSine&>(*made);

  ScreenRun<SweepLayout> run(disk.store());
  run.layout.levelTextField.userEnters("-20dB");
  run.layout.lowFreqTextField.userEnters("2k");
  run.layout.highFreqTextField.userEnters("12.5k");
  const ZEBSweptSine& g = run->zebSweptSine();
  EXPECT_EQ(g.signalAmplitude(), expected.signalAmplitude());
  EXPECT_EQ(g.bottomFrequency(), expected.bottomFrequency());
  EXPECT_EQ(g.topFrequency(), expected.topFrequency());
  EXPECT_EQ(run.layout.lowFreqTextField.text(), "2000.00 Hz");
}

}  // namespace
}  // namespace tonvale::test
