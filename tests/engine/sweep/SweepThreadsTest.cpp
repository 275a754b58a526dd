#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/sweep/QueuedSweepEndNotifier.h"
#include "platform/MainThreadQueue.h"
#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

// Counts what the render thread posts before handing it to the queue.
class CountingPoster final : public SweepEndNotifier {
 public:
  explicit CountingPoster(MainThreadQueue& queue) : inner_(queue) {}
  void postSweepEnd(ZEKSweptSineDelegate* delegate, ZEBSweptSine* sweep) noexcept override {
    posted.fetch_add(1, std::memory_order_relaxed);
    inner_.postSweepEnd(delegate, sweep);
  }
  std::atomic<int> posted{0};

 private:
  QueuedSweepEndNotifier<MainThreadQueue> inner_;
};

// The sweep screen's part: on the end of a sweep, on the main thread, count it
// and (unlike the screen) switch the sweep on again for the next one.
class RestartingDelegate final : public ZEKSweptSineDelegate {
 public:
  void sweepDidEnd(ZEBSweptSine* sweep) override {
    ++notices;
    if (std::this_thread::get_id() != mainThread) ++offThread;
    sweep->setRunningState(1);
  }
  std::thread::id mainThread = std::this_thread::get_id();
  int notices = 0;
  int offThread = 0;
};

uint32_t testSeed() {
  if (const char* text = std::getenv("TONVALE_TEST_SEED")) {
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  }
  return std::random_device{}();
}

// The main thread changes frequencies, duration, type and direction while
// another thread renders short single sweeps that end again and again; every
// end reaches the main thread exactly once.
TEST(SweepThreads, ParameterChangesWhileRenderingAndEndsAreNoticed) {
  const uint32_t seed = testSeed();
  SCOPED_TRACE(testing::Message() << "seed " << seed << " (TONVALE_TEST_SEED to repeat)");
  std::mt19937 random(seed);

  SweepSetup setup;
  setup.samples = 300;
  setup.repeat = false;
  auto sweep = makeSweep(setup);
  MainThreadQueue queue;
  CountingPoster poster(queue);
  RestartingDelegate delegate;
  sweep->setDelegate(&delegate);
  sweep->setSweepEndNotifier(&poster);

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread render([&] {
    std::vector<int32_t> left(1024), right(1024);  // blocks of 37 to 545 frames
    const MixSources mix{nullptr, sweep.get(), nullptr, nullptr};
    for (int32_t size = 1; !stop.load(std::memory_order_relaxed); size = size % 509 + 37) {
      mixOutput(mix, left.data(), right.data(), size, 1);
      blocks.fetch_add(1, std::memory_order_relaxed);
    }
  });

  constexpr int kWantedNotices = 1000;
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::seconds(120);  // generous: TSan is slow
  std::uniform_int_distribution<int> pick(0, 5);
  while (delegate.notices < kWantedNotices && std::chrono::steady_clock::now() < deadline) {
    switch (pick(random)) {
      case 0:
        sweep->setBottomFrequency(std::uniform_real_distribution<double>(0.0, 2000.0)(random));
        break;
      case 1:
        sweep->setTopFrequency(std::uniform_real_distribution<double>(100.0, 24000.0)(random));
        break;
      case 2:
        sweep->setSweepDuration(std::uniform_int_distribution<int32_t>(2, 600)(random));
        break;
      case 3:
        sweep->setSweepDirection(std::uniform_int_distribution<int32_t>(0, 3)(random));
        break;
      case 4:
        sweep->setSweepType(std::uniform_int_distribution<int32_t>(0, 1)(random));
        break;
      default:
        sweep->setSignalAmplitude(std::uniform_real_distribution<double>(0.0, 1.0)(random));
        break;
    }
    queue.drain();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop.store(true);
  render.join();
  queue.drain();  // what the render thread posted before it stopped
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d sweep ends noticed in %.2f s over %ld rendered blocks\n", delegate.notices,
              seconds, blocks.load());

  EXPECT_GE(delegate.notices, kWantedNotices) << "within the deadline";
  EXPECT_EQ(delegate.notices, poster.posted.load()) << "every end reaches the main thread once";
  EXPECT_EQ(delegate.offThread, 0);
  EXPECT_EQ(queue.droppedRenderNotices(), 0u);
}

}  // namespace
}  // namespace tonvale::test
