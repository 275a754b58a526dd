#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/SampleFormatConversion.h"

namespace tonvale {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kOne = kFullScaleSample;

constexpr SampleEncoding kPcmEncodings[] = {SampleEncoding::kPcm16, SampleEncoding::kPcm24,
                                            SampleEncoding::kPcm32};
constexpr SampleEncoding kAllEncodings[] = {SampleEncoding::kFloat, SampleEncoding::kPcm16,
                                            SampleEncoding::kPcm24, SampleEncoding::kPcm32};

// The rules at the values where they turn: full scale and one step either
// side, the ends of int32, and for each PCM width the rounding midpoints (an
// 8.24 step is 2^-24, a pcm16 step 2^9 of them, a pcm24 step 2).
std::vector<int32_t> edgeSamples() {
  std::vector<int32_t> samples = {
      0,    1,        -1,       kOne, -kOne, kOne - 1, kOne + 1,  -kOne + 1, -kOne - 1, kMax,
      kMin, kMax - 1, kMin + 1, 255,  256,   257,      -255,      -256,      -257,      511,
      512,  -511,     -512,     3,    -3,    kOne - 2, -kOne + 2, kOne - 3,  -kOne - 2};
  for (const int32_t step : {512, 2}) {
    const int32_t top = kOne - step;  // the largest PCM value, left of full scale
    for (const int32_t offset : {-1, 0, 1}) {
      samples.push_back(top + step / 2 + offset);
      samples.push_back(-kOne - step / 2 + offset);
    }
  }
  return samples;
}

// Edges, then random values: over the whole int32 range, where everything
// clips, and within two full scales, where a few do.
std::vector<int32_t> testSamples(uint32_t seed, std::size_t randomCount) {
  std::vector<int32_t> samples = edgeSamples();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> anyValue(kMin, kMax);
  std::uniform_int_distribution<int32_t> nearFullScale(-2 * kOne, 2 * kOne);
  for (std::size_t i = 0; i < randomCount; ++i) {
    samples.push_back(i % 4 == 0 ? anyValue(random) : nearFullScale(random));
  }
  return samples;
}

uint32_t testSeed() {
  const char* text = std::getenv("TONVALE_TEST_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240917U;
}

struct Plain {
  std::vector<float> floats;
  std::vector<int32_t> words;
  std::vector<unsigned char> bytes;
  uint64_t clipped = 0;
};

// The conversion one sample at a time by the rules, and its raw bytes built
// byte by byte, lowest first.
Plain plainConversion(SampleEncoding encoding, const std::vector<int32_t>& samples) {
  Plain plain;
  const int bits = bitsPerSample(encoding);
  for (const int32_t sample : samples) {
    uint32_t word = 0;
    if (encoding == SampleEncoding::kFloat) {
      const float value = floatFromSample(sample);
      plain.clipped += isBeyondFullScale(sample) ? 1 : 0;
      plain.floats.push_back(value);
      std::memcpy(&word, &value, 4);
    } else {
      bool clipped = false;
      const int32_t value = pcmFromSample(sample, bits, clipped);
      plain.clipped += clipped ? 1 : 0;
      plain.words.push_back(value);
      word = static_cast<uint32_t>(value) >> (32 - bits);
    }
    for (int b = 0; b < bits / 8; ++b)
      plain.bytes.push_back(static_cast<unsigned char>(word >> (8 * b)));
  }
  return plain;
}

// Lengths that end inside a vector, at a chunk's edge and past it.
constexpr std::size_t kLengths[] = {0, 1, 7, 511, 512, 513, 4099};

std::vector<VectorPath> availablePaths() {
  std::vector<VectorPath> paths;
  for (const VectorPath path : {VectorPath::kBaseline, VectorPath::kAvx2}) {
    if (isAvailable(path)) paths.push_back(path);
  }
  return paths;
}

std::string nameOf(VectorPath path, SampleEncoding encoding, std::size_t length) {
  return std::string(path == VectorPath::kAvx2 ? "avx2" : "baseline") + " " +
         std::to_string(bitsPerSample(encoding)) +
         (encoding == SampleEncoding::kFloat ? " float" : " pcm") + " length " +
         std::to_string(length);
}

TEST(SampleFormatConversion, BlocksGiveThePlainValuesAndCounts) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set TONVALE_TEST_SEED to repeat)");
  const std::vector<int32_t> all = testSamples(seed, 20000);
  for (const VectorPath path : availablePaths()) {
    for (const SampleEncoding encoding : kAllEncodings) {
      for (std::size_t length : kLengths) {
        SCOPED_TRACE(nameOf(path, encoding, length));
        // Edges placed at the start, and, for the long run, random values after them.
        const std::vector<int32_t> samples(
            all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(length, all.size())));
        const Plain plain = plainConversion(encoding, samples);
        // One spare element past the end shows a write beyond the block.
        std::vector<unsigned char> bytes(plain.bytes.size() + 1, 0xA5);
        EXPECT_EQ(convertToLittleEndian(path, encoding, samples.data(), length, bytes.data()),
                  plain.clipped);
        EXPECT_EQ(bytes.back(), 0xA5);
        bytes.pop_back();
        EXPECT_EQ(bytes, plain.bytes);
        if (encoding == SampleEncoding::kFloat) {
          std::vector<float> floats(length);
          EXPECT_EQ(convertToFloat(path, samples.data(), length, floats.data()), plain.clipped);
          std::vector<float> held(length);
          EXPECT_EQ(convertToSaturatedFloat(path, samples.data(), length, held.data()),
                    plain.clipped);
          for (std::size_t i = 0; i < length; ++i) {
            EXPECT_EQ(std::bit_cast<uint32_t>(held[i]),
                      std::bit_cast<uint32_t>(saturatedFloatFromSample(samples[i])))
                << "sample " << samples[i];
          }
          // Compared as bits: a float of the same value in other bits is a different file.
          for (std::size_t i = 0; i < length; ++i) {
            EXPECT_EQ(std::bit_cast<uint32_t>(floats[i]), std::bit_cast<uint32_t>(plain.floats[i]))
                << "sample " << samples[i];
          }
        } else {
          std::vector<int32_t> words(length);
          EXPECT_EQ(convertToLeftJustifiedPcm(path, encoding, samples.data(), length, words.data()),
                    plain.clipped);
          EXPECT_EQ(words, plain.words);
        }
      }
    }
  }
}

