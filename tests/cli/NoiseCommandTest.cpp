#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

constexpr double kOne = 16777216.0;  // 8.24 full scale; float files hold sample / 2^24

std::size_t newlines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Renders `frames` frames of noise to a float WAV and returns channel 1 and
// channel 2, in units of full scale.
struct Channels {
  std::vector<double> one;
  std::vector<double> two;
};

Channels renderNoise(std::vector<std::string> options, int frames) {
  ScratchFolder folder;
  const auto path = folder / "noise.wav";
  std::vector<std::string> arguments{"render", path.string(), "--frames", std::to_string(frames)};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const CommandResult result = runTonvale(arguments);
  EXPECT_EQ(result.status, 0) << result.err;
  const AudioFile file = readAudioFile(path);
  Channels channels;
  for (std::size_t i = 0; i + 1 < file.samples.size(); i += 2) {
    channels.one.push_back(file.samples[i]);
    channels.two.push_back(file.samples[i + 1]);
  }
  EXPECT_EQ(channels.one.size(), static_cast<std::size_t>(frames));
  return channels;
}

TEST(NoiseCommand, RefusesBadValuesWithOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mention;  // the accepted range, as the message must name it
  };
  const std::vector<Case> cases = {
      {{"--noise", "pinkish"}, "random, mls, psrand"},
      {{"--noise", "mls", "--noise-filter", "red"}, "white, pink"},
      {{"--noise", "mls", "--mls-order", "21"}, "5 to 20"},
      {{"--noise", "mls", "--mls-order", "4"}, "5 to 20"},
      {{"--noise", "mls", "--mls-order", "16.5"}, "5 to 20"},
      {{"--noise", "psrand", "--psrand-length", "300"}, "240, 256, 400"},
      {{"--noise", "psrand", "--psrand-length", "82"}, "32768, 48000"},
      {{"--noise", "psrand", "--psrand-length", "8000.0"}, "8000, 8192"},
      {{"--noise", "random", "--noise-level", "1001"}, "0 to 1000"},
      {{"--noise", "random", "--noise-level", "21dB"}, "+20dB"},
      {{"--noise", "random", "--noise-pan", "-101"}, "-100"},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"render", (folder / "out.wav").string(), "--frames", "100"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CommandResult result = runTonvale(arguments);
    EXPECT_EQ(result.status, 2) << c.mention << ": " << result.err;
    EXPECT_EQ(newlines(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(c.mention), std::string::npos) << result.err;
    EXPECT_TRUE(folder.entries().empty()) << c.mention;
  }
}

// The order option counts orders, not the generator's index: order N repeats
// after 2^N - 1 frames, starts with N - 1 full-scale ones and a minus one, and
// sums to +1 over a period (which no shorter period could give). Orders 5 and
// 20 are the ends; 12 sits between them. The files cross many render blocks.
TEST(NoiseCommand, MLSOrderSetsThePeriod) {
  for (int order : {5, 12, 20}) {
    SCOPED_TRACE("order " + std::to_string(order));
    const int period = (1 << order) - 1;
    const Channels out = renderNoise({"--noise", "mls", "--mls-order", std::to_string(order),
                                      "--noise-level", "100", "--noise-pan", "-100"},
                                     period + 5000);
    for (int k = 0; k < order - 1; ++k) ASSERT_EQ(out.one[static_cast<std::size_t>(k)], 1.0);
    EXPECT_EQ(out.one[static_cast<std::size_t>(order - 1)], -1.0);
    double sum = 0.0;
    for (int k = 0; k < period; ++k) sum += out.one[static_cast<std::size_t>(k)];
    EXPECT_EQ(sum, 1.0);
    for (std::size_t k = 0; k + static_cast<std::size_t>(period) < out.one.size(); ++k) {
      ASSERT_EQ(out.one[k + static_cast<std::size_t>(period)], out.one[k]) << k;
      ASSERT_EQ(out.two[k], 0.0) << k;
    }
  }
}

TEST(NoiseCommand, MLSOrderFiveSpelledOut) {
  const std::string bits = "1111000110111010100001001011001";
  const Channels out = renderNoise(
      {"--noise", "mls", "--mls-order", "5", "--noise-level", "100", "--noise-pan", "100"}, 10000);
  for (std::size_t k = 0; k < out.two.size(); ++k) {
    ASSERT_EQ(out.two[k], bits[k % bits.size()] == '1' ? 1.0 : -1.0) << k;
    ASSERT_EQ(out.one[k], 0.0) << k;
  }
}

// Defaults: MLS of order 16 at 10 % and centre pan, so each channel carries
// 0.05 of full scale (838860.8 steps, truncated) with the sign of the bit.
TEST(NoiseCommand, DefaultsAreOrderSixteenAtTenPercentCentred) {
  const Channels out = renderNoise({"--noise", "mls"}, 65536 + 10);
  const double step = 838860.0 / kOne;
  for (std::size_t k = 0; k < out.one.size(); ++k) {
    ASSERT_TRUE(out.one[k] == step || out.one[k] == -step) << k;
    ASSERT_EQ(out.two[k], out.one[k]) << k;
  }
  for (std::size_t k = 0; k < 15; ++k) EXPECT_EQ(out.one[k], step) << k;
  EXPECT_EQ(out.one[15], -step);
  EXPECT_EQ(out.one[65535], out.one[0]);
}

