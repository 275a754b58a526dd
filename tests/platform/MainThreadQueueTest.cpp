/*
 * Checks on one thread how the queue defers work until drain() is called. Ordinary calls own their
 * captured arguments, while notices from the render thread carry a function pointer, a context and
 * a number through a ring of fixed capacity. A drain runs the notices first and then the calls,
 * and returns how many it ran. Whatever is posted during a drain waits for the next one, and a
 * full ring refuses notices and counts them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainThreadQueue.h"

namespace tonvale {
namespace {

// The context pointer handed over with a notice leads the static function back to this object, so
// the log must outlive the drain that runs it.
struct NoticeLog {
  std::vector<uint64_t> payloads;
  static void record(void* context, uint64_t payload) {
    static_cast<NoticeLog*>(context)->payloads.push_back(payload);
  }
};

TEST(MainThreadQueue, CallsRunInOrderAtTheDrainNotBefore) {
  MainThreadQueue queue;
  std::vector<int> ran;
  for (int i = 0; i < 5; ++i) queue.post([&ran, i] { ran.emplace_back(i); });
  EXPECT_TRUE(ran.empty()) << "a post ran before the drain";
  EXPECT_EQ(queue.drain(), 5u);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainThreadQueue, ArgumentStaysAliveUntilItsCallHasRun) {
  MainThreadQueue queue;
  std::weak_ptr<std::string> watch;
  std::string seen;
  {
    auto argument = std::make_shared<std::string>("sweep ended");
    watch = argument;
    queue.post([argument, &seen] { seen = *argument; });
  }  // the poster's reference is gone
  // Only the queued call can still own the string here, so this shows that the queue keeps the
  // captures themselves.
  EXPECT_FALSE(watch.expired());
  queue.drain();
  EXPECT_EQ(seen, "sweep ended");
  EXPECT_TRUE(watch.expired()) << "the argument outlived its call";

  // A move-only argument travels too.
  auto owned = std::make_unique<int>(42);
  int got = 0;
  // A lambda holding a unique_ptr cannot be copied, so the queue must be able to take its calls by
  // move alone.
  queue.post([value = std::move(owned), &got] { got = *value; });
  queue.drain();
  EXPECT_EQ(got, 42);
}

// Dropping the queue must free the captures, or they would leak, but not run calls whose targets
// may already be gone.
TEST(MainThreadQueue, QueueDestroyedUndrainedReleasesArgumentsWithoutRunning) {
  std::weak_ptr<int> watch;
  bool ran = false;
  {
    MainThreadQueue queue;
    auto argument = std::make_shared<int>(1);
    watch = argument;
    queue.post([argument, &ran] { ran = true; });
  }
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());
}

TEST(MainThreadQueue, PostsMadeWhileDrainingWaitForTheNextDrain) {
  MainThreadQueue queue;
  std::vector<std::string> ran;
  queue.post([&] {
    ran.emplace_back("first");
    queue.post([&] { ran.emplace_back("posted by first"); });
    // A nested event loop drains again: it must not run anything out of turn.
    EXPECT_EQ(queue.drain(), 0u);
  });
  queue.post([&] { ran.emplace_back("second"); });
  // The count covers the two calls present at the start; the one posted by the first is left for
  // the drain after.
  EXPECT_EQ(queue.drain(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(ran.back(), "posted by first");
}

TEST(MainThreadQueue, RenderNoticesRunInOrderWithContextAndPayload) {
  MainThreadQueue queue;
  NoticeLog log;
  for (uint64_t i = 0; i < 3 * MainThreadQueue::kRenderNoticeCapacity; ++i) {
    // Posting round the ring several times, draining as the main loop would.
    ASSERT_TRUE(queue.postFromRenderThread(&NoticeLog::record, &log, i));
    // Draining after each 100 posts keeps the ring from filling while its indices wrap round.
    if (i % 100 == 99) queue.drain();
  }
  queue.drain();
  ASSERT_EQ(log.payloads.size(), 3 * MainThreadQueue::kRenderNoticeCapacity);
  for (uint64_t i = 0; i < log.payloads.size(); ++i) ASSERT_EQ(log.payloads[i], i);
  EXPECT_EQ(queue.droppedRenderNotices(), 0u);
}

TEST(MainThreadQueue, ADrainRunsItsRenderNoticesBeforeItsCalls) {
  MainThreadQueue queue;
  std::vector<std::string> ran;
  queue.post([&] { ran.emplace_back("call, posted first"); });
  queue.postFromRenderThread(
      [](void* context, uint64_t) {
        static_cast<std::vector<std::string>*>(context)->emplace_back("notice, posted second");
      },
      &ran);
  queue.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"notice, posted second", "call, posted first"}));
}

TEST(MainThreadQueue, FullRingDropsNoticesCountsThemAndSaysSoOnce) {
  MainThreadQueue queue;
  NoticeLog log;
  const size_t capacity = MainThreadQueue::kRenderNoticeCapacity;
  for (uint64_t i = 0; i < capacity; ++i) {
    ASSERT_TRUE(queue.postFromRenderThread(&NoticeLog::record, &log, i));
  }
  EXPECT_FALSE(queue.postFromRenderThread(&NoticeLog::record, &log, 1000));
  EXPECT_FALSE(queue.postFromRenderThread(&NoticeLog::record, &log, 1001));
  EXPECT_EQ(queue.droppedRenderNotices(), 2u);

  testing::internal::CaptureStderr();
  EXPECT_EQ(queue.drain(), capacity);
  // The ring has room again; a later loss is counted but not said again.
  EXPECT_TRUE(queue.postFromRenderThread(&NoticeLog::record, &log, capacity));
  // One slot is already taken, so only the last of these posts is refused, which brings the total
  // from 2 to 3.
  for (size_t i = 0; i < capacity; ++i) queue.postFromRenderThread(&NoticeLog::record, &log, 0);
  queue.drain();
  const std::string logged = testing::internal::GetCapturedStderr();
  // Each logged line ends in one newline, so counting them counts the messages.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
  EXPECT_NE(logged.find("dropped 2 render-thread notice"), std::string::npos) << logged;
  EXPECT_EQ(queue.droppedRenderNotices(), 3u);
  // The notices that were taken ran in order; the refused ones never ran.
  ASSERT_GE(log.payloads.size(), capacity + 1);
  // Payloads 0 to capacity - 1 come from the first fill, and capacity is the one taken after the
  // drain; 1000 and 1001 would show up as a break in the sequence.
  for (uint64_t i = 0; i <= capacity; ++i) ASSERT_EQ(log.payloads[i], i);
}

}  // namespace
}  // namespace tonvale
