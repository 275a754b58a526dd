#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "analysis/SpectrumAnalyser.h"
#include "engine/ZEBGenerator.h"
#include "engine/noise/ZEBNoiseSignal.h"

namespace tonvale {
namespace {

constexpr double kRate = 48000.0;

std::vector<int32_t> sine(double hertz, double amplitude, size_t count) {
  std::vector<int32_t> frames(count);
  for (size_t i = 0; i < count; ++i) {
    frames[i] = static_cast<int32_t>(std::lround(
        amplitude * 16777216.0 *
        std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / kRate + 0.3)));
  }
  return frames;
}

// A sine reads its level wherever it falls between the bins, at every length
// (the interpolation follows the Hann window's own shape); a tone at a bin's
// centre reads it in that bin. The other channel, transformed alongside, keeps
// its own tone.
TEST(SpectrumAnalyser, ASineReadsItsLevelAndFrequency) {
  for (const int32_t length : {1024, 4096, 4800, 48000, 65536}) {
    for (const double hertz : {1000.0, 997.0, 1234.5678}) {
      SCOPED_TRACE(testing::Message() << length << " points, " << hertz << " Hz");
      SpectrumAnalyser analyser;
      ASSERT_TRUE(analyser.setLength(length));
      const std::vector<int32_t> one = sine(hertz, 0.1, static_cast<size_t>(length));
      const std::vector<int32_t> two = sine(5000.0, 0.5, static_cast<size_t>(length));
      analyser.analyse(one.data(), two.data(), 0.0);
      const SpectrumAnalyser::Peak peak = analyser.strongest(0, kRate, 10.0);
      EXPECT_NEAR(peak.dbfs, -20.0, 0.02);
      EXPECT_NEAR(peak.hertz, hertz, 0.01 * kRate / length);
      const SpectrumAnalyser::Peak other = analyser.strongest(1, kRate, 10.0);
      EXPECT_NEAR(other.dbfs, -6.02, 0.02);
      EXPECT_NEAR(other.hertz, 5000.0, 0.01 * kRate / length);
      const double binsPerHertz = length / kRate;
      if (hertz * binsPerHertz == std::floor(hertz * binsPerHertz)) {
        const auto bin = static_cast<size_t>(hertz * binsPerHertz);
        EXPECT_NEAR(analyser.levels(0)[bin], -20.0, 0.01);
      }
    }
  }
}

// Pink noise falls 3 dB per octave bin by bin: the mean level of the bins of
// the octave from 2 to 4 kHz lies 12 dB under that from 125 to 250 Hz.
TEST(SpectrumAnalyser, PinkNoiseFallsThreeDecibelsAnOctave) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->setFilterType(kNoiseFilterPink);
  noise->setSignalAmplitude(1.0);
  noise->setRunningState(1);
  noise->seedRandomNoise(5);
  SpectrumAnalyser analyser;
  ASSERT_TRUE(analyser.setLength(16384));
  analyser.setAveraging(SpectrumAnalyser::Averaging::slow);
  std::vector<int32_t> block(16384);
  for (int i = 0; i < 100; ++i) {
    noise->fillBuffer(block.data(), 16384, 1);
    analyser.analyse(block.data(), block.data(), 0.34);
  }
  const auto octaveMean = [&](double from) {
    double sum = 0.0;
    int count = 0;
    for (int32_t k = 0; k < analyser.binCount(); ++k) {
      const double hertz = k * kRate / 16384;
      if (hertz < from || hertz >= 2 * from) continue;
      sum += analyser.levels(0)[static_cast<size_t>(k)];
      ++count;
    }
    return sum / count;
  };
  EXPECT_NEAR(octaveMean(125.0) - octaveMean(2000.0), 12.0, 1.0);
}

// Averaging: off shows the latest spectrum alone; fast and slow move a share
// of the way that their time constants give, and a new setting starts again.
TEST(SpectrumAnalyser, AveragingFollowsItsTimeConstant) {
  SpectrumAnalyser analyser;
  ASSERT_TRUE(analyser.setLength(4800));
  const std::vector<int32_t> loud = sine(1000.0, 0.1, 4800);
  const std::vector<int32_t> quiet = sine(1000.0, 0.01, 4800);
  const size_t bin = 100;  // 1000 Hz at 10 Hz a bin
  analyser.analyse(loud.data(), loud.data(), 0.0);
  analyser.analyse(quiet.data(), quiet.data(), 0.1);
  EXPECT_NEAR(analyser.levels(0)[bin], -40.0, 0.01);

  analyser.setAveraging(SpectrumAnalyser::Averaging::fast);
  EXPECT_FALSE(analyser.hasSpectrum());
  analyser.analyse(loud.data(), loud.data(), 5.0);  // the first one counts whole
  EXPECT_NEAR(analyser.levels(0)[bin], -20.0, 0.01);
  analyser.analyse(quiet.data(), quiet.data(), SpectrumAnalyser::kFastSeconds);
  const double kept = std::exp(-1.0);  // one time constant later
  const double expected = 10.0 * std::log10(kept * 0.01 + (1.0 - kept) * 0.0001);
  EXPECT_NEAR(analyser.levels(0)[bin], expected, 0.01);
}

TEST(SpectrumAnalyser, TheLengthsOnOffer) {
  EXPECT_EQ(
      SpectrumAnalyser::offeredLengths(48000.0),
      (std::vector<int32_t>{1024, 2048, 4096, 4800, 8192, 16384, 24000, 32768, 48000, 65536}));
  EXPECT_EQ(
      SpectrumAnalyser::offeredLengths(44100.0),
      (std::vector<int32_t>{1024, 2048, 4096, 4410, 8192, 16384, 22050, 32768, 44100, 65536}));
  SpectrumAnalyser analyser;
  EXPECT_FALSE(analyser.setLength(512));
  EXPECT_FALSE(analyser.setLength(131072));
  EXPECT_FALSE(analyser.setLength(41 * 41 * 2));  // a prime factor beyond the transform's
  EXPECT_EQ(analyser.length(), SpectrumAnalyser::kDefaultLength);
  EXPECT_TRUE(analyser.setLength(2048));
  EXPECT_EQ(analyser.binCount(), 1025);
}

}  // namespace
}  // namespace tonvale
