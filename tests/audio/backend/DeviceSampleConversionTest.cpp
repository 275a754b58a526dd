// The sound card's conversion against the rule it must keep, one sample at a
// time in 64-bit arithmetic: values bit for bit and clip counts, in every
// format the card is opened in and on every instruction set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "audio/backend/DeviceSampleConversion.h"

namespace tonvale {
namespace {

constexpr int32_t kOne = 1 << 24;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Floats of full scale 1.0, held at full scale.
float referenceFloat(int32_t sample, uint64_t& clipped) {
  if (sample > kOne) {
    sample = kOne;
    ++clipped;
  } else if (sample < -kOne) {
    sample = -kOne;
    ++clipped;
  }
  return static_cast<float>(static_cast<double>(sample) * (1.0 / kOne));
}

// Integers of kBits bits, rounded to nearest (halves up) and saturated.
template <typename Integer, int kBits = sizeof(Integer) * 8>
Integer referenceInteger(int32_t sample, uint64_t& clipped) {
  constexpr int kShift = 25 - kBits;  // 8.24 has 25 bits up to full scale
  constexpr int64_t kMaximum = (int64_t{1} << (kBits - 1)) - 1;
  constexpr int64_t kMinimum = -(int64_t{1} << (kBits - 1));
  int64_t value = sample;
  if constexpr (kShift > 0) {
    value = (value + (int64_t{1} << (kShift - 1))) >> kShift;
  } else if constexpr (kShift < 0) {
    value *= int64_t{1} << -kShift;
  }
  if (value > kMaximum) {
    value = kMaximum;
    ++clipped;
  } else if (value < kMinimum) {
    value = kMinimum;
    ++clipped;
  }
  return static_cast<Integer>(value);
}

struct Converted {
  std::vector<unsigned char> bytes;  // in the processor's order, as the card takes them
  uint64_t clipped = 0;
};

template <typename Value>
void append(std::vector<unsigned char>& bytes, Value value) {
  unsigned char raw[sizeof(Value)];
  std::memcpy(raw, &value, sizeof(Value));
  bytes.insert(bytes.end(), raw, raw + sizeof(Value));
}

Converted reference(DeviceFormat format, const std::vector<int32_t>& samples) {
  Converted converted;
  for (const int32_t sample : samples) {
    switch (format) {
      case DeviceFormat::float32:
        append(converted.bytes, referenceFloat(sample, converted.clipped));
        break;
      case DeviceFormat::int32:
        append(converted.bytes, referenceInteger<int32_t>(sample, converted.clipped));
        break;
      case DeviceFormat::int16:
        append(converted.bytes, referenceInteger<int16_t>(sample, converted.clipped));
        break;
    }
  }
  return converted;
}

// Where the rules turn: full scale and a step either side (for 32 bits, full
// scale itself is one step beyond the largest integer), the ends of int32, and
// the rounding midpoints of 16 bits (a step of 2^9 samples) at zero and next to
// full scale, where rounding up reaches 2^15 and saturates.
std::vector<int32_t> edgeSamples() {
  std::vector<int32_t> samples = {
      0,    1,    -1,       kOne,     -kOne, kOne - 1, kOne + 1, -kOne + 1, -kOne - 1,
      kMax, kMin, kMax - 1, kMin + 1, 255,   256,      257,      -255,      -256,
      -257, 511,  512,      -511,     -512,  kOne / 2, -kOne / 2};
  for (const int32_t offset : {-1, 0, 1}) {
    samples.push_back(kOne - 256 + offset);
    samples.push_back(-kOne - 256 + offset);
  }
  return samples;
}

uint32_t testSeed() {
  const char* text = std::getenv("TONVALE_TEST_SEED");
  return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 20240917U;
}

// Edges first, then random values over the whole int32 range, where nearly
// everything clips, and within two full scales, where some do.
std::vector<int32_t> testSamples(uint32_t seed) {
  std::vector<int32_t> samples = edgeSamples();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int32_t> anyValue(kMin, kMax);
  std::uniform_int_distribution<int32_t> nearFullScale(-2 * kOne, 2 * kOne);
  for (int i = 0; i < 20000; ++i)
    samples.push_back(i % 4 == 0 ? anyValue(random) : nearFullScale(random));
  return samples;
}

const char* nameOf(DeviceFormat format) {
  switch (format) {
    case DeviceFormat::float32:
      return "float32";
    case DeviceFormat::int32:
      return "int32";
    case DeviceFormat::int16:
      return "int16";
  }
  return "?";
}

TEST(DeviceSampleConversion, GivesTheRulesValuesAndClipCounts) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (set TONVALE_TEST_SEED to repeat)");
  const std::vector<int32_t> all = testSamples(seed);
  // Lengths that end inside a vector, at the 16-bit chunk's edge and past it,
  // and past many chunks.
  const std::size_t lengths[] = {1, 7, 255, 256, 257, all.size()};
  for (const VectorPath path : {VectorPath::kBaseline, VectorPath::kAvx2}) {
    if (!isAvailable(path)) continue;
    for (const DeviceFormat format :
         {DeviceFormat::float32, DeviceFormat::int32, DeviceFormat::int16}) {
      for (const std::size_t length : lengths) {
        SCOPED_TRACE(std::string(path == VectorPath::kAvx2 ? "avx2 " : "baseline ") +
                     nameOf(format) + " length " + std::to_string(length));
        const std::vector<int32_t> samples(all.begin(),
                                           all.begin() + static_cast<std::ptrdiff_t>(length));
        const Converted expected = reference(format, samples);
        // One spare byte past the end shows a write beyond the block.
        std::vector<unsigned char> bytes(expected.bytes.size() + 1, 0xA5);
        EXPECT_EQ(convertForDevice(path, format, samples.data(), length, bytes.data()),
                  expected.clipped);
        EXPECT_EQ(bytes.back(), 0xA5);
        bytes.pop_back();
        ASSERT_EQ(bytes.size(), length * bytesPerDeviceSample(format));
        for (std::size_t i = 0; i < length; ++i) {
          const std::size_t width = bytesPerDeviceSample(format);
          ASSERT_EQ(std::memcmp(bytes.data() + i * width, expected.bytes.data() + i * width, width),
                    0)
              << "sample " << samples[i];
        }
      }
    }
  }
}

TEST(DeviceSampleConversion, TheWidestPathIsTheOneTheCardGets) {
  const std::vector<int32_t> samples = edgeSamples();
  for (const DeviceFormat format :
       {DeviceFormat::float32, DeviceFormat::int32, DeviceFormat::int16}) {
    const Converted expected = reference(format, samples);
    std::vector<unsigned char> bytes(expected.bytes.size());
    EXPECT_EQ(convertForDevice(format, samples.data(), samples.size(), bytes.data()),
              expected.clipped)
        << nameOf(format);
    EXPECT_EQ(bytes, expected.bytes) << nameOf(format);
  }
}

}  // namespace
}  // namespace tonvale
