/*
 * Checks what a newly made generator reports, how a pan type turns an amplitude and a pan position
 * into two channel gains, and that the base class's fill methods write nothing. The tests that
 * need a generator build their own with makeGenerator, so no setting carries over. The gain rules
 * run on the free function panScale, without a generator.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/PanLaw.h"
#include "engine/ZEBGenerator.h"
#include "engine/ZEBMasterOutput.h"

namespace tonvale {
namespace {

TEST(ZEBGenerator, DefaultsAfterInitData) {
  auto generator = makeGenerator<ZEBGenerator>();
  EXPECT_FALSE(generator->isOn());
  EXPECT_EQ(generator->signalAmplitude(), 0.1);
  EXPECT_EQ(generator->panValue(), 0.0);
  EXPECT_EQ(generator->samplePeriod(), 0.0);
  EXPECT_EQ(generator->panType(), 0);
  double gains[2];
  generator->getPanScale(gains);
  // Centre pan halves the amplitude of 0.1 under the default type; the balance rule would give 0.1
  // to both channels.
  EXPECT_EQ(gains[0], 0.05);
  EXPECT_EQ(gains[1], 0.05);
}

TEST(ZEBGenerator, AnyNonZeroRunningStateIsOn) {
  auto generator = makeGenerator<ZEBGenerator>();
  for (int8_t state : {int8_t{1}, int8_t{2}, int8_t{-1}, int8_t{127}}) {
    generator->setRunningState(state);
    // The cast to int prints a number; an int8_t would be streamed as a character.
    EXPECT_TRUE(generator->isOn()) << int{state};
  }
  generator->setRunningState(0);
  EXPECT_FALSE(generator->isOn());
}

struct PanCase {
  int32_t type;
  double amplitude;
  double pan;
  double channel1;
  double channel2;
};

// The split gives (1 - pan) / 2 and (1 + pan) / 2 of the amplitude, so pan 0.5 yields 0.25 and
// 0.75. Balance keeps the favoured side full and scales the other by 1 - |pan|.
TEST(PanLaw, LinearSplitAndBalance) {
  const PanCase cases[] = {
      {kPanLinearSplit, 0.8, -1.0, 0.8, 0.0},  {kPanLinearSplit, 0.8, 1.0, 0.0, 0.8},
      {kPanLinearSplit, 1.0, 0.5, 0.25, 0.75}, {kPanLinearSplit, 1.0, 0.0, 0.5, 0.5},
      {kPanBalance, 1.0, 0.5, 0.5, 1.0},       {kPanBalance, 1.0, -0.5, 1.0, 0.5},
      {kPanBalance, 0.3, 0.0, 0.3, 0.3},       {kPanBalance, 1.0, 1.0, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    double gains[2];
    panScale(c.amplitude, c.pan, c.type, gains);
    EXPECT_DOUBLE_EQ(gains[0], c.channel1) << "type " << c.type << " pan " << c.pan;
    EXPECT_DOUBLE_EQ(gains[1], c.channel2) << "type " << c.type << " pan " << c.pan;
  }
}

TEST(ZEBGenerator, RefusesUnknownPanTypes) {
  auto generator = makeGenerator<ZEBGenerator>();
  EXPECT_TRUE(generator->setPanType(kPanBalance));
  EXPECT_FALSE(generator->setPanType(2));
  EXPECT_FALSE(generator->setPanType(-1));
  // A refused type leaves the last accepted one in force.
  EXPECT_EQ(generator->panType(), kPanBalance);
}

TEST(ZEBGenerator, BaseFillLeavesBuffersAlone) {
  auto generator = makeGenerator<ZEBGenerator>();
  generator->setRunningState(1);
  // Non-zero contents, so that clearing the buffers would show as well as adding to them.
  std::vector<int32_t> left(16, 7), right(16, -7);
  generator->fillBufferChannel1(left.data(), right.data(), 16, 1);
  generator->fillBuffer(left.data(), 16, 1);
  EXPECT_EQ(left, std::vector<int32_t>(16, 7));
  EXPECT_EQ(right, std::vector<int32_t>(16, -7));
}

TEST(ZEBMasterOutput, FactorIsOne) {
  auto master = makeGenerator<ZEBMasterOutput>();
  EXPECT_EQ(master->signalScaleFactor(), 1.0);
  EXPECT_FALSE(master->isOn());
}

}  // namespace
}  // namespace tonvale
