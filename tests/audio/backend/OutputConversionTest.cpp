#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/backend/OutputConversion.h"

namespace tonvale {
namespace {

constexpr int32_t kFullScale = 1 << 24;

TEST(OutputConversion, FloatsHoldEverySampleUpToFullScaleExactlyAndClipBeyond) {
  const std::vector<int32_t> samples{
      0, 1, -1, kFullScale, -kFullScale, kFullScale + 1, -kFullScale - 1, INT32_MAX, 12345};
  std::vector<float> out(samples.size());
  EXPECT_EQ(convertToFloat(samples.data(), out.data(), static_cast<uint32_t>(samples.size())), 3u);
  // 2^-24 is a power of two: the float is the sample times it, no rounding.
  EXPECT_EQ(out[1], 0x1p-24f);
  EXPECT_EQ(out[2], -0x1p-24f);
  EXPECT_EQ(out[3], 1.0f);
  EXPECT_EQ(out[4], -1.0f);
  EXPECT_EQ(out[5], 1.0f);
  EXPECT_EQ(out[6], -1.0f);
  EXPECT_EQ(out[7], 1.0f);
  EXPECT_EQ(out[8], 12345 * 0x1p-24f);
}

TEST(OutputConversion, IntegersRoundHalvesUpAndSaturateAtFullScale) {
  // 16 bits: one step is 2^9 samples of 8.24, so anything from half a step
  // below full scale up rounds to 32768 and saturates.
  const std::vector<int32_t> samples{
      255, 256, -256, -257, kFullScale - 1, kFullScale, -kFullScale, -kFullScale - 512};
  std::vector<int16_t> out16(samples.size());
  EXPECT_EQ(convertToInteger(samples.data(), out16.data(), static_cast<uint32_t>(samples.size())),
            3u);
  EXPECT_EQ(out16, (std::vector<int16_t>{0, 1, 0, -1, 32767, 32767, -32768, -32768}));

  std::vector<int32_t> out32(samples.size());
  EXPECT_EQ(convertToInteger(samples.data(), out32.data(), static_cast<uint32_t>(samples.size())),
            2u);
  EXPECT_EQ(out32[0], 255 * 128);
  EXPECT_EQ(out32[5], INT32_MAX);  // +1.0 is one step beyond the largest integer
  EXPECT_EQ(out32[6], INT32_MIN);
}

}  // namespace
}  // namespace tonvale
