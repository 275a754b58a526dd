/*
 * Compares the block routines addUnitValues and addPannedValues with a plain loop that converts
 * and adds one frame at a time. testBuffers draws unit values and starting samples from a seed,
 * with the edge cases placed first; the routine then works on one copy of the start and the loop
 * on another, and the two whole buffers must be equal, samples outside the block included. This is
 * repeated for each vector path the machine offers and for many block lengths. A failure prints
 * the seed, which TONVALE_TEST_SEED can set again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/SampleBlocks.h"
#include "engine/SampleConversion.h"

namespace tonvale {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

std::vector<VectorPath> availablePaths() {
  std::vector<VectorPath> paths{VectorPath::kBaseline};
  // AVX2 is tested only where it is available, as its instructions would fault on a processor
  // without them.
  if (isAvailable(VectorPath::kAvx2)) paths.push_back(VectorPath::kAvx2);
  return paths;
}

uint32_t testSeed() {
  const char* text = std::getenv("TONVALE_TEST_SEED");
  // Text that is not a number gives seed 0, not the default.
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240918U;
}

// Unit values where the conversion turns: the ends of the int32 range in 8.24
// (127.99999994 full scales and -128), one step either side, beyond, the
// non-finite ones, and the truncation toward zero near 0.
std::vector<double> edgeValues() {
  // Exact in double: a 31-bit integer divided by a power of two. Half a step more still truncates
  // to the int32 maximum, while a whole step more is 128.0 and has to saturate.
  const double top = 2147483647.0 / kSampleOne;
  const double step = 1.0 / kSampleOne;
  return {0.0,
          -0.0,
          0.5 * step,
          -0.5 * step,
          1.5 * step,
          -1.5 * step,
          1.0,
          -1.0,
          top,
          top - step,
          top + 0.5 * step,
          top + step,
          -128.0,
          -128.0 + step,
          -128.0 - 0.5 * step,
          -128.0 - step,
          1e300,
          -1e300,
          kInf,
          -kInf,
          std::nan(""),
          127.5,
          -127.5,
          0.999999,
          -0.05};
}

// Channel contents where the saturating add turns.
std::vector<int32_t> edgeSamples() {
  // kMax - 5 takes five more steps without saturating and is cut at the sixth; kMin + 5 does the
  // same downwards.
  return {0, 1, -1, kMax, kMin, kMax - 5, kMin + 5, 1 << 30, -(1 << 30), 16777216, -16777216};
}

struct Buffers {
  std::vector<double> values1, values2;
  std::vector<int32_t> start;  // what the channels hold before the add
};

// The same seed and frame count give the same buffers, so a failing case can be repeated. The
// order of the draws is part of that: another draw in between changes all the values after it.
Buffers testBuffers(uint32_t seed, int32_t frames) {
  std::mt19937 random(seed);
  const std::vector<double> edges = edgeValues();
  const std::vector<int32_t> samples = edgeSamples();
  std::uniform_real_distribution<double> near(-2.0, 2.0);
  std::uniform_real_distribution<double> wide(-200.0, 200.0);
  std::uniform_int_distribution<int32_t> anySample(kMin, kMax);
  std::uniform_int_distribution<std::size_t> pick(0, 1000);
  Buffers b;
  const auto value = [&](int32_t i) {
    const auto at = static_cast<std::size_t>(i);
    if (at < edges.size()) return edges[at];
    const std::size_t p = pick(random);
    // Of the 1001 equally likely draws, 10 repeat an edge value, 90 give a wide value that may
    // saturate by itself, and the rest stay within 2 full scales.
    if (p < 10) return edges[p % edges.size()];
    return p < 100 ? wide(random) : near(random);
  };
  for (int32_t i = 0; i < frames; ++i) {
    b.values1.push_back(value(i));
    // Channel 2 takes its indices backwards, so its edge values sit at the end of the block while
    // those of channel 1 sit at the start.
    b.values2.push_back(value(frames - 1 - i));
  }
  // Three samples a frame and three more cover the widest layout, stride 3, and the shifted start
  // of channel 2.
  for (int32_t i = 0; i < 3 * frames + 3; ++i) {
    const std::size_t p = pick(random);
    // Dividing by 256 keeps ordinary samples within 8388608, half of full scale, so that most sums
    // do not saturate.
    b.start.push_back(p < 100 ? samples[p % samples.size()] : anySample(random) / 256);
  }
  return b;
}

// The rule one frame after the other: channel 1, then channel 2.
void addOneByOne(const Buffers& b, int32_t* channel1, int32_t* channel2, int32_t frames,
                 uint32_t stride) {
  for (int32_t i = 0; i < frames; ++i) {
    int32_t& sample1 = channel1[static_cast<std::size_t>(i) * stride];
    sample1 = saturatingAdd(sample1, sampleFromUnit(b.values1[static_cast<std::size_t>(i)]));
    // Read only after channel 1 is stored. Where both channels share a sample, the second add must
    // see the first one's result, and saturation makes their order matter.
    int32_t& sample2 = channel2[static_cast<std::size_t>(i) * stride];
    sample2 = saturatingAdd(sample2, sampleFromUnit(b.values2[static_cast<std::size_t>(i)]));
  }
}

// Where channel 2 lies in the one buffer, relative to channel 1, and the stride.
struct Layout {
  const char* name;
  std::ptrdiff_t channel2;
  uint32_t stride;
};

TEST(SampleBlocks, AddsEveryFrameAsTheRuleDoesInEveryLayout) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set TONVALE_TEST_SEED to repeat)");
  // At an offset of 3, frame i of channel 2 is frame i + 3 of channel 1, so loading several frames
  // before storing any would lose sums. The offset of 5000 lies beyond the longest block of 1500
  // frames. Stride 3 leaves a gap in each frame that must keep its content.
  const Layout layouts[] = {{"interleaved pair", 1, 2},
                            {"separate buffers", 5000, 1},
                            {"one buffer for both", 0, 1},
                            {"overlapping", 3, 1},
                            {"stride 3", 1, 3}};
  for (const VectorPath path : availablePaths()) {
    for (const Layout& layout : layouts) {
      // Lengths on and beside multiples of 4 and 8 leave remainders of different sizes for a loop
      // that takes several frames at once.
      for (const int32_t frames : {0, 1, 3, 4, 7, 8, 9, 31, 1023, 1024, 1500}) {
        SCOPED_TRACE(std::string(layout.name) + (path == VectorPath::kAvx2 ? ", AVX2" : "") + ", " +
                     std::to_string(frames) + " frames");
        const Buffers b = testBuffers(seed + static_cast<uint32_t>(frames), frames);
        // Samples outside the copied start hold 77, so a stray write there shows up in the
        // comparison.
        std::vector<int32_t> fast(10000 + 3 * static_cast<std::size_t>(frames), 77);
        std::copy(b.start.begin(), b.start.end(), fast.begin());
        // For small offsets this overwrites part of the first copy, which does no harm: both
        // routines start from the same result.
        std::copy(b.start.begin(), b.start.end(), fast.begin() + layout.channel2);
        std::vector<int32_t> plain = fast;
        addUnitValues(path, b.values1.data(), b.values2.data(), fast.data(),
                      fast.data() + layout.channel2, frames, layout.stride);
        addOneByOne(b, plain.data(), plain.data() + layout.channel2, frames, layout.stride);
        ASSERT_EQ(fast, plain);
      }
    }
  }
}

TEST(SampleBlocks, AddsOneSignalAtTheGainOfEachChannel) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set TONVALE_TEST_SEED to repeat)");
  struct Gains {
    double gain1;
    double gain2;
  };
  // Centre and hard pan, a negative gain, the level limits and beyond, NaN.
  const Gains gains[] = {{0.05, 0.05}, {1.0, 0.0},   {0.0, -0.75},  {10.0, 9.99},
                         {127.0, 1.0}, {1e300, 1.0}, {1e-310, 2.0}, {std::nan(""), 1.0}};
  for (const VectorPath path : availablePaths()) {
    for (const Gains& g : gains) {
      for (const int32_t frames : {0, 3, 8, 1024, 1029}) {
        SCOPED_TRACE("gains " + std::to_string(g.gain1) + ", " + std::to_string(g.gain2) +
                     (path == VectorPath::kAvx2 ? ", AVX2" : "") + ", " + std::to_string(frames) +
                     " frames");
        Buffers b = testBuffers(seed + static_cast<uint32_t>(frames), frames);
        std::vector<int32_t> fast(b.start.begin(), b.start.end());
        std::vector<int32_t> plain = fast;
        addPannedValues(path, b.values1.data(), g.gain1, g.gain2, fast.data(), fast.data() + 1,
                        frames, 2);
        for (int32_t i = 0; i < frames; ++i) {
          const double value = b.values1[static_cast<std::size_t>(i)];
          int32_t& sample1 = plain[2 * static_cast<std::size_t>(i)];
          int32_t& sample2 = plain[2 * static_cast<std::size_t>(i) + 1];
          // The gain is applied before the conversion. 1e300 times 1e300 becomes infinite and adds
          // 0, while 1e300 times 0.5 stays finite and saturates; a gain of 0 times infinity is NaN
          // and adds 0 too.
          sample1 = saturatingAdd(sample1, sampleFromUnit(g.gain1 * value));
          sample2 = saturatingAdd(sample2, sampleFromUnit(g.gain2 * value));
        }
        ASSERT_EQ(fast, plain);
      }
    }
  }
}

}  // namespace
}  // namespace tonvale
