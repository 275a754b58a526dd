#include "dsp/ZEBMixedRadixFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/dsp/DirectDft.h"
#include "tests/dsp/FFTTolerance.h"

namespace tonvale {
namespace {

using test::ComplexSignal;
using test::DirectDft;

// The 23 pseudo-random sequence lengths, the smallest lengths, and lengths
// whose stages use the generic odd butterfly (37 with and without twiddles;
// 7 * 11 * 13 three generic stages in a row).
const int32_t kLengths[] = {1,    2,    74,   1369, 1001,  240,   256,   400,  480,  500,
                            512,  800,  960,  1000, 1024,  2000,  2048,  2400, 4000, 4096,
                            4800, 8000, 8192, 9600, 16384, 24000, 32768, 48000};

// Bins compared with the reference. Up to 4096 points every bin; above, the
// O(n^2) reference is too slow for every bin under the sanitizers, so the bins
// most exposed to the twiddle drift (the last data index of the last stage),
// the ends and the middle, and a seeded draw of 500 others.
std::vector<int32_t> binsToCheck(int32_t n, int32_t lastSofar, uint32_t seed) {
  std::vector<int32_t> bins;
  if (n <= 4096) {
    for (int32_t k = 0; k < n; ++k) bins.push_back(k);
    return bins;
  }
  for (int32_t k = lastSofar - 1; k < n; k += lastSofar) bins.push_back(k);
  for (int32_t k : {0, 1, n / 2, n - 1}) bins.push_back(k);
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int32_t> draw(0, n - 1);
  for (int i = 0; i < 500; ++i) bins.push_back(draw(engine));
  return bins;
}

class FFTAgainstDirectDft : public testing::TestWithParam<int32_t> {};

TEST_P(FFTAgainstDirectDft, BothFormsMatchAndLeaveTheInputAlone) {
  const int32_t n = GetParam();
  const uint32_t seed = test::testSeed(4100u + static_cast<uint32_t>(n));
  SCOPED_TRACE(testing::Message() << "n " << n << ", seed " << seed);
  // x is handed to the transforms as raw pointers; the copy shows they left it alone.
  ComplexSignal x = test::randomSignal(n, seed);
  const ComplexSignal original = x;

  auto fft = std::make_unique<ZEBMixedRadixFFT>();
  ASSERT_TRUE(fft->ZEBMXRFFTSetup(n));
  EXPECT_EQ(fft->FFTLength(), n);
  const int32_t stages = fft->nFactor();
  const int32_t lastSofar = fft->sofarRadix(stages);
  ComplexSignal prepared{std::vector<float>(n), std::vector<float>(n)};
  fft->ZEBMXRFFT(x.re.data(), x.im.data(), prepared.re.data(), prepared.im.data());
  ComplexSignal oneCall{std::vector<float>(n), std::vector<float>(n)};
  ASSERT_TRUE(fft->ZEBMXRFFT(n, x.re.data(), x.im.data(), oneCall.re.data(), oneCall.im.data()));

  // Bitwise: the transforms only read their input.
  EXPECT_TRUE(std::equal(x.re.begin(), x.re.end(), original.re.begin(), [](float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  }));
  EXPECT_TRUE(std::equal(x.im.begin(), x.im.end(), original.im.begin(), [](float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
  }));

  const DirectDft dft(n);
  const double scale = test::rmsBinMagnitude(x);
  const double tolerance = test::fftTolerance(n, stages);
  double worstPrepared = 0.0, worstOneCall = 0.0;
  for (int32_t k : binsToCheck(n, lastSofar, seed)) {
    double re, im;
    dft.bin(x, k, &re, &im);
    worstPrepared = std::max(worstPrepared, std::hypot(prepared.re[k] - re, prepared.im[k] - im));
    worstOneCall = std::max(worstOneCall, std::hypot(oneCall.re[k] - re, oneCall.im[k] - im));
  }
  EXPECT_LE(worstPrepared / scale, tolerance);
  EXPECT_LE(worstOneCall / scale, tolerance);
  RecordProperty("worst_relative_error", std::to_string(worstPrepared / scale));
}

INSTANTIATE_TEST_SUITE_P(Lengths, FFTAgainstDirectDft, testing::ValuesIn(kLengths),
                         [](const auto& info) {
                           std::string name = "n";
                           name += std::to_string(info.param);
                           return name;
                         });

struct StageCase {
  int32_t n;
  std::vector<int32_t> radices;  // stage 1 first
};

TEST(ZEBMixedRadixFFT, StageTablesOfTheWorkedLengths) {
  const StageCase cases[] = {
      {1, {1}},
      {1024, {4, 4, 8, 8}},  // found as 8 8 8 2: the trailing 2 pairs with an 8
      {2000, {2, 10, 10, 10}},
      {240, {3, 8, 10}},
      {480, {4, 3, 4, 10}},
      {1000, {10, 10, 10}},
      {8000, {8, 10, 10, 10}},
      {24000, {3, 8, 10, 10, 10}},
      {48000, {4, 3, 4, 10, 10, 10}},
      {74, {37, 2}},
      {1369, {37, 37}},
  };
  auto fft = std::make_unique<ZEBMixedRadixFFT>();
  for (const StageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n);
    ASSERT_TRUE(fft->ZEBMXRFFTSetup(c.n));
    const auto stages = static_cast<int32_t>(c.radices.size());
    ASSERT_EQ(fft->nFactor(), stages);
    EXPECT_EQ(fft->remainRadix(0), c.n);
    int32_t before = 1;  // product of the radices of the earlier stages
    for (int32_t i = 1; i <= stages; ++i) {
      const int32_t radix = c.radices[i - 1];
      EXPECT_EQ(fft->actualRadix(i), radix) << "stage " << i;
      EXPECT_EQ(fft->sofarRadix(i), before) << "stage " << i;
      before *= radix;
      EXPECT_EQ(fft->remainRadix(i), c.n / before) << "stage " << i;
    }
  }
}

TEST(ZEBMixedRadixFFT, RefusesLengthsWithAPrimeFactorAbove37) {
  auto fft = std::make_unique<ZEBMixedRadixFFT>();
  for (int32_t n : {41, 82, 86}) {
    SCOPED_TRACE(testing::Message() << "n " << n);
    EXPECT_FALSE(fft->ZEBMXRFFTSetup(n));
    // The one-call form computes nothing: the output keeps what it held.
    const ComplexSignal x = test::randomSignal(n, 7u);
    std::vector<float> outRe(n, 5.0f), outIm(n, -5.0f);
    EXPECT_FALSE(fft->ZEBMXRFFT(n, x.re.data(), x.im.data(), outRe.data(), outIm.data()));
    EXPECT_TRUE(std::all_of(outRe.begin(), outRe.end(), [](float v) { return v == 5.0f; }));
    EXPECT_TRUE(std::all_of(outIm.begin(), outIm.end(), [](float v) { return v == -5.0f; }));
  }
  // The largest length is prime; its factorisation ends without overflow.
  EXPECT_FALSE(fft->ZEBMXRFFTSetup(std::numeric_limits<int32_t>::max()));
}

}  // namespace
}  // namespace tonvale
