#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "dsp/ZEBMixedRadixFFT.h"
#include "tests/dsp/DirectDft.h"
#include "tests/dsp/FFTTolerance.h"

namespace tonvale {
namespace {

// Preparations of one object may come from several threads; FFTSetupLock makes
// each one whole, so the tables always describe exactly one of the lengths.
// (A transform must never overlap a preparation: its owner serialises those.)
TEST(ZEBMixedRadixFFTThreads, ConcurrentPreparationsLeaveOneWholeLength) {
  auto fft = std::make_unique<ZEBMixedRadixFFT>();
  constexpr int32_t kLengthA = 48000;  // 4 3 4 10 10 10
  constexpr int32_t kLengthB = 1369;   // 37 37
  std::atomic<int> ready{0};
  auto prepareRepeatedly = [&](int32_t first, int32_t second) {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(fft->ZEBMXRFFTSetup(i % 2 == 0 ? first : second));
  };
  std::thread one(prepareRepeatedly, kLengthA, kLengthB);
  std::thread two(prepareRepeatedly, kLengthB, kLengthA);
  one.join();
  two.join();

  const int32_t n = fft->FFTLength();
  ASSERT_TRUE(n == kLengthA || n == kLengthB) << n;
  ASSERT_EQ(fft->nFactor(), n == kLengthA ? 6 : 2);
  const int32_t product = [&] {
    int32_t p = 1;
    for (int32_t i = 1; i <= fft->nFactor(); ++i) p *= fft->actualRadix(i);
    return p;
  }();
  EXPECT_EQ(product, n);

  // And the object transforms that length correctly.
  const test::ComplexSignal x = test::randomSignal(n, 41u);
  test::ComplexSignal y{std::vector<float>(n), std::vector<float>(n)};
  fft->ZEBMXRFFT(x.re.data(), x.im.data(), y.re.data(), y.im.data());
  const test::DirectDft dft(n);
  const double scale = test::rmsBinMagnitude(x);
  for (int32_t k : {0, 1, n / 3, n - 1}) {
    double re, im;
    dft.bin(x, k, &re, &im);
    EXPECT_LE(std::hypot(y.re[k] - re, y.im[k] - im) / scale, test::fftTolerance(n, fft->nFactor()))
        << "bin " << k;
  }
}

}  // namespace
}  // namespace tonvale
