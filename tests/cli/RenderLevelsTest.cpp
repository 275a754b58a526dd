// render's closing line: each channel's peak and RMS, of the file's own
// samples, against what this test computes from the file it reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "analysis/BlockLevels.h"
#include "cli/PlayMeter.h"
#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

struct Levels {
  double peak[2] = {};
  double rms[2] = {};
};

double readLevel(const std::string& text) {
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  return std::stod(text);
}

// The figures of the line "tonvale: levels: channel 1 peak P dBFS, RMS R
// dBFS; channel 2 peak P dBFS, RMS R dBFS"; fails the test without one.
Levels printedLevels(const std::string& err) {
  Levels levels;
  const size_t start = err.find("tonvale: levels: ");
  EXPECT_NE(start, std::string::npos) << err;
  if (start == std::string::npos) return levels;
  const std::string line = err.substr(start, err.find('\n', start) - start);
  char p1[16], r1[16], p2[16], r2[16];
  EXPECT_EQ(std::sscanf(line.c_str(),
                        "tonvale: levels: channel 1 peak %15s dBFS, RMS %15s dBFS; channel 2 peak "
                        "%15s dBFS, RMS %15s dBFS",
                        p1, r1, p2, r2),
            4)
      << line;
  levels.peak[0] = readLevel(p1);
  levels.rms[0] = readLevel(r1);
  levels.peak[1] = readLevel(p2);
  levels.rms[1] = readLevel(r2);
  return levels;
}

// Straight from the file's samples: 20 log10 of the peak, and of the RMS
// plus 3.01 dB (a full-scale sine at 0 dBFS).
Levels fileLevels(const AudioFile& file) {
  Levels levels;
  for (int c = 0; c < 2; ++c) {
    double peak = 0.0;
    double sum = 0.0;
    const size_t frames = file.samples.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
      const double x = file.samples[2 * i + static_cast<size_t>(c)];
      peak = std::max(peak, std::fabs(x));
      sum += x * x;
    }
    levels.peak[c] = 20.0 * std::log10(peak);
    levels.rms[c] =
        20.0 * std::log10(std::sqrt(sum / static_cast<double>(frames)) * std::numbers::sqrt2);
  }
  return levels;
}

void expectLevel(double printed, double reference) {
  if (std::isinf(reference)) {
    EXPECT_EQ(printed, reference);
  } else {
    EXPECT_NEAR(printed, reference, 0.01);
  }
}

TEST(RenderLevels, TheClosingLineHasThePeakAndRmsOfTheFilesSamples) {
  ScratchFolder folder;
  const struct {
    const char* name;
    std::vector<std::string> options;
  } cases[] = {
      {"sine -20 dBFS", {"--a", "sine", "--a-level", "-20dB", "--a-pan", "-100"}},
      {"pink noise",
       {"--noise", "random", "--noise-filter", "pink", "--noise-level", "60", "--noise-pan", "40"}},
      {"log sweep",
       {"--sweep", "--sweep-type", "log", "--sweep-from", "20", "--sweep-to", "20k",
        "--sweep-seconds", "1"}},
      // Saturated at full scale in the PCM file, kept beyond it in the float one.
      {"beyond full scale", {"--a", "saw", "--a-level", "300", "--format", "pcm16"}},
      {"beyond full scale kept", {"--a", "saw", "--a-level", "300", "--format", "float"}},
      {"quiet pcm16", {"--a", "sine", "--a-level", "-80dB", "--format", "pcm16"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / "levels.wav";
    std::vector<std::string> arguments = {"render", path.string(), "--seconds", "1.5"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandResult result = runTonvale(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    const Levels printed = printedLevels(result.err);
    const Levels reference = fileLevels(readAudioFile(path));
    for (int ch = 0; ch < 2; ++ch) {
      SCOPED_TRACE(ch == 0 ? "channel 1" : "channel 2");
      expectLevel(printed.peak[ch], reference.peak[ch]);
      expectLevel(printed.rms[ch], reference.rms[ch]);
    }
  }
}

// -q leaves the line out, as everything but errors and the clip count; a
// render to standard output gives it too.
TEST(RenderLevels, QuietHasNoneAndStandardOutputHasIt) {
  ScratchFolder folder;
  const CommandResult quiet =
      runTonvale({"render", (folder / "q.wav").string(), "--frames", "480", "--a", "sine", "-q"});
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  const CommandResult raw = runTonvale({"render", "-", "--frames", "480", "--a", "sine"});
  ASSERT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.err,
            "tonvale: levels: channel 1 peak -26.02 dBFS, RMS -26.02 dBFS; channel 2 peak -26.02 "
            "dBFS, RMS -26.02 dBFS\n");
}

TEST(PlayMeter, TheLineNamesBothChannelsAndAClip) {
  LevelTotals one;
  one.add(ChannelLevels{1677722, 1677722.0 * 1677722.0 * 0.5 * 480}, 480);  // a -20 dBFS sine
  LevelTotals two;
  EXPECT_EQ(cli::PlayMeter::line(one, two), "peak -20.0 | -inf  RMS -20.0 | -inf dBFS");
  two.add(ChannelLevels{16777217, 16777217.0 * 16777217.0 * 480}, 480);
  EXPECT_EQ(cli::PlayMeter::line(one, two), "peak -20.0 | 0.0  RMS -20.0 | +3.0 dBFS  CLIP 2");
}

}  // namespace
}  // namespace tonvale::test
