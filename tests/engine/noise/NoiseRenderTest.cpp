#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/PanLaw.h"
#include "engine/SampleConversion.h"
#include "engine/ZEBGenerator.h"
#include "engine/noise/PinkFilter.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "tests/engine/noise/PinkSignals.h"

namespace tonvale {
namespace {

// A generator as the noise screen leaves it after creation: defaults, default
// MLS order selected, default pseudo-random sequence built, every signal off.
std::unique_ptr<ZEBNoiseSignal> makeNoise() {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  return noise;
}

struct Stereo {
  std::vector<int32_t> channel1;
  std::vector<int32_t> channel2;
};

Stereo fill(ZEBNoiseSignal& noise, int32_t frames) {
  Stereo out{std::vector<int32_t>(static_cast<std::size_t>(frames)),
             std::vector<int32_t>(static_cast<std::size_t>(frames))};
  noise.fillBufferChannel1(out.channel1.data(), out.channel2.data(), frames, 1);
  return out;
}

TEST(ZEBNoiseSignal, DefaultsAndIsOn) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  EXPECT_FALSE(noise->isOn());
  EXPECT_EQ(noise->filterType(), 0);
  EXPECT_EQ(noise->filterTypeMLS(), 0);
  EXPECT_EQ(noise->filterTypePsRand(), 0);
  EXPECT_FALSE(noise->appendZeroToMLS());
  EXPECT_EQ(noise->sequenceLengthMLS(), 11);
  EXPECT_EQ(noise->sequenceLengthPsRand(), 8000);
  EXPECT_EQ(noise->signalAmplitude(), 0.1);
  EXPECT_EQ(noise->signalAmplitudeMLS(), 0.1);
  EXPECT_EQ(noise->signalAmplitudePsRand(), 0.1);
  EXPECT_EQ(noise->panValueMLS(), 0.0);
  EXPECT_EQ(noise->panValuePsRand(), 0.0);

