#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/TwoPi.h"
#include "tests/engine/periodic/PeriodicFixture.h"

namespace tonvale::test {
namespace {

// The screen's operations arrive on the main thread while the render thread
// fills: nothing may tear, nothing may wait on the render side, and once the
// main thread stops, the relation it last asked for holds.
TEST(PeriodicThreads, OperationsDuringFillsKeepTheLastRelation) {
  PeriodicRig rig;
  auto& g = *rig.generator;
  g.setPanValue(-1.0);
  g.setPanValue2(1.0);
  g.resetGenerator();
  rig.startA();
  rig.startB();

  std::atomic<bool> stop{false};
  std::atomic<long> fills{0};
  std::thread render([&] {
    std::vector<int32_t> left(256), right(256);
    while (!stop.load()) {
      g.fillBufferChannel1(left.data(), right.data(), 256, 1);
      fills.fetch_add(1);
    }
  });
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20000; ++i) {
    g.setInitialPhaseB((i % 7) * 0.1 - 0.3);
    g.setFundamentalFrequency(500.0 + i % 11, i % 2);
    rig.switchTo(i % 2, static_cast<int32_t>(i % 4));
    g.switchSignalOn(1, i % 5 != 0);
  }
  // The last word: two sines at 1 kHz, B a quarter behind.
  g.setFundamentalFrequency(1000.0, 0);
  g.setFundamentalFrequency(1000.0, 1);
  rig.switchTo(0, ZEBPeriodicSignal::kSine);
  rig.switchTo(1, ZEBPeriodicSignal::kSine);
  g.setInitialPhaseB(0.25);
  g.setRunningState(0);
  g.setRunningState2(false);
  g.startGeneratorForSignal(1);  // both off: a reset, exact increments
  rig.startA();
  rig.startB();
  // Let the render thread take up anything still queued.
  const long seen = fills.load();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fills.load() < seen + 4 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  stop.store(true);
  render.join();
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("20000 operation rounds against %ld fills in %.3f s\n", fills.load(), took);
  ASSERT_GE(fills.load(), seen + 4) << "the render thread stalled";

  const double lag = g.phase(0) - g.phase(1);
  const double quarter = kTwoPi / 4.0;
  EXPECT_NEAR(std::remainder(lag - quarter, kTwoPi), 0.0, 1e-9);
}

}  // namespace
}  // namespace tonvale::test