// Level in dB and an off-centre pan go through the pan law: A (1 - p) / 2 and
// A (1 + p) / 2.
TEST(NoiseCommand, LevelAndPanFollowThePanLaw) {
  const Channels out =
      renderNoise({"--noise", "mls", "--noise-level", "-6dB", "--noise-pan", "50"}, 100);
  const double level = std::pow(10.0, -6.0 / 20.0);
  const double step1 = std::trunc(level * 0.25 * kOne) / kOne;
  const double step2 = std::trunc(level * 0.75 * kOne) / kOne;
  for (std::size_t k = 0; k < out.one.size(); ++k) {
    ASSERT_EQ(std::fabs(out.one[k]), step1) << k;
    ASSERT_EQ(std::fabs(out.two[k]), step2) << k;
  }
}

// Pseudo-random noise of an offered length: period exactly that length, peak
// 0.99 of full scale (16609443.84 steps, truncated) within one period.
TEST(NoiseCommand, PseudoRandomLengthSetsThePeriod) {
  for (const std::string& length : {std::string("240"), std::string("8000")}) {
    SCOPED_TRACE("length " + length);
    std::vector<std::string> options{"--noise", "psrand",      "--noise-level",
                                     "100",     "--noise-pan", "-100"};
    if (length != "8000") options.insert(options.end(), {"--psrand-length", length});
    const std::size_t period = std::stoul(length);
    const Channels out = renderNoise(options, static_cast<int>(2 * period + 4096));
    double peak = 0.0;
    for (std::size_t k = 0; k < period; ++k) peak = std::max(peak, std::fabs(out.one[k]));
    EXPECT_EQ(peak, 16609443.0 / kOne);
    for (std::size_t k = 0; k + period < out.one.size(); ++k) {
      ASSERT_EQ(out.one[k + period], out.one[k]) << k;
      ASSERT_EQ(out.two[k], 0.0) << k;
    }
    bool shorter = true;  // a proper divisor period would mean the wrong length
    for (std::size_t d = 1; d < period && shorter; ++d) {
      if (period % d != 0) continue;
      bool repeats = true;
      for (std::size_t k = 0; k + d < period && repeats; ++k)
        repeats = out.one[k + d] == out.one[k];
      shorter = !repeats;
    }
    EXPECT_TRUE(shorter);
  }
}

// Random white noise from frame 0 of the unseeded drand48 stream, here taken
// from the C library: 2 (u - 0.5) at full level on channel 2.
TEST(NoiseCommand, RandomWhiteStartsTheUniformStream) {
  const Channels out =
      renderNoise({"--noise", "random", "--noise-level", "100", "--noise-pan", "100"}, 9000);
  unsigned short xsubi[3] = {0x330E, 0xABCD, 0x1234};
  for (std::size_t k = 0; k < out.two.size(); ++k) {
    const double expected = std::trunc(2.0 * (erand48(xsubi) - 0.5) * kOne) / kOne;
    ASSERT_EQ(out.two[k], expected) << k;
    ASSERT_EQ(out.one[k], 0.0) << k;
  }
}

// --seed N starts the stream where srand48(N) starts drand48, so two seeds give
// two decorrelated noises, each the same on every run; the unseeded stream is
// the one of seed 0x1234ABCD. The pseudo-random noise keeps its phases.
TEST(NoiseCommand, SeedChoosesTheRandomStream) {
  const std::vector<std::string> white = {"--noise", "random",      "--noise-level",
                                          "100",     "--noise-pan", "100"};
  const auto seeded = [&](const std::string& seed) {
    std::vector<std::string> options = white;
    options.insert(options.end(), {"--seed", seed});
    return renderNoise(options, 5000).two;
  };
  for (const uint32_t seed : {0U, 7U, 4294967295U}) {
    const std::vector<double> out = seeded(std::to_string(seed));
    srand48(static_cast<long>(seed));
    for (std::size_t k = 0; k < out.size(); ++k) {
      const double expected = std::trunc(2.0 * (drand48() - 0.5) * kOne) / kOne;
      ASSERT_EQ(out[k], expected) << "seed " << seed << ", frame " << k;
    }
  }
  EXPECT_EQ(seeded("305441741"), renderNoise(white, 5000).two);
  const std::vector<double> one = seeded("1");
  const std::vector<double> two = seeded("2");
  double product = 0.0;
  for (std::size_t k = 0; k < one.size(); ++k) product += one[k] * two[k];
  // Uniform on [-1, 1) has power 1/3; decorrelated noises average near 0, and
  // 5000 products of power 1/9 each put 3 standard deviations at 0.014.
  EXPECT_LT(std::fabs(product / static_cast<double>(one.size())), 0.014);
  const std::vector<std::string> psRand = {"--noise", "psrand", "--noise-level", "100"};
  std::vector<std::string> psRandSeeded = psRand;
  psRandSeeded.insert(psRandSeeded.end(), {"--seed", "99", "--quiet"});
  EXPECT_EQ(renderNoise(psRandSeeded, 3000).one, renderNoise(psRand, 3000).one);
}

// Pink selects the filter of the chosen signal: the MLS starts at +1, so its
// first frame is the pink gain 0.087 times the filter's first response
// 1.6471856, within one step of truncation.
TEST(NoiseCommand, PinkFilterAppliesToTheChosenSignal) {
  const Channels out = renderNoise(
      {"--noise", "mls", "--noise-filter", "pink", "--noise-level", "100", "--noise-pan", "-100"},
      10);
  EXPECT_NEAR(out.one[0], 0.087 * 1.6471856, 1.0 / kOne);
  EXPECT_EQ(out.two[0], 0.0);
  EXPECT_NE(out.one[1], out.one[0]);  // the filter's memory shapes later frames
}

}  // namespace
}  // namespace tonvale::test
