#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "cli/WavHeader.h"
#include "tests/cli/CliRunner.h"

namespace tonvale::test {
namespace {

using cli::SampleFormat;

uint32_t u32(const std::vector<unsigned char>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

uint64_t u64(const std::vector<unsigned char>& bytes, size_t at) {
  return u32(bytes, at) | uint64_t{u32(bytes, at + 4)} << 32;
}

std::string tag(const std::vector<unsigned char>& bytes, size_t at) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
          bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4};
}

// The layout readers expect, field by field: PCM with a 16-byte fmt chunk;
// float (format 3) with the 18-byte fmt chunk that carries the extension size
// and a fact chunk with the frame count.
TEST(WavHeader, PlainLayout) {
  const auto pcm = cli::wavHeader(SampleFormat::Pcm24, 44100, 1000);
  ASSERT_EQ(pcm.size(), 44u);
  EXPECT_EQ(tag(pcm, 0), "RIFF");
  EXPECT_EQ(u32(pcm, 4), 36u + 6000u);
  EXPECT_EQ(tag(pcm, 8), "WAVE");
  EXPECT_EQ(tag(pcm, 12), "fmt ");
  EXPECT_EQ(u32(pcm, 16), 16u);
  EXPECT_EQ(pcm[20] | pcm[21] << 8, 1);   // PCM
  EXPECT_EQ(pcm[22] | pcm[23] << 8, 2);   // channels
  EXPECT_EQ(u32(pcm, 24), 44100u);        // rate
  EXPECT_EQ(u32(pcm, 28), 44100u * 6);    // bytes per second
  EXPECT_EQ(pcm[32] | pcm[33] << 8, 6);   // bytes per frame
  EXPECT_EQ(pcm[34] | pcm[35] << 8, 24);  // bits
  EXPECT_EQ(tag(pcm, 36), "data");
  EXPECT_EQ(u32(pcm, 40), 6000u);

  const auto floats = cli::wavHeader(SampleFormat::Float, 48000, 1000);
  ASSERT_EQ(floats.size(), 58u);
  EXPECT_EQ(u32(floats, 4), 50u + 8000u);
  EXPECT_EQ(u32(floats, 16), 18u);
  EXPECT_EQ(floats[20] | floats[21] << 8, 3);  // IEEE float
  EXPECT_EQ(floats[36] | floats[37] << 8, 0);  // no extension follows
  EXPECT_EQ(tag(floats, 38), "fact");
  EXPECT_EQ(u32(floats, 46), 1000u);
  EXPECT_EQ(tag(floats, 50), "data");
  EXPECT_EQ(u32(floats, 54), 8000u);
}

// RF64 only when the RIFF size, which counts from after itself, would pass
// 2^32 - 1: for pcm16 (4 bytes a frame, 36 bytes of header counted) the last
// plain length is (2^32 - 1 - 36) / 4 frames.
TEST(WavHeader, RF64OnlyPastFourGibibytes) {
  const int64_t lastPlain = (int64_t{0xFFFFFFFF} - 36) / 4;
  EXPECT_FALSE(cli::wavNeedsRF64(SampleFormat::Pcm16, lastPlain));
  EXPECT_TRUE(cli::wavNeedsRF64(SampleFormat::Pcm16, lastPlain + 1));
  const auto plain = cli::wavHeader(SampleFormat::Pcm16, 48000, lastPlain);
  EXPECT_EQ(tag(plain, 0), "RIFF");
  EXPECT_EQ(u32(plain, 4), 36u + static_cast<uint32_t>(lastPlain) * 4);

  const int64_t frames = int64_t{3} << 30;  // 24 GiB of float
  const auto rf64 = cli::wavHeader(SampleFormat::Float, 48000, frames);
  EXPECT_EQ(tag(rf64, 0), "RF64");
  EXPECT_EQ(u32(rf64, 4), 0xFFFFFFFFu);
  EXPECT_EQ(tag(rf64, 12), "ds64");
  EXPECT_EQ(u32(rf64, 16), 28u);
  EXPECT_EQ(u64(rf64, 20), rf64.size() - 8 + static_cast<uint64_t>(frames) * 8);  // RIFF size
  EXPECT_EQ(u64(rf64, 28), static_cast<uint64_t>(frames) * 8);                    // data size
  EXPECT_EQ(u64(rf64, 36), static_cast<uint64_t>(frames));                        // frames
  EXPECT_EQ(tag(rf64, rf64.size() - 8), "data");
  EXPECT_EQ(u32(rf64, rf64.size() - 4), 0xFFFFFFFFu);
}

// A short file in the RF64 layout, which libsndfile and sox read without a
// complaint: the same header a render past 4 GiB starts with.
TEST(WavHeader, RF64IsReadable) {
  ScratchFolder folder;
  const auto path = folder / "rf64.wav";
  constexpr int64_t kFrames = 3;
  auto bytes = cli::wavHeader(SampleFormat::Pcm16, 48000, kFrames, true);
  for (const int sample : {100, -100, 200, -200, 300, -300}) {
    const auto bits = static_cast<uint16_t>(sample);  // two's complement, little-endian
    bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
    bytes.push_back(static_cast<unsigned char>(bits >> 8));
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const AudioFile file = readAudioFile(path);
  EXPECT_EQ(file.sampleRate, 48000);
  ASSERT_EQ(file.ints.size(), 6u);
  EXPECT_EQ(file.ints[4] >> 16, 300);
  const CommandResult sox = runProgram({"sox", path.string(), "-n", "stat"});
  EXPECT_EQ(sox.status, 0) << sox.err;
  EXPECT_EQ(sox.err.find("WARN"), std::string::npos) << sox.err;
}

}  // namespace
}  // namespace tonvale::test
