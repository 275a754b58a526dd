/*
 * Runs tonvale renders and checks the fades at the ends of a render and the tapers and gaps of a
 * sweep. Bad values must be refused and leave no file; good renders go to a ScratchFolder, are
 * read back with readAudioFile and cut down to their first channel by channel1. The samples are
 * then held to a gain curve computed here, to an unfaded render or to silence, at frame numbers
 * that follow from the default rate of 48000 Hz.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

TEST(FadeCommand, RefusesBadValuesWithOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mention;
  };
  // Both ends of a range are accepted by its wording, so -1 and 10001 are the nearest whole
  // numbers outside. 10ms fails for its unit: the option takes a bare number.
  const std::vector<Case> cases = {
      {{"--fade", "-1"}, "0 to 10000 milliseconds"},
      {{"--fade", "10001"}, "0 to 10000 milliseconds"},
      {{"--fade", "10ms"}, "0 to 10000 milliseconds"},
      {{"--sweep", "--sweep-taper", "20000"}, "0 to 10000 milliseconds"},
      {{"--sweep", "--sweep-phase", "0"}, "formula, zero"},
      {{"--sweep", "--sweep-gap", "61"}, "0 to 60 seconds"},
      {{"--sweep", "--sweep-gap", "-0.5"}, "0 to 60 seconds"},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"render", (folder / "out.wav").string(), "--frames", "100"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = runTonvale(arguments);
    EXPECT_EQ(result.status, 2) << c.mention << ": " << result.err;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(c.mention), std::string::npos) << result.err;
    EXPECT_TRUE(folder.entries().empty()) << c.mention;
  }
}

// Takes the even positions of the interleaved samples, which is channel 1 only if the file has two
// channels.
std::vector<double> channel1(const AudioFile& file) {
  std::vector<double> samples;
  for (size_t i = 0; i < file.samples.size(); i += 2) samples.push_back(file.samples[i]);
  return samples;
}

// A render with --fade rises from silence and falls back to it inside its
// length; between the two fades it is the render without them, sample for
// sample.
TEST(FadeCommand, ARenderFadesInAndOutInsideItsLength) {
  ScratchFolder folder;
  // Both renders get these same arguments, and the signal has to come out identical each time for
  // a comparison sample by sample. 0.5 s at 48000 Hz is 24000 frames.
  const std::vector<std::string> signal{"--seconds", "0.5", "--a",     "sine",   "--a-freq", "997",
                                        "--a-level", "100", "--noise", "psrand", "-q"};
  std::vector<std::string> plain{"render", (folder / "plain.wav").string()};
  plain.insert(plain.end(), signal.begin(), signal.end());
  std::vector<std::string> faded{"render", (folder / "faded.wav").string(), "--fade", "10"};
  faded.insert(faded.end(), signal.begin(), signal.end());
  ASSERT_EQ(runTonvale(plain).status, 0);
  ASSERT_EQ(runTonvale(faded).status, 0);
  const std::vector<double> without = channel1(readAudioFile(folder / "plain.wav"));
  const std::vector<double> with = channel1(readAudioFile(folder / "faded.wav"));
  ASSERT_EQ(with.size(), 24000u);
  constexpr size_t kFade = 480;
  // The expected gain at step k, half a cosine: rise(0) = 0, rise(240) = 0.5 and rise(480) = 1.
  // kFade is 10 ms at 48 frames each.
  const auto rise = [](size_t k) {
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(k) / kFade);
  };
  // Two 8.24 steps: the gain is applied in another order than the level.
  constexpr double kTolerance = 2.0 / 16777216.0;
  // Step k falls on frame k - 1 of the fade in and on frame 23519 + k of the fade out, so k = 1
  // checks frames 0 and 23520. Step 480 is left out: it is the full gain or the silence checked
  // below.
  for (size_t k = 1; k < kFade; ++k) {
    ASSERT_NEAR(with[k - 1], without[k - 1] * rise(k), kTolerance) << "fade in, frame " << k - 1;
    const size_t i = with.size() - kFade + k - 1;
    ASSERT_NEAR(with[i], without[i] * (1.0 - rise(k)), kTolerance) << "fade out, frame " << i;
  }
  // From frame 479, where the rise has reached 1, to frame 23519 the gain is 1, so the samples
  // must be equal and need no tolerance.
  for (size_t i = kFade - 1; i < with.size() - kFade; ++i) {
    ASSERT_EQ(with[i], without[i]) << "frame " << i;
  }
  // The first frame is the ramp's first step above silence, rise(1 / 480).
  EXPECT_LT(std::fabs(with.front()), 1e-5);
  EXPECT_EQ(with.back(), 0.0);
}

// A measurement sweep: silence, a log sweep from phase 0 with its ends
// tapered, silence; then it switches off.
TEST(FadeCommand, AMeasurementSweep) {
  ScratchFolder folder;
  const auto path = folder / "sweep.wav";
  const auto result = runTonvale({"render",
                                  path.string(),
                                  "--seconds",
                                  "2",
                                  "--sweep",
                                  "--sweep-type",
                                  "log",
                                  "--sweep-from",
                                  "20",
                                  "--sweep-to",
                                  "20k",
                                  "--sweep-seconds",
                                  "1",
                                  "--sweep-once",
                                  "--sweep-level",
                                  "100",
                                  "--sweep-phase",
                                  "zero",
                                  "--sweep-taper",
                                  "20",
                                  "--sweep-gap",
                                  "0.25",
                                  "-q"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<double> left = channel1(readAudioFile(path));
  ASSERT_EQ(left.size(), 96000u);
  // Peaks of the three stretches. At 48000 Hz the gap of 0.25 s is frames 0 to 11999 and the sweep
  // of 1 s is frames 12000 to 59999; --sweep-once leaves the rest of the 2 s silent.
  double before = 0.0;
  double inside = 0.0;
  double after = 0.0;
  for (size_t i = 0; i < 12000; ++i) before = std::max(before, std::fabs(left[i]));
  for (size_t i = 12000; i < 60000; ++i) inside = std::max(inside, std::fabs(left[i]));
  for (size_t i = 60002; i < left.size(); ++i) after = std::max(after, std::fabs(left[i]));
  EXPECT_EQ(before, 0.0);
  EXPECT_GT(inside, 0.49);  // level 100: half of full scale on each channel
  EXPECT_EQ(after, 0.0);
  EXPECT_EQ(left[12000], 0.0) << "the first sample of the sweep";
  // The sweep's end tapers to silence: its last samples are all but 0.
  EXPECT_LT(std::fabs(left[59999]), 1e-6);
}

}  // namespace
}  // namespace tonvale::test
