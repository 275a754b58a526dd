// The render thread writes while the main thread reads: every copy that the
// tap hands out is a stretch the writer wrote, whole, never a mix of two laps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "analysis/OutputTap.h"

namespace tonvale {
namespace {

TEST(OutputTapThreads, CopiesAreWholeWhileTheWriterLapsTheRing) {
  OutputTap tap;
  tap.setSamplesWanted(true);
  // A ramp of 2^20 frames, written again and again as fast as the writer can:
  // fast enough to lap the ring during a copy now and then.
  constexpr int32_t kRampFrames = 1 << 20;
  std::vector<int32_t> rampOne(kRampFrames + 8192);
  std::vector<int32_t> rampTwo(rampOne.size());
  for (size_t i = 0; i < rampOne.size(); ++i) {
    rampOne[i] = static_cast<int32_t>(i % kRampFrames);
    rampTwo[i] = ~rampOne[i];
  }
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    std::mt19937 random(11);
    std::uniform_int_distribution<int32_t> blockSize(1, 8192);
    int32_t next = 0;
    while (writing.load(std::memory_order_relaxed)) {
      const int32_t frames = blockSize(random);
      tap.write(&rampOne[static_cast<size_t>(next)], &rampTwo[static_cast<size_t>(next)], frames,
                1);
      next = (next + frames) % kRampFrames;
    }
  });
  // Stopped and joined however the test ends, a failed assertion included.
  struct Join {
    std::atomic<bool>& writing;
    std::thread& writer;
    ~Join() {
      writing.store(false);
      writer.join();
    }
  } join{writing, writer};
  std::vector<int32_t> one(OutputTap::kLongestCopy);
  std::vector<int32_t> two(OutputTap::kLongestCopy);
  int whole = 0;
  int refused = 0;
  LevelTotals a;
  LevelTotals b;
  // Until 200 copies stood, with a generous deadline for a slow machine: a
  // short copy, which the writer seldom overtakes, then one as long as a copy
  // may be, which it often does.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (uint64_t attempt = 0; whole < 200 && std::chrono::steady_clock::now() < deadline;
       ++attempt) {
    const uint32_t frames = attempt % 2 == 0 ? 4096 : OutputTap::kLongestCopy;
    if (tap.copyLatest(one.data(), two.data(), frames) == 0) {
      ++refused;
      continue;
    }
    for (uint32_t i = 1; i < frames; ++i) {
      ASSERT_EQ(one[i], (one[i - 1] + 1) % kRampFrames) << "copy " << whole << " frame " << i;
      ASSERT_EQ(two[i], ~one[i]) << "copy " << whole << " frame " << i;
    }
    ++whole;
    tap.takeLevels(a, b);
  }
  EXPECT_EQ(whole, 200) << "the copies hardly ever stood";
  std::printf("%d copies stood, %d were overtaken by the writer and refused\n", whole, refused);
}

}  // namespace
}  // namespace tonvale
