/*
 * Pins down a swept-sine generator by rendering it into int32 buffers and comparing samples. Most
 * tests build a generator from a SweepSetup, render some frames, and then check position,
 * direction and on/off state, or compare the output with a second generator set up alike or with a
 * sine computed from the frequency line. Rendering advances the generator's position, so a
 * comparison needs a new generator or a known position for each run. Two ways of filling are
 * covered: the two-channel fill adds to what the buffers hold, while the single-buffer fill
 * overwrites.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/PanLaw.h"
#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

TEST(ZEBSweptSine, DefaultsAfterInitData) {
  auto sweep = makeGenerator<ZEBSweptSine>();
  EXPECT_FALSE(sweep->isOn());
  EXPECT_EQ(sweep->signalAmplitude(), 0.1);
  EXPECT_EQ(sweep->panValue(), 0.0);
  EXPECT_EQ(sweep->sweepType(), kSweepLinear);
  EXPECT_EQ(sweep->sweepDirection(), kSweepUp);
  EXPECT_EQ(sweep->sampleRate(), 48000.0);
  EXPECT_EQ(sweep->samplePeriod(), 1.0 / 48000.0);
  // The duration is held in samples and the logarithmic one in seconds: 96000 samples at 48000 Hz
  // are 2.0 s.
  EXPECT_EQ(sweep->sweepDuration(), 96000);
  EXPECT_EQ(sweep->logSweepDuration(), 2.0);
  EXPECT_EQ(sweep->sweepDurationType(), 0);
  EXPECT_EQ(sweep->bottomFrequency(), 0.0);
  // The logarithmic sweep has its own bottom with a floor of 1e-6, because a ratio of top to
  // bottom has no meaning at 0 Hz.
  EXPECT_EQ(sweep->logBottomFrequency(), 1e-6);
  EXPECT_EQ(sweep->topFrequency(), 10000.0);
  EXPECT_EQ(sweep->sweepRepeat(), 1);
  // Half the frequency step per sample, in cycles per sample: (top - bottom) / rate / (2 (N - 1)),
  // here with N = 96000 and a bottom of 0. Multiplied by t squared it gives the swept part of the
  // phase.
  EXPECT_DOUBLE_EQ(sweep->sweepPhaseTerm(), 10000.0 / 48000.0 / (2.0 * 96000 - 2.0));
  EXPECT_EQ(sweep->sweepTime(), 0.0);
  EXPECT_TRUE(sweep->currentSweepUp());
  EXPECT_FALSE(sweep->runningStateCosine());
  EXPECT_EQ(sweep->signalAmplitudeCosine(), 0.1);
  EXPECT_EQ(sweep->panValueCosine(), 0.0);
  EXPECT_EQ(sweep->delegate(), nullptr);
}

// A new rate leaves the count of samples alone, so the length in seconds has to follow: 48000
// samples last 1 s at 48000 Hz but 48000 / 44100 = 1.088435 s at 44100 Hz.
TEST(ZEBSweptSine, SampleRateKeepsTheSampleCount) {
  auto sweep = makeGenerator<ZEBSweptSine>();
  sweep->setSweepType(kSweepLogarithmic);
  sweep->setSweepDuration(48000);
  sweep->setSweepDirection(kSweepDown);
  sweep->setSampleRate(44100.0);
  EXPECT_EQ(sweep->sweepDuration(), 48000);
  EXPECT_NEAR(sweep->logSweepDuration(), 1.088435, 1e-6);
  EXPECT_EQ(sweep->samplePeriod(), 1.0 / 44100.0);
  EXPECT_EQ(sweep->sweepTime(), sweep->logSweepDuration()) << "down starts at the top, T";
  // A negative bottom ends at the same floor as 0 Hz, while 20 Hz passes through unchanged.
  sweep->setBottomFrequency(-3.0);
  EXPECT_EQ(sweep->logBottomFrequency(), 1e-6);
  sweep->setBottomFrequency(20.0);
  EXPECT_EQ(sweep->logBottomFrequency(), 20.0);
}

// What a setter does to a sweep that has been playing for a while.
struct ChangeCase {
  const char* name;
  // A plain function pointer is enough since the lambdas capture nothing; it lets one change be
  // applied to both the played and the fresh generator.
  void (*change)(ZEBSweptSine&);
  // True if the change sends the position back to the start point, false if the sweep must go on
  // from where it is.
  bool restarts;
};

TEST(ZEBSweptSine, RateDurationFrequenciesAndTypeRestartTheSweep) {
  const ChangeCase cases[] = {
      {"top frequency", [](ZEBSweptSine& s) { s.setTopFrequency(3000.0); }, true},
      {"bottom frequency", [](ZEBSweptSine& s) { s.setBottomFrequency(50.0); }, true},
      {"duration", [](ZEBSweptSine& s) { s.setSweepDuration(2000); }, true},
      {"sample rate", [](ZEBSweptSine& s) { s.setSampleRate(44100.0); }, true},
      {"type", [](ZEBSweptSine& s) { s.setSweepType(kSweepLinear); }, true},
      {"repeat", [](ZEBSweptSine& s) { s.setSweepRepeat(0); }, false},
      {"level", [](ZEBSweptSine& s) { s.setSignalAmplitude(0.3); }, false},
      {"pan", [](ZEBSweptSine& s) { s.setPanValue(0.4); }, false},
      {"cosine", [](ZEBSweptSine& s) { s.setSignalAmplitudeCosine(0.2); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SweepSetup setup;
    setup.direction = kSweepDownThenUp;
    setup.samples = 1000;
    auto sweep = makeSweep(setup);
    // The falling half uses up 1000 frames and the remaining 300 belong to the rising half.
    // Position and direction therefore both differ from the start point, and a restart that forgot
    // either one would show.
    renderPair(*sweep, 1300);  // into the rising half, at 300
    c.change(*sweep);
    // Changes to repeat, level, pan or cosine must not move the position, as a jump in phase would
    // be heard as a click.
    if (!c.restarts) {
      EXPECT_EQ(sweep->sweepTime(), 300.0);
      continue;
    }
    // The next sample is the first of a sweep that never played, set up alike.
    auto fresh = makeSweep(setup);
    // The fresh generator gets the same change, so the two differ only in having played before.
    c.change(*fresh);
    // The start point is worked out from the current duration, since one case changes it: 999 for
    // 1000 samples, 1999 after the change to 2000.
    EXPECT_EQ(sweep->sweepTime(), sweep->sweepDuration() - 1.0);
    EXPECT_FALSE(sweep->currentSweepUp());
    const Stereo next = renderPair(*sweep, 64);
    const Stereo expected = renderPair(*fresh, 64);
    EXPECT_EQ(next.left, expected.left);
    EXPECT_EQ(next.right, expected.right);
  }
}

TEST(ZEBSweptSine, NoFramesOrAnUnknownTypeTouchNothing) {
  struct Case {
    int32_t type;
    int32_t frames;
  };
  // Zero, a negative count and the lowest int32, which cannot be negated within its type, are
  // paired with valid types; the unknown types 2 and -1 get a valid count.
  const Case cases[] = {{kSweepLinear, 0},
                        {kSweepLogarithmic, -1},
                        {kSweepLinear, std::numeric_limits<int32_t>::min()},
                        {2, 16},
                        {-1, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.frames << " frames");
    auto sweep = makeSweep(SweepSetup{});
    renderPair(*sweep, 100);
    if (c.type != kSweepLinear) sweep->setSweepType(c.type);  // back to the start point
    // Read after the type change, because that change itself moves the position; only the two
    // fills below are being judged.
    const double position = sweep->sweepTime();
    // Nonzero fill values reveal a stray write of silence, which zeroed buffers would hide.
    std::vector<int32_t> left(16, 7), right(16, -7), single(16, 9);
    sweep->fillBufferChannel1(left.data(), right.data(), c.frames, 1);
    sweep->fillBuffer(single.data(), c.frames, 1);
    EXPECT_EQ(left, std::vector<int32_t>(16, 7));
    EXPECT_EQ(right, std::vector<int32_t>(16, -7));
    EXPECT_EQ(single, std::vector<int32_t>(16, 9));
    EXPECT_EQ(sweep->sweepTime(), position);
    EXPECT_TRUE(sweep->isOn());
  }
}

TEST(ZEBSweptSine, OffAndOnAgainResumesWhereItStood) {
  SweepSetup setup;
  setup.type = kSweepLogarithmic;
  setup.direction = kSweepUpThenDown;
  setup.samples = 500;
  setup.level = 0.8;
  auto reference = makeSweep(setup);
  // The uninterrupted run that the two parts, 700 and 500 frames, must reproduce exactly. The
  // break at 700 lies beyond the 500 samples of the rising half, so the direction has to survive
  // the pause as well as the position.
  const Stereo whole = renderPair(*reference, 1200);

  auto sweep = makeSweep(setup);
  const MixSources mix{nullptr, sweep.get(), nullptr, nullptr};
  std::vector<int32_t> left(1200), right(1200);
  mixOutput(mix, left.data(), right.data(), 700, 1);
  sweep->setRunningState(0);
  // Separate buffers keep the pause out of the comparison; if the 300 idle frames advanced the
  // sweep, the second part would no longer match.
  std::vector<int32_t> idleLeft(300), idleRight(300);
  mixOutput(mix, idleLeft.data(), idleRight.data(), 300, 1);
  EXPECT_EQ(idleLeft, std::vector<int32_t>(300, 0)) << "the mix skips a sweep that is off";
  // The match below holds only if this call leaves the sweep's position and direction alone.
  sweep->resetGenerator();  // what the screen's switch does before switching on
  sweep->setRunningState(1);
  mixOutput(mix, left.data() + 700, right.data() + 700, 500, 1);
  EXPECT_EQ(left, whole.left);
  EXPECT_EQ(right, whole.right);
}

TEST(ZEBSweptSine, BlockSizesDoNotChangeTheSamples) {
  struct Case {
    const char* name;
    SweepSetup setup;
    bool cosine;
  };
  SweepSetup once;
  once.direction = kSweepUpThenDown;
  once.samples = 1500;
  once.repeat = false;
  once.pan = 0.3;
  SweepSetup logDown;
  logDown.type = kSweepLogarithmic;
  logDown.direction = kSweepDown;
  logDown.samples = 1234;
  logDown.bottom = 20.0;
  logDown.top = 20000.0;
  SweepSetup logDownUpOnce = logDown;
  logDownUpOnce.direction = kSweepDownThenUp;
  logDownUpOnce.repeat = false;
  const Case cases[] = {{"linear up then down, once", once, false},
                        {"logarithmic down, repeating, with cosine", logDown, true},
                        {"logarithmic down then up, once", logDownUpOnce, false}};
  // These sizes add up to 1441 and are then used again from the first. Turning points and ends
  // thus fall inside blocks: the turn after 1500 samples lies between the block ends at 1462 and
  // 1526.
  const std::vector<int32_t> odd{1, 7, 13, 64, 333, 2, 1021};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Builds a new generator for each run, since a rendered one no longer stands at its start
    // point.
    const auto make = [&c] {
      auto sweep = makeSweep(c.setup);
      sweep->setRunningStateCosine(c.cosine);
      return sweep;
    };
    const Stereo whole = renderPair(*make(), 5000);
    const Stereo split = renderPair(*make(), 5000, odd);
    EXPECT_EQ(whole.left, split.left);
    EXPECT_EQ(whole.right, split.right);

    // The single-buffer fill, asked (like the mix) only while the sweep is on.
    auto single = make();
    // Zeroed beforehand, because the loop stops asking once a single sweep has ended and the rest
    // must read as silence.
    std::vector<int32_t> buffer(5000, 0);
    for (int32_t done = 0, b = 0; done < 5000 && single->isOn(); ++b) {
      // The last block is cut so that it ends at frame 5000 and stays within the buffer.
      const int32_t count = std::min<int32_t>(odd[b % odd.size()], 5000 - done);
      single->fillBuffer(buffer.data() + done, count, 1);
      done += count;
    }
    EXPECT_EQ(buffer, renderSingle(*make(), 5000)) << "single-buffer fill";
  }
}

TEST(ZEBSweptSine, TwoChannelFillAddsThroughThePanLawSingleFillStores) {
  SweepSetup setup;
  setup.bottom = 500.0;
  setup.top = 4000.0;
  setup.samples = 64;
  setup.level = 0.6;
  setup.pan = 0.5;
  auto sweep = makeSweep(setup);
  ASSERT_TRUE(sweep->setPanType(kPanBalance));
  sweep->setRunningStateCosine(true);
  sweep->setSignalAmplitudeCosine(0.3);
  sweep->setPanValueCosine(-0.25);
  double cosineGains[2];
  // Balance at -0.25 leaves channel 1 at the full 0.3 and lowers channel 2 to 0.3 * (1 - 0.25) =
  // 0.225.
  sweep->getPanScaleCosine(cosineGains);
  EXPECT_DOUBLE_EQ(cosineGains[0], 0.3);
  EXPECT_DOUBLE_EQ(cosineGains[1], 0.3 * 0.75);

  // Stride 2 into buffers that already hold something: odd words untouched.
  const int32_t frames = 40;
  std::vector<int32_t> left(size_t{2} * frames, 1000), right(size_t{2} * frames, -1000);
  sweep->fillBufferChannel1(left.data(), right.data(), frames, 2);
  // No pan is set for the cosine here: the single-buffer fill is expected to use the bare levels,
  // 0.6 for the sine and 0.3 for the cosine.
  auto single = makeSweep(setup);
  single->setRunningStateCosine(true);
  single->setSignalAmplitudeCosine(0.3);
  // The old value must vanish from the result, which tells storing from adding.
  std::vector<int32_t> stored(frames, 12345);
  single->fillBuffer(stored.data(), frames, 1);

  // As an example of the phase below, frame 2 stands at (500 * 2 + 3500 * 4 / 126) / rate, or
  // about 1111.1 / rate cycles.
  const double rate = setup.rate;
  for (int32_t t = 0; t < frames; ++t) {
    // Phase from the frequency line f1 + (f2 - f1) t / (N - 1), integrated.
    const double cycles =
        (setup.bottom * t + (setup.top - setup.bottom) * t * t / (2.0 * (setup.samples - 1))) /
        rate;
    const double s = std::sin(2.0 * M_PI * cycles);
    const double c = std::cos(2.0 * M_PI * cycles);
    // Balance law at pan 0.5: channel 1 gets half the level, channel 2 all of
    // it; the cosine at -0.25 the reverse. One truncation step of slack for
    // the reference's other rounding of the phase.
    const size_t at = size_t{2} * t;
    EXPECT_NEAR(left[at], 1000 + reference824(0.3 * s + 0.3 * c), 1) << t;
    EXPECT_NEAR(right[at], -1000 + reference824(0.6 * s + 0.225 * c), 1) << t;
    EXPECT_EQ(left[at + 1], 1000);
    EXPECT_EQ(right[at + 1], -1000);
    EXPECT_NEAR(stored[t], reference824(0.6 * s + 0.3 * c), 1) << t;
  }
}

TEST(ZEBSweptSine, FramesAfterTheEndOfASingleSweepAreSilent) {
  SweepSetup setup;
  setup.direction = kSweepDown;
  setup.samples = 100;
  setup.bottom = 1000.0;
  setup.top = 2000.0;
  setup.repeat = false;
  auto sweep = makeSweep(setup);
  std::vector<int32_t> left(250, 5), right(250, 5);
  // One block of 250 frames runs across the end at frame 100, so the fill has to stop in the
  // middle of it.
  sweep->fillBufferChannel1(left.data(), right.data(), 250, 1);
  EXPECT_FALSE(sweep->isOn());
  // Shows that the sweep did play; otherwise the untouched tail would prove nothing.
  EXPECT_NE(left[50], 5);
  EXPECT_EQ(std::vector<int32_t>(left.begin() + 100, left.end()), std::vector<int32_t>(150, 5));
  EXPECT_EQ(std::vector<int32_t>(right.begin() + 100, right.end()), std::vector<int32_t>(150, 5));

  auto single = makeSweep(setup);
  std::vector<int32_t> buffer(250, 5);
  single->fillBuffer(buffer.data(), 250, 1);
  // The single-buffer fill owns its whole buffer, so it must write zeros after the end instead of
  // leaving the old 5s.
  EXPECT_EQ(std::vector<int32_t>(buffer.begin() + 100, buffer.end()), std::vector<int32_t>(150, 0));

  // The position stands at the restart point: on again, the next sweep plays
  // from its beginning, the same samples as the first.
  EXPECT_EQ(sweep->sweepTime(), 99.0);
  sweep->setRunningState(1);
  // Filled with 5 like the first buffers, because the fill adds and the sums are compared.
  std::vector<int32_t> again(100, 5), againRight(100, 5);
  sweep->fillBufferChannel1(again.data(), againRight.data(), 100, 1);
  EXPECT_EQ(again, std::vector<int32_t>(left.begin(), left.begin() + 100));
}

// These settings bring divisions by zero or a logarithm of zero into the sweep formulas: one
// sample makes N - 1 = 0, and a top of 0 Hz makes the frequency ratio 0. Silence is expected in
// each direction, with no NaN reaching the integer samples.
TEST(ZEBSweptSine, DegenerateSweepsAreSilent) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t samples;
    double top;
  };
  const Case cases[] = {{"linear, 0 samples", kSweepLinear, 0, 1000.0},
                        {"linear, 1 sample", kSweepLinear, 1, 1000.0},
                        {"logarithmic, 0 samples", kSweepLogarithmic, 0, 1000.0},
                        {"logarithmic, top 0 Hz", kSweepLogarithmic, 480, 0.0}};
  for (const auto& c : cases) {
    for (const int32_t direction : {kSweepUp, kSweepDown, kSweepUpThenDown, kSweepDownThenUp}) {
      SCOPED_TRACE(testing::Message() << c.name << ", direction " << direction);
      SweepSetup setup;
      setup.type = c.type;
      setup.samples = c.samples;
      setup.bottom = 200.0;
      setup.top = c.top;
      setup.direction = direction;
      auto sweep = makeSweep(setup);
      const Stereo out = renderPair(*sweep, 1000);
      EXPECT_EQ(out.left, std::vector<int32_t>(1000, 0));
      EXPECT_EQ(out.right, std::vector<int32_t>(1000, 0));
    }
  }
}

TEST(ZEBSweptSine, SamplesBeyondTheInt32RangeSaturate) {
  // A level of 200 full scales on one channel: 200 sin(phase) * 2^24 passes
  // 2^31 wherever |sin| > 0.64.
  SweepSetup setup;
  setup.level = 200.0;
  setup.pan = -1.0;
  // Equal ends make a constant 1000 Hz, so 48 frames at 48000 Hz are one whole period with both
  // peaks in it.
  setup.bottom = 1000.0;
  setup.top = 1000.0;
  auto sweep = makeSweep(setup);
  const Stereo out = renderPair(*sweep, 48);
  int highs = 0;
  int lows = 0;
  for (int t = 0; t < 48; ++t) {
    // At t = 12 the sine is 1 and the value about 3.36e9, well above the int32 maximum. Converting
    // such a double straight to int32 is undefined in C++, hence the need to saturate first.
    const double value = 200.0 * std::sin(2.0 * M_PI * 1000.0 * t / 48000.0) * kOne824;
    if (value > 2147483647.0) {
      EXPECT_EQ(out.left[t], std::numeric_limits<int32_t>::max()) << t;
      ++highs;
    } else if (value < -2147483648.0) {
      EXPECT_EQ(out.left[t], std::numeric_limits<int32_t>::min()) << t;
      ++lows;
    }
  }
  // Without these two checks the test would pass even if no frame ever reached a limit.
  EXPECT_GT(highs, 0);
  EXPECT_GT(lows, 0);
}

TEST(ZEBSweptSine, TheEndSwitchesOffEvenWithNoOneToTell) {
  SweepSetup setup;
  setup.samples = 10;
  setup.repeat = false;
  auto alone = makeSweep(setup);  // no delegate, no notifier
  // Exactly as many frames as the sweep has samples: it must be off right after its last sample,
  // not at the next block.
  renderSingle(*alone, 10);
  EXPECT_FALSE(alone->isOn());

  auto sweep = makeSweep(setup);
  CountingEndNotifier notifier;
  sweep->setSweepEndNotifier(&notifier);  // a notifier but no delegate: nothing to post
  renderSingle(*sweep, 10);
  EXPECT_FALSE(sweep->isOn());
  EXPECT_EQ(notifier.pending(), 0);
}

}  // namespace
}  // namespace tonvale::test
