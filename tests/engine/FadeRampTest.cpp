#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/EndFade.h"
#include "engine/GainRamp.h"
#include "engine/RaisedCosine.h"

namespace tonvale {
namespace {

// The rise as its definition gives it, in long double.
double referenceRise(double x) {
  return static_cast<double>(0.5L - 0.5L * std::cos(std::numbers::pi_v<long double> * x));
}

// The series is within 3e-12 of the cosine; far below an 8.24 step (6e-8) at
// any level up to +20 dB.
constexpr double kRiseTolerance = 1e-11;

TEST(RaisedCosineTest, RisesAsTheCosineDoes) {
  for (int i = 0; i <= 10000; ++i) {
    const double x = i / 10000.0;
    ASSERT_NEAR(raisedCosineRise(x), referenceRise(x), kRiseTolerance) << x;
  }
  // Short fades take the series, longer ones the turned cosine: every step of
  // every run as the formula gives it, up to the longest fade (10 s at
  // 768 kHz), whose first and last runs are checked.
  for (const int64_t length : {16, 63, 64, 65, 480, 511, 512, 44100, 7680000}) {
    std::vector<double> run(static_cast<size_t>(kRiseRunSteps));
    const int64_t runs = (length + kRiseRunSteps) / kRiseRunSteps;
    for (int64_t r = 0; r < runs; r = r < 3 || r + 3 >= runs ? r + 1 : runs - 3) {
      raisedCosineRun(run.data(), r * kRiseRunSteps, length);
      for (int64_t i = 0; i < kRiseRunSteps && r * kRiseRunSteps + i <= length; ++i) {
        const double x = static_cast<double>(r * kRiseRunSteps + i) / static_cast<double>(length);
        ASSERT_NEAR(run[static_cast<size_t>(i)], referenceRise(x), kRiseTolerance)
            << length << " step " << r * kRiseRunSteps + i;
      }
    }
  }
}

// A step's rise is the same whatever stretches of steps it is asked for in.
TEST(RaisedCosineTest, StretchesDoNotMatter) {
  constexpr int64_t kLength = 4800;
  RiseCache whole;
  std::vector<double> once(kLength);
  whole.copy(once.data(), kLength, 0, kLength);
  RiseCache pieces;
  std::vector<double> inPieces(kLength);
  int32_t size = 1;
  for (int64_t step = 0; step < kLength; size = size * 3 % 1021 + 1) {
    const auto count = static_cast<int32_t>(std::min<int64_t>(size, kLength - step));
    pieces.copy(inPieces.data() + step, count, step, kLength);
    step += count;
  }
  EXPECT_EQ(inPieces, once);
  EXPECT_EQ(RiseCache().at(4321, kLength), once[4321]);
}

// The gains of `frames` frames as the ramp gives them, one by one.
std::vector<ChannelGains> takeFrames(GainRamp& ramp, int32_t frames) {
  std::vector<ChannelGains> gains;
  for (int32_t i = 0; i < frames; ++i) {
    if (ramp.isSteady()) {
      gains.push_back(ramp.target());
      continue;
    }
    const ChannelGains from = ramp.from();
    const ChannelGains delta = ramp.delta();
    const double weight = *ramp.takeWeights(1);
    gains.push_back(
        {from.channel1 + delta.channel1 * weight, from.channel2 + delta.channel2 * weight});
  }
  return gains;
}

TEST(GainRampTest, ReachesTheTargetExactlyAfterItsLength) {
  constexpr int32_t kLength = 480;
  GainRamp ramp;
  ramp.follow({0.3, 0.1}, kLength);
  ASSERT_FALSE(ramp.isSteady());
  ASSERT_EQ(ramp.rampFrames(), kLength - 1);
  const std::vector<ChannelGains> gains = takeFrames(ramp, kLength + 5);
  for (int32_t k = 1; k < kLength; ++k) {
    const double rise = referenceRise(static_cast<double>(k) / kLength);
    ASSERT_NEAR(gains[static_cast<size_t>(k - 1)].channel1, 0.3 * rise, kRiseTolerance) << k;
    ASSERT_NEAR(gains[static_cast<size_t>(k - 1)].channel2, 0.1 * rise, kRiseTolerance) << k;
  }
  for (size_t k = kLength - 1; k < gains.size(); ++k) {
    EXPECT_EQ(gains[k].channel1, 0.3) << k;
    EXPECT_EQ(gains[k].channel2, 0.1) << k;
  }
  EXPECT_TRUE(ramp.isSteady());
}

TEST(GainRampTest, NoLengthOrOneFrameGoesAtOnce) {
  for (const int32_t length : {0, 1, -4}) {
    GainRamp ramp;
    ramp.follow({0.5, 0.25}, length);
    EXPECT_TRUE(ramp.isSteady()) << length;
    EXPECT_EQ(ramp.target().channel1, 0.5);
    ramp.follow({0.0, 0.0}, length);
    EXPECT_TRUE(ramp.isSilent()) << length;
  }
}

TEST(GainRampTest, ANewTargetStartsWhereTheRampStands) {
  GainRamp ramp;
  ramp.follow({1.0, 1.0}, 100);
  const std::vector<ChannelGains> first = takeFrames(ramp, 30);
  ramp.follow({1.0, 1.0}, 100);  // the same target: the ramp goes on
  EXPECT_EQ(ramp.rampFrames(), 99 - 30);
  ramp.follow({0.0, 0.5}, 100);
  EXPECT_EQ(ramp.from().channel1, first.back().channel1);
  EXPECT_EQ(ramp.from().channel2, first.back().channel2);
  const std::vector<ChannelGains> second = takeFrames(ramp, 100);
  // No frame moves further than the steepest slope of a full-scale ramp,
  // pi / 2N per frame.
  double previous = first.back().channel1;
  for (const ChannelGains& gains : second) {
    EXPECT_LE(std::fabs(gains.channel1 - previous), std::numbers::pi / 200.0 + 1e-12);
    previous = gains.channel1;
  }
  EXPECT_EQ(second.back().channel1, 0.0);
  EXPECT_EQ(second.back().channel2, 0.5);
}

// The output fades to 0 at its last frame; before the fade it is untouched.
TEST(EndFadeTest, FadesTheLastFramesToSilence) {
  struct Case {
    int64_t total;
    int32_t fade;
    int32_t block;
  };
  for (const Case c : {Case{1000, 100, 64}, Case{1000, 100, 1000}, Case{50, 100, 7}}) {
    EndFade fade;
    fade.schedule(c.total, c.fade);
    const int64_t length = std::min<int64_t>(c.fade, c.total);
    std::vector<int32_t> left(static_cast<size_t>(c.total) + 20, 1 << 24);
    std::vector<int32_t> right(left.size(), -(1 << 23));
    const auto size = std::ssize(left);
    for (int64_t done = 0; done < size;) {
      const auto frames = static_cast<int32_t>(std::min<int64_t>(c.block, size - done));
      fade.apply(left.data() + done, right.data() + done, frames, 1);
      done += frames;
    }
    for (int64_t frame = 0; frame < size; ++frame) {
      const int64_t step = frame - (c.total - length) + 1;
      double gain = 1.0;
      if (step >= length) {
        gain = 0.0;
      } else if (step > 0) {
        gain = 1.0 - referenceRise(static_cast<double>(step) / static_cast<double>(length));
      }
      // Truncated toward zero: within one step of the exact product.
      ASSERT_NEAR(left[static_cast<size_t>(frame)], gain * (1 << 24), 1.0) << frame;
      ASSERT_NEAR(right[static_cast<size_t>(frame)], -gain * (1 << 23), 1.0) << frame;
    }
    EXPECT_EQ(left[static_cast<size_t>(c.total - 1)], 0);
  }
}

}  // namespace
}  // namespace tonvale