  noise->setRunningStateMLS(1);
  EXPECT_TRUE(noise->isOn());
  noise->setRunningStateMLS(0);
  noise->setRunningStatePsRand(-3);  // any non-zero flag counts
  EXPECT_TRUE(noise->isOn());
  noise->setRunningStatePsRand(0);
  noise->setRunningState(1);
  EXPECT_TRUE(noise->isOn());
  noise->setRunningState(0);
  EXPECT_FALSE(noise->isOn());
}

TEST(ZEBNoiseSignal, EachSignalPansWithItsOwnLevelAndTheSharedPanType) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->setSignalAmplitudeMLS(0.8);
  noise->setPanValueMLS(0.5);
  noise->setSignalAmplitudePsRand(0.4);
  noise->setPanValuePsRand(-1.0);
  // MLS at 0.8, pan 0.5; pseudo-random at 0.4, fully on channel 1. The linear
  // split halves (1 -/+ pan); the balance keeps the full level on the side the
  // pan leans to.
  struct Case {
    int32_t panType;
    double mls[2];
    double psRand[2];
  };
  const Case cases[] = {
      {kPanLinearSplit, {0.2, 0.6}, {0.4, 0.0}},
      {kPanBalance, {0.4, 0.8}, {0.4, 0.0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(noise->setPanType(c.panType));
    double gains[2];
    noise->getPanScaleMLS(gains);
    EXPECT_DOUBLE_EQ(gains[0], c.mls[0]) << "type " << c.panType;
    EXPECT_DOUBLE_EQ(gains[1], c.mls[1]) << "type " << c.panType;
    noise->getPanScalePsRand(gains);
    EXPECT_DOUBLE_EQ(gains[0], c.psRand[0]) << "type " << c.panType;
    EXPECT_DOUBLE_EQ(gains[1], c.psRand[1]) << "type " << c.panType;
  }
}

// Level 0.1 at centre: 0.05 * 2^24 = 838860.8, truncated, with the sign of the
// bit; order 16 starts with fifteen ones and a zero.
TEST(ZEBNoiseSignal, WhiteMLSAddsPlusOrMinusItsTruncatedGain) {
  auto noise = makeNoise();
  noise->setRunningStateMLS(1);
  const Stereo out = fill(*noise, 4096);
  for (std::size_t i = 0; i < out.channel1.size(); ++i) {
    ASSERT_TRUE(out.channel1[i] == 838860 || out.channel1[i] == -838860) << i;
    ASSERT_EQ(out.channel2[i], out.channel1[i]) << i;
  }
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(out.channel1[i], 838860) << i;
  EXPECT_EQ(out.channel1[15], -838860);
}

TEST(ZEBNoiseSignal, WhitePseudoRandomFullLevelPannedLeft) {
  auto noise = makeNoise();
  noise->setSignalAmplitudePsRand(1.0);
  noise->setPanValuePsRand(-1.0);
  noise->setRunningStatePsRand(1);
  const Stereo out = fill(*noise, 8000);
  int32_t peak = 0;
  for (std::size_t i = 0; i < out.channel1.size(); ++i) {
    ASSERT_EQ(out.channel2[i], 0) << i;
    peak = std::max(peak, std::abs(out.channel1[i]));
  }
  // 0.99 * 2^24 = 16609443.84, truncated; one period holds the peak.
  EXPECT_EQ(peak, 16609443);
}

// Random white is 2 (u - 0.5) with u from the unseeded drand48 stream, here
// taken from the C library itself.
TEST(ZEBNoiseSignal, WhiteRandomFollowsTheUnseededUniformStream) {
  auto noise = makeNoise();
  noise->setSignalAmplitude(1.0);
  noise->setPanValue(-1.0);
  noise->setRunningState(1);
  const Stereo out = fill(*noise, 10000);
  unsigned short xsubi[3] = {0x330E, 0xABCD, 0x1234};
  for (std::size_t i = 0; i < out.channel1.size(); ++i) {
    const double u = erand48(xsubi);
    ASSERT_EQ(out.channel1[i], truncToInt32(2.0 * (u - 0.5) * 16777216.0)) << i;
    ASSERT_EQ(out.channel2[i], 0) << i;
  }
}

// From a zero state, w = 1 gives the sum of the seven input coefficients:
// 0.0555179 + 0.0750759 + 0.153852 + 0.3104856 + 0.5329522 - 0.016898 + 0.5362.
// Eight roundings of values below 2 in double stay far inside 1e-14.
TEST(PinkFilter, FirstValueForAUnitInput) {
  PinkFilter filter;
  EXPECT_NEAR(filter.filter(1.0), 1.6471856, 1e-14);
  // The delayed term arrives one frame late: a zero input now yields it plus
  // the decaying sections.
  const double decay = 0.0555179 * 0.99886 + 0.0750759 * 0.99332 + 0.153852 * 0.969 +
                       0.3104856 * 0.8665 + 0.5329522 * 0.55 + -0.016898 * -0.7616 + 0.115926;
  EXPECT_NEAR(filter.filter(0.0), decay, 1e-14);
}

// Each signal's first pink frame is its gain times 1.6471856 times its first
// input; truncation after a different rounding order may land one step lower.
TEST(ZEBNoiseSignal, FirstPinkFrameOfEachSignal) {
  unsigned short xsubi[3] = {0x330E, 0xABCD, 0x1234};
  const double firstRandomInput = erand48(xsubi) - 0.5;
  struct Case {
    const char* name;
    void (*switchOn)(ZEBNoiseSignal&);
    double expected;
  };
  const Case cases[] = {
      {"random", test::pinkRandomOnChannel1, 0.24 * 1.6471856 * firstRandomInput},
      {"MLS",  // order 16 starts with +1
       test::pinkMLSOnChannel1, 0.087 * 1.6471856},
  };
  for (const Case& c : cases) {
    auto noise = makeNoise();
    c.switchOn(*noise);
    const Stereo out = fill(*noise, 1);
    EXPECT_NEAR(out.channel1[0], c.expected * 16777216.0, 1.0) << c.name;
    EXPECT_EQ(out.channel2[0], 0) << c.name;
  }
}

// MLS and pseudo-random on together add, frame by frame, what each gives alone
// (fresh generators draw the same phases, so their sequences agree).
TEST(ZEBNoiseSignal, SignalsThatAreOnAdd) {
  auto configure = [](ZEBNoiseSignal& noise, bool mls, bool psRand) {
    noise.setFilterTypeMLS(1);
    noise.setSignalAmplitudeMLS(0.3);
    noise.setPanValueMLS(0.25);
    noise.setSignalAmplitudePsRand(0.7);
    noise.setPanValuePsRand(-0.5);
    noise.setRunningStateMLS(mls ? 1 : 0);
    noise.setRunningStatePsRand(psRand ? 1 : 0);
  };
  auto both = makeNoise(), mlsOnly = makeNoise(), psRandOnly = makeNoise();
  configure(*both, true, true);
  configure(*mlsOnly, true, false);
  configure(*psRandOnly, false, true);
  const Stereo sum = fill(*both, 5000);
  const Stereo a = fill(*mlsOnly, 5000);
  const Stereo b = fill(*psRandOnly, 5000);
  for (std::size_t i = 0; i < sum.channel1.size(); ++i) {
    ASSERT_EQ(sum.channel1[i], a.channel1[i] + b.channel1[i]) << i;
    ASSERT_EQ(sum.channel2[i], a.channel2[i] + b.channel2[i]) << i;
  }
}

// A filter type other than white or pink silences that signal only: the output
// is what the other two give with it switched off.
TEST(ZEBNoiseSignal, UnknownFilterTypeSilencesOnlyThatSignal) {
  struct Case {
    const char* name;
    void (*setFilter)(ZEBNoiseSignal&, int32_t);
    void (*setRunning)(ZEBNoiseSignal&, int8_t);
  };
  const Case cases[] = {
      {"random", [](ZEBNoiseSignal& n, int32_t t) { n.setFilterType(t); },
       [](ZEBNoiseSignal& n, int8_t s) { n.setRunningState(s); }},
      {"MLS", [](ZEBNoiseSignal& n, int32_t t) { n.setFilterTypeMLS(t); },
       [](ZEBNoiseSignal& n, int8_t s) { n.setRunningStateMLS(s); }},
      {"pseudo-random", [](ZEBNoiseSignal& n, int32_t t) { n.setFilterTypePsRand(t); },
       [](ZEBNoiseSignal& n, int8_t s) { n.setRunningStatePsRand(s); }},
  };
  for (const Case& c : cases) {
    for (int32_t type : {2, -1}) {
      SCOPED_TRACE(std::string(c.name) + " filter " + std::to_string(type));
      auto silenced = makeNoise(), reference = makeNoise();
      for (ZEBNoiseSignal* noise : {silenced.get(), reference.get()}) {
        noise->setRunningState(1);
        noise->setRunningStateMLS(1);
        noise->setRunningStatePsRand(1);
      }
      c.setFilter(*silenced, type);
      c.setRunning(*reference, 0);
      const Stereo got = fill(*silenced, 3000);
      const Stereo want = fill(*reference, 3000);
      EXPECT_EQ(got.channel1, want.channel1);
      EXPECT_EQ(got.channel2, want.channel2);
      EXPECT_TRUE(silenced->isOn());
    }
  }
}

TEST(ZEBNoiseSignal, EmptyFillChangesNothingAndAdvancesNothing) {
  auto touched = makeNoise(), fresh = makeNoise();
  for (ZEBNoiseSignal* noise : {touched.get(), fresh.get()}) {
    noise->setFilterType(1);
    noise->setRunningState(1);
    noise->setRunningStateMLS(1);
    noise->setRunningStatePsRand(1);
  }
  std::vector<int32_t> channel1(8, 7), channel2(8, 7);
  touched->fillBufferChannel1(channel1.data(), channel2.data(), 0, 1);
  touched->fillBufferChannel1(channel1.data(), channel2.data(), -5, 1);
  touched->fillBuffer(channel1.data(), 0, 1);
  EXPECT_EQ(channel1, std::vector<int32_t>(8, 7));
  EXPECT_EQ(channel2, std::vector<int32_t>(8, 7));
  const Stereo got = fill(*touched, 500);
  const Stereo want = fill(*fresh, 500);
  EXPECT_EQ(got.channel1, want.channel1);
}

// Pink, then white, then pink again: the filter resumes from the state it had
// after the first pink stretch, fed by the MLS values of the frames it plays.
TEST(ZEBNoiseSignal, PinkFilterStateSurvivesAWhiteStretch) {
  auto noise = makeNoise();
  noise->setSignalAmplitudeMLS(1.0);
  noise->setPanValueMLS(-1.0);
  noise->setRunningStateMLS(1);
  auto values = makeNoise();  // the same default table, read value by value
  values->setCurrentSequenceMLS();

  PinkFilter filter;
  for (int stretch = 0; stretch < 3; ++stretch) {
    const bool pink = stretch != 1;
    noise->setFilterTypeMLS(pink ? 1 : 0);
    const Stereo out = fill(*noise, 300);
    for (std::size_t i = 0; i < out.channel1.size(); ++i) {
      const double value = values->currentValueMLS();
      const double expected = pink ? 0.087 * filter.filter(value) : value;
      ASSERT_EQ(out.channel1[i], truncToInt32(expected * 16777216.0))
          << "stretch " << stretch << " frame " << i;
    }
  }
}

// The single-buffer form stores at the signal's level, without the pan law, at
// the stride, and a later signal replaces an earlier one.
TEST(ZEBNoiseSignal, SingleBufferFillStoresAtLevel) {
  auto noise = makeNoise();
  noise->setSignalAmplitudeMLS(0.3);
  noise->setPanValueMLS(-1.0);  // ignored here
  noise->setRunningStateMLS(1);
  std::vector<int32_t> buffer(300, 12345);
  noise->fillBuffer(buffer.data(), 100, 3);
  const int32_t step = truncToInt32(0.3 * 16777216.0);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    if (i % 3 == 0) {
      ASSERT_TRUE(buffer[i] == step || buffer[i] == -step) << i;
    } else {
      ASSERT_EQ(buffer[i], 12345) << i;  // between frames: untouched
    }
  }

  auto both = makeNoise(), psRandOnly = makeNoise();
  for (ZEBNoiseSignal* n : {both.get(), psRandOnly.get()}) {
    n->setSignalAmplitudePsRand(0.6);
    n->setRunningStatePsRand(1);
  }
  both->setRunningStateMLS(1);
  std::vector<int32_t> got(500, 1), want(500, -1);
  both->fillBuffer(got.data(), 500, 1);
  psRandOnly->fillBuffer(want.data(), 500, 1);
  EXPECT_EQ(got, want);
}

// Blocks must not matter: one call of 20000 frames and many calls of odd sizes,
// on interleaved buffers (stride 2), give the same samples with every signal on.
TEST(ZEBNoiseSignal, OneBlockEqualsManyOddBlocks) {
  auto whole = makeNoise(), pieces = makeNoise();
  for (ZEBNoiseSignal* noise : {whole.get(), pieces.get()}) {
    noise->setFilterType(1);
    noise->setFilterTypeMLS(1);
    noise->setSequenceLengthMLS(3);  // order 8: wraps many times
    noise->setCurrentSequenceMLS();
    noise->setSequenceLengthPsRand(240);
    noise->setCurrentSequencePsRand();
    noise->setPanValue(0.3);
    noise->setRunningState(1);
    noise->setRunningStateMLS(1);
    noise->setRunningStatePsRand(1);
  }
  constexpr int32_t kFrames = 20000;
  std::vector<int32_t> wholeOut(size_t{2} * kFrames, 0), piecesOut(size_t{2} * kFrames, 0);
  whole->fillBufferChannel1(wholeOut.data(), wholeOut.data() + 1, kFrames, 2);
  const int32_t sizes[] = {1, 7, 31, 32, 33, 239, 240, 241, 255, 256, 1023, 4097};
  int32_t done = 0;
  for (std::size_t k = 0; done < kFrames; ++k) {
    const int32_t frames = std::min(sizes[k % std::size(sizes)], kFrames - done);
    int32_t* base = piecesOut.data() + 2 * static_cast<std::size_t>(done);
    pieces->fillBufferChannel1(base, base + 1, frames, 2);
    done += frames;
  }
  EXPECT_EQ(wholeOut, piecesOut);
}

// A sum beyond the 32-bit range stops at its end rather than wrapping round to
// the opposite sign.
TEST(ZEBNoiseSignal, AddingSaturatesAtTheSampleRange) {
  auto noise = makeNoise();
  noise->setSignalAmplitudeMLS(1.0);
  noise->setRunningStateMLS(1);
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kBottom = std::numeric_limits<int32_t>::min();
  std::vector<int32_t> channel1(16, kTop - 10), channel2(16, kBottom + 10);
  noise->fillBufferChannel1(channel1.data(), channel2.data(), 16, 1);
  // Order 16 starts with fifteen +1 values and then a -1.
  for (std::size_t i = 0; i < 15; ++i) {
    EXPECT_EQ(channel1[i], kTop) << i;
    EXPECT_EQ(channel2[i], kBottom + 10 + 8388608) << i;
  }
  EXPECT_EQ(channel1[15], kTop - 10 - 8388608);
  EXPECT_EQ(channel2[15], kBottom);
}

}  // namespace
}  // namespace tonvale
