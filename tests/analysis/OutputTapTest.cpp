#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "analysis/OutputTap.h"

namespace tonvale {
namespace {

// Frame f of a test stream: channel 1 holds f, channel 2 holds -f.
void writeRamp(OutputTap& tap, int64_t& next, int32_t frames, uint32_t stride = 1) {
  std::vector<int32_t> one(static_cast<size_t>(frames) * stride, 999);
  std::vector<int32_t> two(one.size(), 999);
  for (int32_t i = 0; i < frames; ++i) {
    one[static_cast<size_t>(i) * stride] = static_cast<int32_t>(next + i);
    two[static_cast<size_t>(i) * stride] = static_cast<int32_t>(-(next + i));
  }
  tap.write(one.data(), two.data(), frames, stride);
  next += frames;
}

TEST(OutputTap, TheLatestFramesComeBackExactlyInTheirOrder) {
  OutputTap tap;
  tap.setSamplesWanted(true);
  int64_t next = 0;
  std::vector<int32_t> one(5000);
  std::vector<int32_t> two(5000);
  EXPECT_EQ(tap.copyLatest(one.data(), two.data(), 10), 0U) << "nothing written yet";
  // Blocks of odd sizes, interleaved ones among them, around the ring several
  // times; a block longer than the pieces the writer publishes in.
  for (const int32_t frames : {1, 1023, 4097, 70000, 3, 200000, 9000}) {
    writeRamp(tap, next, frames, frames == 1023 ? 2 : 1);
  }
  ASSERT_EQ(tap.framesWritten(), static_cast<uint64_t>(next));
  EXPECT_EQ(tap.copyLatest(one.data(), two.data(), 5000), static_cast<uint64_t>(next));
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(one[static_cast<size_t>(i)], next - 5000 + i) << i;
    ASSERT_EQ(two[static_cast<size_t>(i)], -(next - 5000 + i)) << i;
  }
  std::vector<int32_t> big(OutputTap::kLongestCopy + 1);
  EXPECT_EQ(tap.copyLatest(big.data(), big.data(), OutputTap::kLongestCopy + 1), 0U)
      << "longer than a copy may be";
}

// Unwanted, the samples are not written; wanted again, a copy never reaches
// back across the gap to what was written before it.
TEST(OutputTap, SamplesOnlyWhileWanted) {
  OutputTap tap;
  int64_t next = 0;
  writeRamp(tap, next, 100);
  EXPECT_EQ(tap.framesWritten(), 0U);
  tap.setSamplesWanted(true);
  writeRamp(tap, next, 100);
  tap.setSamplesWanted(false);
  writeRamp(tap, next, 100);
  tap.setSamplesWanted(true);
  writeRamp(tap, next, 60);
  std::vector<int32_t> one(100);
  std::vector<int32_t> two(100);
  EXPECT_EQ(tap.copyLatest(one.data(), two.data(), 61), 0U) << "across the gap";
  EXPECT_EQ(tap.copyLatest(one.data(), two.data(), 60), 160U);
  EXPECT_EQ(one[0], 300);
  EXPECT_EQ(one[59], 359);
  LevelTotals levels;
  LevelTotals other;
  EXPECT_EQ(tap.takeLevels(levels, other), 4U) << "the levels, wanted or not";
  EXPECT_EQ(levels.frames, 360U);
}

TEST(OutputTap, ABlockRecordPerWriteAndNoneOverwrittenWhenTheReaderFallsBehind) {
  OutputTap tap;
  int64_t next = 0;
  for (uint32_t i = 0; i < OutputTap::kBlockCapacity + 10; ++i) writeRamp(tap, next, 2);
  EXPECT_EQ(tap.droppedBlocks(), 10U);
  LevelTotals one;
  LevelTotals two;
  EXPECT_EQ(tap.takeLevels(one, two), OutputTap::kBlockCapacity);
  // The records kept are the oldest ones: frames 0 to 2 * capacity - 1.
  EXPECT_EQ(one.frames, 2U * OutputTap::kBlockCapacity);
  EXPECT_EQ(one.peak, 2U * OutputTap::kBlockCapacity - 1);
  EXPECT_EQ(two.peak, 2U * OutputTap::kBlockCapacity - 1);
  // Room again.
  writeRamp(tap, next, 1);
  LevelTotals later;
  EXPECT_EQ(tap.takeLevels(later, two), 1U);
  EXPECT_EQ(later.peak, static_cast<uint32_t>(next - 1));
  EXPECT_EQ(tap.takeLevels(later, two), 0U);
}

// Both instruction sets give the same figures, to the bit, at every length
// (the groups of eight and the frames after them).
TEST(BlockLevels, EveryPathTheSame) {
  if (!isAvailable(VectorPath::kAvx2)) GTEST_SKIP() << "no AVX2 on this processor";
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::vector<int32_t> samples(1100);
  for (int32_t& s : samples) s = any(random);
  samples[17] = INT32_MIN;
  for (const int32_t frames : {0, 1, 7, 8, 9, 63, 64, 1023, 1100}) {
    const ChannelLevels baseline = measureChannel(VectorPath::kBaseline, samples.data(), frames, 1);
    const ChannelLevels avx2 = measureChannel(VectorPath::kAvx2, samples.data(), frames, 1);
    EXPECT_EQ(baseline.peak, avx2.peak) << frames;
    EXPECT_EQ(baseline.sumOfSquares, avx2.sumOfSquares) << frames;
  }
  EXPECT_EQ(measureChannel(VectorPath::kAvx2, samples.data(), 20, 1).peak, 2147483648U);
}

TEST(BlockLevels, PeaksAndSquaresOfEveryValue) {
  const std::vector<int32_t> samples = {0, -3, 4, INT32_MIN, 2, INT32_MAX};
  const ChannelLevels all = measureChannel(samples.data(), 6, 1);
  EXPECT_EQ(all.peak, 2147483648U);
  EXPECT_DOUBLE_EQ(all.sumOfSquares,
                   9.0 + 16.0 + 4.0 + 2.0 * 4611686018427387904.0 - 2.0 * 2147483648.0 + 1.0);
  const ChannelLevels everyOther = measureChannel(samples.data(), 3, 2);  // 0, 4, 2
  EXPECT_EQ(everyOther.peak, 4U);
  EXPECT_EQ(everyOther.sumOfSquares, 20.0);
  EXPECT_EQ(measureChannel(samples.data(), -1, 1).peak, 0U);
  LevelTotals totals;
  totals.add(ChannelLevels{16777216, 0.0}, 1);
  EXPECT_FALSE(totals.clipped()) << "full scale itself is no clip";
  totals.add(ChannelLevels{16777217, 0.0}, 1);
  EXPECT_TRUE(totals.clipped());
}

}  // namespace
}  // namespace tonvale
