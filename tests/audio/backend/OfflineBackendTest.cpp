/*
 * Checks that blocks pulled from the offline unit carry exactly the samples the signal mix renders
 * directly, whatever the block sizes, and that a pull is refused without a running unit or above
 * the slice. Both ways build their own rig from the same options, so they start alike and any
 * difference comes from the path between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/backend/OfflineBackend.h"
#include "cli/CommandLineDevice.h"
#include "cli/SignalRig.h"

namespace tonvale {
namespace {

cli::SignalOptions everySignal() {
  cli::SignalOptions options;
  options.periodic.a.waveform = 0;
  options.periodic.b.waveform = 1;
  options.periodic.b.frequency = 333.0;
  options.noise.kind = cli::NoiseOptions::Kind::mls;
  options.noise.filterType = 1;
  options.sweep.on = true;
  options.sweep.type = 1;
  options.sweep.bottomFrequency = 20.0;
  return options;
}

// The signals pulled through the device on the offline unit, in blocks of
// the given sizes taken in turn, as interleaved frames.
std::vector<int32_t> pullThroughDevice(const std::vector<uint32_t>& blocks, uint32_t total) {
  cli::SignalRig rig(everySignal(), 48000.0);
  OfflineBackend backend(4096);
  cli::CommandLineDevice output(backend, std::string(), 48000.0);
  output.device().addDataSource(&rig);
  // Until this call a pull answers kAudioSessionNotActiveError, as the second test shows.
  output.device().setIsRunning(true);
  std::vector<int32_t> frames;
  for (std::size_t i = 0; frames.size() < 2 * std::size_t{total}; ++i) {
    const uint32_t block = blocks[i % blocks.size()];
    const int32_t* channel1 = nullptr;
    const int32_t* channel2 = nullptr;
    EXPECT_EQ(backend.pull(block, channel1, channel2), kNoErr);
    for (uint32_t f = 0; f < block; ++f) {
      frames.push_back(channel1[f]);
      frames.push_back(channel2[f]);
    }
  }
  // Whole blocks are pulled, so the last can run past the total: sizes 1, 1023, 1025, 3000 and 7
  // in turn stop at 20217 frames, and the 217 extra are cut to make the vectors comparable.
  frames.resize(2 * std::size_t{total});
  return frames;
}

TEST(OfflineBackend, PullingGivesWhatTheMixGivesWhateverTheBlocks) {
  constexpr uint32_t kTotal = 20000;
  // The mix straight into interleaved frames, as files were written before
  // the device stood between.
  cli::SignalRig direct(everySignal(), 48000.0);
  std::vector<int32_t> expected(2 * std::size_t{kTotal}, 0);
  for (uint32_t done = 0; done < kTotal; done += 4096) {
    // The last piece is the remainder: 20000 - 4 * 4096 = 3616 frames.
    const auto frames = static_cast<int32_t>(std::min<uint32_t>(4096, kTotal - done));
    direct.render(expected.data() + 2 * std::size_t{done},
                  expected.data() + 2 * std::size_t{done} + 1, frames, 2);
  }
  EXPECT_EQ(pullThroughDevice({4096}, kTotal), expected);
  EXPECT_EQ(pullThroughDevice({1, 1023, 1025, 3000, 7}, kTotal), expected);
}

TEST(OfflineBackend, TheUnitMustBeStartedAndTheBlockWithinItsSlice) {
  OfflineBackend backend(64);
  const int32_t* channel1 = nullptr;
  const int32_t* channel2 = nullptr;
  EXPECT_NE(backend.pull(16, channel1, channel2), kNoErr);  // no unit yet
  cli::CommandLineDevice output(backend, std::string(), 44100.0);
  EXPECT_EQ(output.device().sampleRate(), 44100.0);
  EXPECT_EQ(backend.pull(16, channel1, channel2), kAudioSessionNotActiveError);
  output.device().setIsRunning(true);
  EXPECT_EQ(backend.pull(16, channel1, channel2), kNoErr);
  // The unit is running by now, so only the size, one frame over the slice of 64, can be the
  // reason for the refusal.
  EXPECT_EQ(backend.pull(65, channel1, channel2), kAudioUnitInvalidProperty);
}

}  // namespace
}  // namespace tonvale