TEST(SampleFormatConversion, LongBlocksCountEveryClip) {
  // More samples than one chunk's count: every one clips in every PCM width.
  const std::vector<int32_t> samples(100000, kMax);
  std::vector<int32_t> words(samples.size());
  for (const VectorPath path : availablePaths()) {
    for (const SampleEncoding encoding : kPcmEncodings) {
      EXPECT_EQ(
          convertToLeftJustifiedPcm(path, encoding, samples.data(), samples.size(), words.data()),
          samples.size());
      const int shift = 32 - bitsPerSample(encoding);
      EXPECT_EQ(words.back(), (kMax >> shift) << shift);
    }
  }
}

struct RuleCase {
  int32_t sample;
  int bits;
  int32_t value;  // right-justified
  bool clipped;
};

TEST(SampleFormatConversion, PcmRoundsHalvesUpAndSaturatesAtFullScale) {
  const RuleCase cases[] = {
      {256, 16, 1, false},
      {255, 16, 0, false},
      {-256, 16, 0, false},
      {-257, 16, -1, false},
      {kOne, 16, 32767, true},
      {kOne - 256, 16, 32767, true},
      {kOne - 257, 16, 32767, false},
      {-kOne, 16, -32768, false},
      {-kOne - 257, 16, -32768, true},
      {1, 24, 1, false},
      {-1, 24, 0, false},
      {kOne, 24, 8388607, true},
      {-kOne, 24, -8388608, false},
      {kOne - 1, 32, kMax - 127, false},
      {kOne, 32, kMax, true},
      {-kOne, 32, kMin, false},
      {-kOne - 1, 32, kMin, true},
      {kMin, 16, -32768, true},
      {kMax, 24, 8388607, true},
  };
  for (const auto& c : cases) {
    bool clipped = false;
    const int32_t word = pcmFromSample(c.sample, c.bits, clipped);
    EXPECT_EQ(word >> (32 - c.bits), c.value) << c.sample << " in " << c.bits << " bits";
    EXPECT_EQ(clipped, c.clipped) << c.sample << " in " << c.bits << " bits";
  }
  // Floats keep the headroom, exact up to full scale and rounded beyond it.
  EXPECT_EQ(floatFromSample(kOne), 1.0F);
  EXPECT_EQ(floatFromSample(-kOne / 2 - 1), -0.5F - 1.0F / 16777216.0F);
  EXPECT_EQ(floatFromSample(kOne + 1), 1.0F);
  EXPECT_EQ(floatFromSample(kMax), 128.0F);
  EXPECT_EQ(saturatedFloatFromSample(kOne + 1), 1.0F);
  EXPECT_EQ(saturatedFloatFromSample(kMin), -1.0F);
  EXPECT_FALSE(isBeyondFullScale(-kOne));
  EXPECT_TRUE(isBeyondFullScale(kOne + 1));
}

}  // namespace
}  // namespace tonvale
