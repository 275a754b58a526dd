/*
 * Runs the tonvale program's render command and checks what a caller sees: the exit status, the
 * lines on standard error, and the audio, read back from the file or taken from standard output.
 * The tests hold render to three statuses: 0 for a finished render, 2 for arguments it refuses and
 * 1 for a target it cannot write. Tests that write files use a scratch folder of their own, so its
 * listing also shows whether a failed run left something behind. Expected samples are worked out
 * from level, pan and sample format, mostly to the exact integer.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/TwoPi.h"
#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

TEST(RenderCommand, RefusesBadValuesWithOneLineAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string mention;  // the message names the accepted range or the fix
  };
  // Several values sit just past a limit: 24001 Hz is one above half of the 48000 Hz default rate,
  // and 44.1005k is 44100.5, which is not a whole number.
  const std::vector<Case> cases = {
      {{"--a", "wobble"}, "sine, rect, triangle, saw"},
      {{"--a", "sine", "--a-freq", "24001"}, "0 to 24000 Hz"},
      {{"--a", "sine", "--a-freq", "-1"}, "half the sample rate"},
      {{"--a", "sine", "--a-freq", "1e3x"}, "frequency"},
      {{"--a", "sine", "--a-level", "1001"}, "0 to 1000"},
      {{"--a", "sine", "--a-level", "21dB"}, "+20dB"},
      {{"--a", "sine", "--a-pan", "101"}, "-100"},
      {{"--b", "rect", "--b-duty", "0"}, "1 to 99"},
      {{"--b", "sine", "--b-phase", "181"}, "-180 to 180"},
      {{"--a", "sine", "--rate", "100"}, "1000 to 768000"},
      {{"--a", "sine", "--rate", "44.1005k"}, "whole number"},
      {{"--a", "sine", "--format", "pcm8"}, "pcm16, pcm24, pcm32"},
      {{"--a", "sine", "--frames", "0"}, "1 to"},
      {{"--a", "sine", "--frames", "10", "--seconds", "1"}, "cannot go with"},
      {{"--a", "sine", "--no-such-option"}, "--no-such-option"},
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"render", (folder / "out.wav").string()};
    // A case without --frames gets a short length, so that a missing length is not what render
    // complains about. Cases with --frames keep their own: adding --seconds to "--frames 0" would
    // bring the "cannot go with" refusal into play.
    if (std::find(c.arguments.begin(), c.arguments.end(), "--frames") == c.arguments.end()) {
      arguments.insert(arguments.end(), {"--seconds", "0.01"});
    }
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const auto result = runTonvale(arguments);
    EXPECT_EQ(result.status, 2) << c.mention << ": " << result.err;
    EXPECT_EQ(lineCount(result.err), 1u) << result.err;
    EXPECT_NE(result.err.find(c.mention), std::string::npos) << result.err;
    // The folder is shared by all cases, so a file left by one would fail this check in the later
    // ones too.
    EXPECT_TRUE(folder.entries().empty()) << c.mention;
  }
  const auto noLength = runTonvale({"render", (folder / "out.wav").string(), "--a", "sine"});
  EXPECT_EQ(noLength.status, 2);
  EXPECT_NE(noLength.err.find("--seconds"), std::string::npos);
  const auto badType = runTonvale({"render", (folder / "out.mp3").string(), "--frames", "9"});
  EXPECT_EQ(badType.status, 2);
  EXPECT_NE(badType.err.find(".wav, .flac or .aiff"), std::string::npos);
  // FLAC stores integer samples only, so an explicit float format is refused rather than
  // converted.
  const auto flacFloat =
      runTonvale({"render", (folder / "out.flac").string(), "--frames", "9", "--format", "float"});
  EXPECT_EQ(flacFloat.status, 2);
  EXPECT_TRUE(folder.entries().empty());
}

TEST(RenderCommand, SineFileHoldsTheExactSamples) {
  ScratchFolder folder;
  const auto path = folder / "sine.wav";
  const auto result = runTonvale({"render", path.string(), "--frames", "4800", "--a", "sine",
                                  "--a-freq", "1000", "--a-level", "100", "--a-pan", "-100"});
  ASSERT_EQ(result.status, 0) << result.err;
  const AudioFile file = readAudioFile(path);
  // Neither --rate nor --format was given, so these checks pin the defaults: 48000 Hz and float.
  EXPECT_EQ(file.sampleRate, 48000);
  EXPECT_EQ(file.channels, 2);
  EXPECT_EQ(file.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
  ASSERT_EQ(file.samples.size(), 9600u);
  for (int k = 0; k < 4800; ++k) {
    // Level 100 panned fully to channel 1: full scale there, nothing on 2.
    const double expected = std::trunc(std::sin(kTwoPi * 1000.0 * k / 48000.0) * 16777216.0);
    // Scaling by 2^24 makes one unit one step of an 8.24 sample, so the tolerance is a single
    // step. At k = 12 the phase is 1000 x 12 / 48000, a quarter cycle, and 16777216 is expected.
    ASSERT_NEAR(file.samples[size_t{2} * k] * 16777216.0, expected, 1.0) << "frame " << k;
    ASSERT_EQ(file.samples[2 * k + 1], 0.0) << "frame " << k;
  }
}

TEST(RenderCommand, LevelsInDecibelsAndPcmRounding) {
  ScratchFolder folder;
  const auto path = folder / "rect.wav";
  // -6.0206 dB is a level of one half; at centre each channel carries a quarter.
  const auto result = runTonvale({"render", path.string(), "--frames", "96", "--a", "rect",
                                  "--a-level", "-6.0205999dB", "--format", "pcm16"});
  ASSERT_EQ(result.status, 0) << result.err;
  const AudioFile file = readAudioFile(path);
  EXPECT_EQ(file.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  // libsndfile puts a 16-bit sample in the upper half of the int it reads, hence the shift by 16.
  EXPECT_EQ(file.ints[0] >> 16, 8192);    // +0.25 of 32768
  EXPECT_EQ(file.ints[60] >> 16, -8192);  // frame 30: the low half of the period
}

TEST(RenderCommand, FullScaleSaturatesInPcmAndIsKeptInFloat) {
  ScratchFolder folder;
  for (const std::string format : {"pcm24", "float"}) {
    const auto path = folder / ("loud-" + format + ".wav");
    const auto result = runTonvale({"render", path.string(), "--frames", "48", "--a", "rect",
                                    "--a-level", "300", "--format", format});
    ASSERT_EQ(result.status, 0) << result.err;
    // Level 300 at centre gives each channel 1.5, so every sample of the rectangle is too large:
    // 48 frames x 2 channels = 96.
    EXPECT_NE(result.err.find("96 samples went beyond full scale"), std::string::npos)
        << result.err;
    const AudioFile file = readAudioFile(path);
    if (format == "float") {
      EXPECT_DOUBLE_EQ(file.samples[0], 1.5);
    } else {
      // The 24-bit range is not symmetric: the high half stops at 2^23 - 1, the low half, here
      // frame 47, at -2^23.
      EXPECT_EQ(file.ints[0] >> 8, 8388607);
      EXPECT_EQ(file.ints[94] >> 8, -8388608);
    }
  }
}

TEST(RenderCommand, RawOutputIsInterleavedLittleEndian) {
  const auto result = runTonvale({"render", "-", "--frames", "3", "--a", "rect", "--a-level", "100",
                                  "--a-pan", "100", "--format", "pcm24"});
  ASSERT_EQ(result.status, 0) << result.err;
  ASSERT_EQ(result.out.size(), 3u * 2 * 3);
  // Without the unsigned cast, a byte of 0xff could turn into -1 when widened and set all the
  // upper bits of the assembled sample.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(result.out[i]); };
  // Channel 1 silent, channel 2 at full scale, saturated to 0x7fffff.
  EXPECT_EQ(byte(0) | byte(1) << 8 | byte(2) << 16, 0);
  EXPECT_EQ(byte(3) | byte(4) << 8 | byte(5) << 16, 0x7fffff);
  const auto floats = runTonvale({"render", "-", "--frames", "2", "--a", "saw"});
  ASSERT_EQ(floats.out.size(), 2u * 2 * 4);
  float first = 0;
  std::memcpy(&first, floats.out.data(), 4);
  // The default level gives -0.05 per channel at centre: -0.05 x 16777216 = -838860.8, cut toward
  // zero. A float holds that integer exactly, so equality is a fair test.
  EXPECT_EQ(first, -838860.0f / 16777216.0f);  // the 8.24 sample, exactly
}

TEST(RenderCommand, FlacAndAiffByExtension) {
  ScratchFolder folder;
  // The last name covers both the short extension and upper case.
  for (const std::string name : {"x.flac", "x.aiff", "x.AIF"}) {
    const auto result = runTonvale({"render", (folder / name).string(), "--frames", "100", "--a",
                                    "triangle", "--rate", "44100"});
    ASSERT_EQ(result.status, 0) << name << ": " << result.err;
    const AudioFile file = readAudioFile(folder / name);
    EXPECT_EQ(file.sampleRate, 44100) << name;
    EXPECT_EQ(file.samples.size(), 200u) << name;
  }
  // With no --format, FLAC gets 24-bit samples instead of the float default seen with WAV.
  EXPECT_EQ(readAudioFile(folder / "x.flac").format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
}

TEST(RenderCommand, UnwritableTargetFailsWithStatus1) {
  ScratchFolder folder;
  const auto missing = runTonvale(
      {"render", (folder / "no" / "such" / "dir.wav").string(), "--frames", "10", "--a", "sine"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot write"), std::string::npos) << missing.err;
  // A folder in the way of the target: nothing is written, the folder stays.
  std::filesystem::create_directory(folder / "taken.wav");
  const auto taken =
      runTonvale({"render", (folder / "taken.wav").string(), "--frames", "10", "--a", "sine"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_EQ(lineCount(taken.err), 1u) << taken.err;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.wav"));
  // The exact listing also shows that no temporary file stayed behind and that the first run did
  // not create the missing parent folders.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.wav"});
}

}  // namespace
}  // namespace tonvale::test
