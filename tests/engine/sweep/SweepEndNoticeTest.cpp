/*
 * Plays sweeps past their end on a second thread and checks who hears of it. The notifier queues
 * the notice during the fill, and the delegate is called when the test's own thread drains the
 * queue. Delegate and notifier are therefore set before rendering starts.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/sweep/QueuedSweepEndNotifier.h"
#include "platform/MainThreadQueue.h"
#include "tests/engine/sweep/SweepFixture.h"

namespace tonvale::test {
namespace {

using QueueNotifier = QueuedSweepEndNotifier<MainThreadQueue>;

// The render thread of these tests: one fill through the mix, as the device's
// callback asks for it.
void renderOnAnotherThread(ZEBSweptSine& sweep, int32_t frames) {
  // Joining before returning means the fill is complete when the caller reads the sweep or drains,
  // so the expected counts don't depend on timing.
  std::thread render([&sweep, frames] { renderPair(sweep, frames); });
  render.join();
}

TEST(SweepEndNotice, ASingleSweepIsNoticedOnceOnTheMainThread) {
  SweepSetup setup;
  setup.direction = kSweepUpThenDown;
  setup.samples = 3;
  setup.repeat = false;
  auto sweep = makeSweep(setup);
  MainThreadQueue queue;
  QueueNotifier notifier(queue);
  RecordingDelegate delegate;
  sweep->setDelegate(&delegate);
  sweep->setSweepEndNotifier(&notifier);

  renderOnAnotherThread(*sweep, 64);  // 2N = 6 frames, then silence
  EXPECT_FALSE(sweep->isOn());
  // The positions played are 0, 1, 2, 2, 1, 0; the sweep then stands at its start point again,
  // rising.
  EXPECT_EQ(sweep->sweepTime(), 0.0);
  EXPECT_TRUE(sweep->currentSweepUp());
  EXPECT_EQ(delegate.notices, 0) << "nothing runs before the main thread drains";
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(delegate.notices, 1);
  EXPECT_EQ(delegate.lastSweep, sweep.get());
  EXPECT_EQ(delegate.lastThread, std::this_thread::get_id());

  renderOnAnotherThread(*sweep, 64);  // off: the mix asks nothing more of it
  EXPECT_EQ(queue.drain(), 0u);
  EXPECT_EQ(delegate.notices, 1);
}

TEST(SweepEndNotice, RepeatingSweepsAndSweepsWithoutDelegatePostNothing) {
  MainThreadQueue queue;
  QueueNotifier notifier(queue);
  RecordingDelegate delegate;

  SweepSetup repeating;
  repeating.samples = 10;
  auto endless = makeSweep(repeating);
  endless->setDelegate(&delegate);
  endless->setSweepEndNotifier(&notifier);
  // 100 frames hold ten sweeps of 10 samples, so the end is passed repeatedly without a notice.
  renderOnAnotherThread(*endless, 100);
  EXPECT_TRUE(endless->isOn());

  SweepSetup once = repeating;
  once.repeat = false;
  auto unwatched = makeSweep(once);
  unwatched->setSweepEndNotifier(&notifier);  // no delegate
  // This sweep does end, after 10 frames, leaving the absent delegate as the reason nothing is
  // queued.
  renderOnAnotherThread(*unwatched, 100);
  EXPECT_FALSE(unwatched->isOn());

  EXPECT_EQ(queue.drain(), 0u);
  EXPECT_EQ(delegate.notices, 0);
}

}  // namespace
}  // namespace tonvale::test
