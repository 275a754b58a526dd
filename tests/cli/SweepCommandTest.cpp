#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

TEST(SweepCommand, RefusesBadValuesWithOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mention;  // the message names the accepted range or the fix
  };
  const std::vector<Case> cases = {
      {{"--sweep-to", "24001"}, "0 to 24000 Hz"},
      {{"--sweep-from", "-1"}, "half the sample rate"},
      {{"--sweep-from", "20kk"}, "frequency"},
      {{"--sweep-to", "30000", "--rate", "44100"}, "0 to 22050 Hz"},
      {{"--sweep-type", "cubic"}, "lin, log"},
      {{"--sweep-direction", "sideways"}, "up, down, up-down, down-up"},
      {{"--sweep-samples", "1"}, "2 to 2147483647"},
      {{"--sweep-samples", "2147483648"}, "2 to 2147483647"},
      {{"--sweep-seconds", "0.00001"}, "2 to 2147483647 samples"},
      {{"--sweep-seconds", "50000"}, "2 to 2147483647 samples"},
      {{"--sweep-seconds", "-1"}, "seconds"},
      {{"--sweep-seconds", "1", "--sweep-samples", "100"}, "cannot go with"},
      {{"--sweep-level", "1001"}, "0 to 1000"},
      {{"--sweep-pan", "-101"}, "-100"},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"render", (folder / "out.wav").string(), "--frames", "100",
                                       "--sweep"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = runTonvale(arguments);
    EXPECT_EQ(result.status, 2) << c.mention << ": " << result.err;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(c.mention), std::string::npos) << result.err;
    EXPECT_TRUE(folder.entries().empty()) << c.mention;
  }
}

// The phase in cycles at a sweep position, from the frequency the position
// carries: f1 + (f2 - f1) t / (N - 1) for the linear sweep (t in samples), and
// f1 r^(t / T) for the logarithmic one (t in seconds), integrated over t.
struct SweepShape {
  bool logarithmic;
  double f1;
  double f2;
  double samples;  // N
  double rate;
  double cycles(double position) const {
    if (!logarithmic)
      return (f1 * position + (f2 - f1) * position * position / (2 * (samples - 1))) / rate;
    const double seconds = samples / rate;
    const double ratio = f2 / f1;
    return seconds * f1 / std::log(ratio) * std::pow(ratio, position / rate / seconds);
  }
};

int zeroCrossings(const std::vector<double>& channel, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if ((channel[i - 1] < 0.0) != (channel[i] < 0.0)) ++crossings;
  }
  return crossings;
}

std::vector<double> channelOf(const AudioFile& file, int channel) {
  std::vector<double> samples;
  for (auto i = static_cast<size_t>(channel); i < file.samples.size(); i += 2) {
    samples.push_back(file.samples[i]);
  }
  return samples;
}

// Compares the zero crossings of each 960-frame window of a one-way run of
// frames with twice the cycles the phase passes through there. A window can
// cut a half cycle at either end, so the count may be off by up to 2.
void expectCrossings(const std::vector<double>& channel, const SweepShape& shape, size_t first,
                     size_t frames, bool rising) {
  constexpr size_t kWindow = 960;
  for (size_t from = first; from + kWindow <= first + frames; from += kWindow) {
    const auto position = [&](size_t frame) {
      const auto step = static_cast<double>(frame - first);
      return rising ? step : shape.samples - 1 - step;
    };
    const double expected =
        2.0 * std::abs(shape.cycles(position(from + kWindow - 1)) - shape.cycles(position(from)));
    EXPECT_NEAR(zeroCrossings(channel, from, from + kWindow), expected, 2.0)
        << "frames " << from << " to " << from + kWindow;
  }
}

TEST(SweepCommand, RendersTheSweepItWasAskedFor) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    SweepShape shape;
    std::vector<bool> runs;  // the one-way runs in order: rising or falling
    bool once;
  };
  const std::vector<Case> cases = {
      {"linear up once",
       {"--sweep-from", "500", "--sweep-to", "8000", "--sweep-samples", "9600", "--sweep-once"},
       {false, 500, 8000, 9600, 48000},
       {true},
       true},
      {"logarithmic down, repeating",
       {"--sweep-type", "log", "--sweep-direction", "down", "--sweep-from", "500", "--sweep-to",
        "8000", "--sweep-samples", "9600"},
       {true, 500, 8000, 9600, 48000},
       {false},
       false},
      {"linear down-up once, in seconds at 44.1 kHz",
       {"--rate", "44100", "--sweep-direction", "down-up", "--sweep-from", "8000", "--sweep-to",
        "600", "--sweep-seconds", "0.2", "--sweep-once"},
       {false, 8000, 600, 8820, 44100},  // 0.2 s x 44100 Hz
       {false, true},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const auto path = folder / "sweep.wav";
    const auto sweepFrames = static_cast<size_t>(c.shape.samples) * c.runs.size();
    std::vector<std::string> arguments{
        "render",  path.string(),   "--frames", std::to_string(sweepFrames + 3000),
        "--sweep", "--sweep-level", "100",      "--sweep-pan",
        "-100"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const auto result = runTonvale(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const AudioFile file = readAudioFile(path);
    EXPECT_EQ(file.sampleRate, static_cast<int>(c.shape.rate));
    const std::vector<double> left = channelOf(file, 0);
    const std::vector<double> right = channelOf(file, 1);
    ASSERT_EQ(left.size(), sweepFrames + 3000);

    EXPECT_EQ(right, std::vector<double>(right.size(), 0.0)) << "panned to channel 1 only";
    // Level 100 there: full scale, reached to within the sampling of the sine.
    const double peak = std::abs(*std::max_element(
        left.begin(), left.end(), [](double a, double b) { return std::abs(a) < std::abs(b); }));
    EXPECT_GT(peak, 0.999);
    EXPECT_LE(peak, 1.0);
    for (size_t run = 0; run < c.runs.size(); ++run) {
      SCOPED_TRACE(run);
      const auto length = static_cast<size_t>(c.shape.samples);
      // Leave out the last position of the logarithmic sweep, which by the
      // rounding of its steps is played once or twice.
      expectCrossings(left, c.shape, run * length, length - 1, c.runs[run]);
    }
    const std::vector<double> after(left.begin() + static_cast<long>(sweepFrames) + 1, left.end());
    if (c.once) {
      EXPECT_EQ(after, std::vector<double>(after.size(), 0.0)) << "silent after a single sweep";
    } else {
      EXPECT_GT(zeroCrossings(left, sweepFrames + 1, left.size()), 100) << "starts over";
    }
  }
}

TEST(SweepCommand, DefaultsAreAnEndlessLinearSweepFrom0To10kHzAt10Percent) {
  ScratchFolder folder;
  const auto path = folder / "default.wav";
  const auto result = runTonvale({"render", path.string(), "--frames", "96000", "--sweep"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<double> left = channelOf(readAudioFile(path), 0);
  const SweepShape shape{false, 0.0, 10000.0, 48000, 48000};
  expectCrossings(left, shape, 0, 48000, true);
  expectCrossings(left, shape, 48000, 48000, true);
  // Level 10 at centre pan: 0.05 on each channel.
  double peak = 0.0;
  for (double sample : left) peak = std::max(peak, std::abs(sample));
  EXPECT_NEAR(peak, 0.05, 0.05 * 0.001);
}

}  // namespace
}  // namespace tonvale::test
