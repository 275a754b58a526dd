/*
 * Checks the samples and the internal state of a two-signal generator at 48 kHz, partly against
 * values worked out by formula and partly by comparing two rigs that must agree sample for sample.
 * A typical test sets waveforms, frequencies and the relative phase, resets so that increments and
 * clocks begin at known values, starts A or B, renders, then reads the buffers or the state. Start
 * order matters: the later signal is placed against the one already running. Sines run on a phase
 * in radians, the other waveforms on a clock in seconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/OutputMix.h"
#include "engine/TwoPi.h"
#include "engine/periodic/PhaseSync.h"
#include "tests/engine/periodic/PeriodicFixture.h"

namespace tonvale::test {
namespace {

TEST(ZEBPeriodicSignal, DefaultsAtTheDeviceRate) {
  PeriodicRig rig;
  auto& g = *rig.generator;
  EXPECT_FALSE(g.isOn());
  EXPECT_EQ(g.sampleRate(), 48000.0);
  EXPECT_EQ(g.maximumBufferSize(), 1024u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(k == 0 ? g.signalType() : g.signalType2(), ZEBPeriodicSignal::kSine);
    EXPECT_EQ(k == 0 ? g.fundamentalFrequency() : g.fundamentalFrequency2(), 1000.0);
    EXPECT_EQ(k == 0 ? g.rectangularDutyCycle() : g.rectangularDutyCycle2(), 0.5);
  }
  // Centre pan splits the amplitude evenly, so 0.1 gives the scale 0.05 on each channel below.
  // Most expected sample values here rest on that 0.05.
  EXPECT_EQ(g.signalAmplitude2(), 0.1);
  EXPECT_EQ(g.initialPhaseB(), 0.0);
  double a[2], b[2];
  g.getPanScale(a);
  g.getPanScale2(b);
  EXPECT_EQ(a[0], 0.05);
  EXPECT_EQ(a[1], 0.05);
  EXPECT_EQ(b[0], 0.05);
  EXPECT_EQ(b[1], 0.05);
  // isOn covers both signals: B running alone is enough.
  g.setRunningState2(true);
  EXPECT_TRUE(g.isOn());
}

// The reset puts the increment at its target at once; without it the sine would glide up from 0 Hz
// and miss the formula from the first frames on.
TEST(ZEBPeriodicSignal, SineAfterResetMatchesStdSin) {
  PeriodicRig rig;
  rig.generator->resetGenerator();
  rig.startA();
  rig.render(48000);
  for (int k = 0; k < 48000; ++k) {
    // Samples are scaled by 2^24 and truncated toward zero, not rounded: at frame 12 the sine is
    // 1, and 0.05 * 16777216 = 838860.8 becomes 838860.
    const double expected = std::trunc(0.05 * std::sin(kTwoPi * 1000.0 * k / kRate) * 16777216.0);
    // The accumulator's rounding may tip a truncation by one 2^-24 step.
    ASSERT_NEAR(rig.left[k], expected, 1.0) << "frame " << k;
    ASSERT_EQ(rig.left[k], rig.right[k]) << "frame " << k;
  }
  EXPECT_EQ(rig.left[0], 0);
}

TEST(ZEBPeriodicSignal, FirstSineAfterCreationGlidesUpFromZero) {
  // Created before its rate was known, the increment starts at 0.
  auto generator = makeGenerator<ZEBPeriodicSignal>();
  generator->setSamplePeriod(1.0 / kRate);
  EXPECT_EQ(generator->freq(0), 0.0);
  generator->switchSignalOn(0, true);
  std::vector<int32_t> left(1000), right(1000);
  generator->fillBufferChannel1(left.data(), right.data(), 1000, 1);
  const double target = kTwoPi * 1000.0 / kRate;
  // Each frame closes 0.1% of the remaining distance to the target, so after n frames the gap is
  // 0.999^n. After 1000 frames about 0.368 is left, and the increment stands near 63% of its
  // target.
  EXPECT_NEAR(generator->freq(0) / target, 1.0 - std::pow(0.999, 1000), 1e-12);
}

TEST(ZEBPeriodicSignal, FirstValuesOfEachWaveformFromReset) {
  struct Case {
    int32_t waveform;
    int32_t first;
  };
  const Case cases[] = {{ZEBPeriodicSignal::kSine, 0},
                        {ZEBPeriodicSignal::kRectangle, 838860},
                        {ZEBPeriodicSignal::kTriangle, 0},
                        {ZEBPeriodicSignal::kSawtooth, -838860}};
  for (const auto& c : cases) {
    PeriodicRig rig;
    rig.generator->setSignalType(c.waveform);
    rig.generator->resetGenerator();
    rig.startA();
    rig.render(13);
    EXPECT_EQ(rig.left[0], c.first) << "waveform " << c.waveform;
    EXPECT_EQ(rig.right[0], c.first) << "waveform " << c.waveform;
    // 1 kHz at 48 kHz: frame 12 is a quarter period in.
    if (c.waveform == ZEBPeriodicSignal::kTriangle) {
      EXPECT_NEAR(rig.left[12], 838860, 1) << "triangle peak";
      EXPECT_NEAR(rig.left[6], 419430, 1) << "triangle halfway up";
    }
    if (c.waveform == ZEBPeriodicSignal::kSawtooth) {
      // A sawtooth climbs from -1 to 1 over its period, so a quarter in it is at 2 * 0.25 - 1 =
      // -0.5, half the peak level.
      EXPECT_NEAR(rig.left[12], -419430, 1) << "sawtooth a quarter up";
    }
  }
}

TEST(ZEBPeriodicSignal, ClockStepsBackOnePeriodPastTwo) {
  PeriodicRig rig;
  rig.generator->setSignalType(ZEBPeriodicSignal::kRectangle);
  rig.generator->setRunningState(1);
  rig.generator->setSineTime(0, 0.00199);
  rig.render(1);
  // The clock may run up to two periods and then drops by one, not to zero. Here 1.99 ms plus one
  // sample is about 2.0108 ms, past 2 ms, which leaves about 1.0108 ms.
  EXPECT_NEAR(rig.generator->sineTime(0), 0.00199 + 1.0 / kRate - 0.001, 1e-15);
}

TEST(ZEBPeriodicSignal, UnknownWaveformIsSilentWhileTheOtherPlays) {
  // The reference: A a silent sawtooth (level 0), placed against in the same way.
  for (int32_t bad : {4, -1}) {
    PeriodicRig silent, unknown;
    for (PeriodicRig* rig : {&silent, &unknown}) {
      rig->generator->setSignalType2(ZEBPeriodicSignal::kSawtooth);
      rig->generator->resetGenerator();
    }
    silent.generator->setSignalType(ZEBPeriodicSignal::kSawtooth);
    silent.generator->setSignalAmplitude(0.0);
    unknown.generator->setSignalType(bad);
    for (PeriodicRig* rig : {&silent, &unknown}) {
      rig->startA();
      rig->render(50);
      // B starts only after A has run for 50 frames, so its placement depends on A's state. Equal
      // buffers therefore show that an unknown code serves as a reference for B just as a sawtooth
      // does, besides being silent itself.
      rig->startB();
      rig->render(250);
    }
    EXPECT_EQ(silent.left, unknown.left) << "code " << bad;
    EXPECT_EQ(silent.right, unknown.right) << "code " << bad;
    EXPECT_EQ(unknown.left[10], 0) << "code " << bad;  // only A plays there
  }
}

TEST(ZEBPeriodicSignal, BAloneAfterResetReadsBehindItsClock) {
  // B's waveforms are read T + r/fB behind its clock, so from a reset B begins
  // at the end of the previous period (rectangle low, sawtooth near its top).
  PeriodicRig rig;
  rig.generator->setSignalType2(ZEBPeriodicSignal::kSawtooth);
  rig.generator->setInitialPhaseB(0.0);
  rig.generator->resetGenerator();
  rig.startB();
  rig.render(2);
  const double period = 0.001, t = -1.0 / kRate;
  // floor gives -1 for the negative time, so q is 47/48 of a period and the sawtooth stands at 2 *
  // 47/48 - 1, about 0.958, or sample 803908.
  const double q = t - period * std::floor(t * 1000.0);
  EXPECT_EQ(rig.left[0], std::trunc(0.05 * (1000.0 * 2.0 * q - 1.0) * 16777216.0));
  EXPECT_EQ(rig.left[1], -838860);  // clock 0: the period begins

  PeriodicRig rect;
  rect.generator->setSignalType2(ZEBPeriodicSignal::kRectangle);
  rect.generator->resetGenerator();
  rect.startB();
  rect.render(2);
  EXPECT_EQ(rect.left[0], -838860);
  EXPECT_EQ(rect.left[1], 838860);
}

TEST(ZEBPeriodicSignal, StartingBOnASineLagsItByTheRelativePhase) {
  PeriodicRig rig;
  rig.generator->setInitialPhaseB(0.25);
  rig.generator->resetGenerator();
  rig.startA();
  rig.render(777);
  rig.startB();
  // 777 frames end 9 samples, or 0.1875 cycle, into a period, so a lag of 0.25 reaches back past
  // the cycle start. The difference is not reduced modulo a full turn: wrapping B's phase alone
  // would fail here.
  EXPECT_NEAR(rig.generator->phase(1), rig.generator->phase(0) - kTwoPi / 4.0, 1e-12);
}

TEST(ZEBPeriodicSignal, RectangleAPlacedAgainstASineB) {
  PeriodicRig rig;
  auto& g = *rig.generator;
  g.setInitialPhaseB(0.1);
  g.resetGenerator();
  rig.startB();
  rig.render(555);
  rig.startA();
  rig.render(101);
  rig.switchTo(0, ZEBPeriodicSignal::kRectangle);
  // A leads B by 0.1 cycle, and a rectangle runs 13 samples ahead of a sine. With B half way
  // through its cycle that is 0.6 ms + 0.271 ms = 0.871 ms. The sum is not wrapped, so it may
  // exceed one period, which the clock's two-period range allows.
  const double expected =
      (periodic::fractionalPart(g.phase(1) / kTwoPi) + 0.1) / 1000.0 + 13.0 / kRate;
  EXPECT_NEAR(g.sineTime(0), expected, 1e-15);
}

TEST(ZEBPeriodicSignal, ZeroFramesChangeNothing) {
  PeriodicRig rig;
  rig.generator->resetGenerator();
  rig.startA();
  rig.render(10);
  const double phase = rig.generator->phase(0), clock = rig.generator->sineTime(0);
  int32_t sample = 5;
  rig.generator->fillBufferChannel1(&sample, &sample, 0, 1);
  // A negative count must behave like zero. The comparisons below are exact because no arithmetic
  // may touch the state.
  rig.generator->fillBufferChannel1(&sample, &sample, -3, 1);
  EXPECT_EQ(sample, 5);
  EXPECT_EQ(rig.generator->phase(0), phase);
  EXPECT_EQ(rig.generator->sineTime(0), clock);
}

TEST(ZEBPeriodicSignal, ZeroHertzNeverProducesANonFiniteValue) {
  const int32_t waveforms[] = {ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kRectangle,
                               ZEBPeriodicSignal::kTriangle, ZEBPeriodicSignal::kSawtooth};
  for (int32_t wa : waveforms) {
    for (int32_t wb : waveforms) {
      PeriodicRig rig;
      auto& g = *rig.generator;
      g.setFundamentalFrequency(0.0, 0);
      g.setFundamentalFrequency(0.0, 1);
      // A nonzero relative phase makes the offset r/f a division by zero unless 0 Hz is handled
      // apart.
      g.setInitialPhaseB(0.3);
      g.setSignalType(wa);
      g.setSignalType2(wb);
      g.resetGenerator();
      rig.startA();
      rig.render(100);
      rig.startB();
      rig.render(100);
      rig.switchTo(0, wb);
      // By now A already has its new waveform, so B is placed against that one.
      rig.switchTo(1, wa);
      rig.render(100);
      for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(std::isfinite(g.sineTime(k))) << wa << "/" << wb;
        ASSERT_TRUE(std::isfinite(g.phase(k))) << wa << "/" << wb;
        ASSERT_TRUE(std::isfinite(g.freq(k))) << wa << "/" << wb;
      }
      // Integer samples cannot show a NaN, hence the state checks above and a bound here. Two
      // signals at 838860.8 sum to at most 1677721 after truncation, just under 2 * 838861.
      for (int32_t s : rig.left) ASSERT_LE(std::abs(s), 2 * 838861) << wa << "/" << wb;
    }
  }
}

// Blocks must not matter: one long block and many odd-sized ones (through the
// mix, which splits at 1024, and straight into the fill, past 1024) give the
// same samples, also for a 1 kHz rectangle whose edges fall exactly on samples.
TEST(ZEBPeriodicSignal, BlockSizesNeverChangeASample) {
  struct Case {
    int32_t a, b;
    double fA, fB, r;
  };
  const Case cases[] = {
      {ZEBPeriodicSignal::kRectangle, ZEBPeriodicSignal::kRectangle, 1000.0, 1000.0, 0.0},
      {ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kTriangle, 997.0, 1503.3, 0.125},
      {ZEBPeriodicSignal::kSawtooth, ZEBPeriodicSignal::kSine, 440.0, 441.0, -0.4},
      {ZEBPeriodicSignal::kSine, ZEBPeriodicSignal::kSine, 19999.0, 31.0, 0.5},
  };
  const uint32_t seed = 20261218;
  for (const auto& c : cases) {
    auto make = [&c] {
      auto rig = std::make_unique<PeriodicRig>();
      auto& g = *rig->generator;
      g.setSignalType(c.a);
      g.setSignalType2(c.b);
      g.setFundamentalFrequency(c.fA, 0);
      g.setFundamentalFrequency(c.fB, 1);
      g.setInitialPhaseB(c.r);
      g.setRectangularDutyCycle(0.3);
      g.resetGenerator();
      rig->startA();
      rig->startB();
      return rig;
    };
    auto whole = make();
    // The piece size equals the length, so this is a single fill call, far beyond the 1024 frames
    // the mix would pass on.
    whole->render(40000, 40000);
    auto odd = make();
    std::mt19937 random(seed);
    std::vector<int32_t> left(40000, 0), right(40000, 0);
    for (int32_t done = 0; done < 40000;) {
      // Lengths run from 1 to 3000, cut to what remains. The seed fixes both the lengths and the
      // choice of route, so a failure can be repeated from the seed it prints.
      const int32_t n = std::min<int32_t>(40000 - done, 1 + static_cast<int32_t>(random() % 3000));
      if (random() % 2 == 0) {
        mixOutput({nullptr, nullptr, odd->generator.get(), nullptr}, left.data() + done,
                  right.data() + done, n, 1);
      } else {
        odd->generator->fillBufferChannel1(left.data() + done, right.data() + done, n, 1);
      }
      done += n;
    }
    EXPECT_EQ(whole->left, left) << "seed " << seed << ", A " << c.a << " B " << c.b;
    EXPECT_EQ(whole->right, right) << "seed " << seed << ", A " << c.a << " B " << c.b;
  }
}

TEST(ZEBPeriodicSignal, PanPutsEachSignalOnItsChannel) {
  PeriodicRig rig;
  auto& g = *rig.generator;
  g.setSignalType(ZEBPeriodicSignal::kRectangle);
  g.setSignalType2(ZEBPeriodicSignal::kRectangle);
  g.setPanValue(-1.0);
  g.setPanValue2(1.0);
  g.setSignalAmplitude(1.0);
  g.setSignalAmplitude2(0.5);
  g.resetGenerator();
  rig.startA();
  rig.render(1);
  // Full pan sends the whole amplitude to one channel: 1.0 gives exactly 2^24 on the left, and B's
  // 0.5 gives 2^23 on the right.
  EXPECT_EQ(rig.left[0], 16777216);
  EXPECT_EQ(rig.right[0], 0);
  rig.startB();
  rig.render(1);
  EXPECT_EQ(rig.left[1], 16777216);
  // Only B's level matters here. Whether its rectangle is high or low at this frame depends on its
  // placement, so the sign is dropped.
  EXPECT_EQ(std::abs(rig.right[1]), 8388608);
}

}  // namespace
}  // namespace tonvale::test
