#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "platform/MainThreadQueue.h"

namespace tonvale {
namespace {

using Clock = std::chrono::steady_clock;

// What the main thread sees of the render threads' notices.
struct Received {
  std::thread::id mainThread;
  std::vector<uint64_t> payloads;
  bool offMainThread = false;
  static void record(void* context, uint64_t payload) {
    auto* received = static_cast<Received*>(context);
    if (std::this_thread::get_id() != received->mainThread) received->offMainThread = true;
    received->payloads.push_back(payload);
  }
};

TEST(MainThreadQueueThreads, PostsFromOtherThreadsArriveOnTheMainThreadInOrder) {
  constexpr uint64_t kCalls = 20000;
  constexpr uint64_t kNoticesPerRenderThread = 20000;
  constexpr int kRenderThreads = 2;
  MainThreadQueue queue;
  const std::thread::id mainThread = std::this_thread::get_id();

  std::vector<uint64_t> callOrder;
  bool callOffMainThread = false;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    for (uint64_t i = 0; i < kCalls; ++i) {
      auto argument = std::make_unique<uint64_t>(i);
      queue.post([&, argument = std::move(argument)] {
        if (std::this_thread::get_id() != mainThread) callOffMainThread = true;
        callOrder.push_back(*argument);
      });
    }
    workerDone = true;
  });

  // Each render thread posts as fast as it can, so the ring fills now and then;
  // it notes which notices were taken (the payload names thread and number).
  Received received{mainThread, {}, false};
  std::vector<std::vector<uint64_t>> accepted(kRenderThreads);
  std::atomic<int> renderThreadsDone{0};
  std::vector<std::thread> renderThreads;
  for (int t = 0; t < kRenderThreads; ++t) {
    accepted[t].reserve(kNoticesPerRenderThread);
    renderThreads.emplace_back([&, t] {
      for (uint64_t i = 0; i < kNoticesPerRenderThread; ++i) {
        const uint64_t payload = (static_cast<uint64_t>(t) << 32) | i;
        if (queue.postFromRenderThread(&Received::record, &received, payload)) {
          accepted[t].push_back(payload);
        }
        // Now and then give the main thread a moment, so that both full and
        // free rings are met.
        if (i % 64 == 63) std::this_thread::yield();
      }
      ++renderThreadsDone;
    });
  }

  // The main loop; a generous deadline, since only a stalled machine is slow.
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(120);
  size_t drains = 0;
  for (;;) {
    const bool producersDone = workerDone && renderThreadsDone == kRenderThreads;
    const size_t ran = queue.drain();
    ++drains;
    if (producersDone && ran == 0) break;  // everything posted before has now run
    if (Clock::now() > deadline) break;
    if (ran == 0) std::this_thread::yield();
  }
  worker.join();
  for (auto& thread : renderThreads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%zu drains in %.3f s; %llu of %llu render notices dropped (ring full)\n", drains,
              seconds, static_cast<unsigned long long>(queue.droppedRenderNotices()),
              static_cast<unsigned long long>(kRenderThreads) * kNoticesPerRenderThread);

  ASSERT_LT(Clock::now(), deadline) << "not drained within 120 s";
  EXPECT_FALSE(callOffMainThread);
  EXPECT_FALSE(received.offMainThread);
  ASSERT_EQ(callOrder.size(), kCalls);
  for (uint64_t i = 0; i < kCalls; ++i) ASSERT_EQ(callOrder[i], i);

  // Every accepted notice arrived once, each thread's in its own order, and
  // every refused one was counted.
  size_t acceptedTotal = 0;
  for (int t = 0; t < kRenderThreads; ++t) {
    std::vector<uint64_t> fromThread;
    for (uint64_t payload : received.payloads) {
      if ((payload >> 32) == static_cast<uint64_t>(t)) fromThread.push_back(payload);
    }
    EXPECT_EQ(fromThread, accepted[t]) << "render thread " << t;
    acceptedTotal += accepted[t].size();
  }
  EXPECT_EQ(received.payloads.size(), acceptedTotal);
  EXPECT_EQ(acceptedTotal + queue.droppedRenderNotices(), kRenderThreads * kNoticesPerRenderThread);
}

}  // namespace
}  // namespace tonvale
