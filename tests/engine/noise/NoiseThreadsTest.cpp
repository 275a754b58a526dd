#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/ZEBGenerator.h"
#include "engine/noise/PsRandLengths.h"
#include "engine/noise/ZEBNoiseSignal.h"

namespace tonvale {
namespace {

// The main thread rebuilds the pseudo-random sequence and reselects the MLS
// order (and changes levels and filters) while the render thread fills with all
// three signals on, without switching them off first: the worst case the
// screen avoids. Under ThreadSanitizer this shows the hand-over is race-free;
// in any build, every sample stays within what the signals can produce.
TEST(NoiseThreads, RebuildsAndReselectionsWhileRendering) {
  auto noise = makeGenerator<ZEBNoiseSignal>();
  noise->resetGenerator();
  noise->setSignalAmplitude(1.0);
  noise->setSignalAmplitudeMLS(1.0);
  noise->setSignalAmplitudePsRand(1.0);
  noise->setPanValue(-1.0);
  noise->setPanValueMLS(-1.0);
  noise->setPanValuePsRand(-1.0);
  noise->setRunningState(1);
  noise->setRunningStateMLS(1);
  noise->setRunningStatePsRand(1);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::atomic<int32_t> worstSample{0};
  std::thread render([&] {
    std::vector<int32_t> channel1(256), channel2(256);
    while (!stop.load(std::memory_order_relaxed)) {
      std::fill(channel1.begin(), channel1.end(), 0);
      std::fill(channel2.begin(), channel2.end(), 0);
      noise->fillBufferChannel1(channel1.data(), channel2.data(), 256, 1);
      for (int32_t sample : channel1) {
        if (std::abs(sample) > worstSample.load(std::memory_order_relaxed)) {
          worstSample.store(std::abs(sample), std::memory_order_relaxed);
        }
      }
      blocks.fetch_add(1, std::memory_order_relaxed);
    }
  });

  const auto start = std::chrono::steady_clock::now();
  // Enough rounds to interleave many times; shorter lengths keep the run quick
  // under the sanitizers.
  for (int round = 0; round < 200; ++round) {
    const int32_t length = kPsRandLengths[static_cast<std::size_t>(round) % 12];
    noise->setSequenceLengthPsRand(length);
    noise->setCurrentSequencePsRand();
    noise->setSequenceLengthMLS(round % 17);  // 16 is out of range: keeps and rewinds
    noise->setCurrentSequenceMLS();
    noise->setFilterType(round % 2);
    noise->setFilterTypeMLS((round / 2) % 2);
    noise->setFilterTypePsRand((round / 3) % 3);  // 2 silences the signal
    noise->setAppendZeroToMLS(round % 5 == 0);
    noise->resetGenerator();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Let the render thread see the last change before stopping (a generous
  // bound: it normally takes well under a millisecond).
  const long seen = blocks.load();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (blocks.load() < seen + 10 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  stop.store(true);
  render.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("rendered %ld blocks in %.2f s beside 200 rounds of rebuilds\n", blocks.load(),
              seconds);

  EXPECT_GT(blocks.load(), 10);
  // No sample can exceed the three signals' worst cases at full level on one
  // channel: white at most 1, 1 and 0.99; pink at most its gain times the
  // largest input times the filter's absolute impulse-response sum (each
  // section b / (1 - |a|), plus the direct and delayed terms).
  const double sections[6][2] = {{0.0555179, 0.99886}, {0.0750759, 0.99332}, {0.153852, 0.969},
                                 {0.3104856, 0.8665},  {0.5329522, 0.55},    {0.016898, 0.7616}};
  double impulseSum = 0.5362 + 0.115926;
  for (const auto& section : sections) impulseSum += section[0] / (1.0 - section[1]);
  const double bound = std::max(1.0, 0.24 * 0.5 * impulseSum) +
                       std::max(1.0, 0.087 * 1.0 * impulseSum) +
                       std::max(0.99, 0.4 * 0.99 * impulseSum);
  EXPECT_LE(worstSample.load(), bound * 16777216.0);
}

}  // namespace
}  // namespace tonvale
