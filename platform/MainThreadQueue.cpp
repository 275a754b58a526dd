#include "platform/MainThreadQueue.h"

#include <cinttypes>

#include "platform/Log.h"

namespace tonvale {

// A queued call that throws ends the program here rather than leave the queue
// half drained with its remaining calls lost.
void MainThreadQueue::runCall(Call& call) noexcept {
  call.run();
}

void MainThreadQueue::postErased(std::unique_ptr<Call> call) {
  std::lock_guard lock(callsMutex_);
  calls_.push_back(std::move(call));
}

bool MainThreadQueue::postFromRenderThread(void (*function)(void* context, uint64_t payload),
                                           void* context,
                                           uint64_t payload) noexcept TONVALE_NONBLOCKING {
  if (ring_.post(RenderNotice{function, context, payload})) return true;
  droppedRenderNotices_.fetch_add(1, std::memory_order_relaxed);
  return false;
}

size_t MainThreadQueue::runRenderNotices() noexcept {
  // Bounded by one ring's worth, so a render thread that keeps posting cannot
  // hold the main thread here; the rest run at the next drain.
  size_t ran = 0;
  RenderNotice notice;
  while (ran < kRenderNoticeCapacity && ring_.take(notice)) {
    if (notice.function != nullptr) notice.function(notice.context, notice.payload);
    ++ran;
  }
  return ran;
}

void MainThreadQueue::reportDroppedNotices() {
  if (droppedNoticesReported_) return;
  const uint64_t dropped = droppedRenderNotices();
  if (dropped == 0) return;
  droppedNoticesReported_ = true;
  logLine("the main-thread queue dropped %" PRIu64
          " render-thread notice(s): its %zu slots were full (reported once)",
          dropped, kRenderNoticeCapacity);
}

size_t MainThreadQueue::drain() {
  if (draining_) return 0;
  draining_ = true;
  size_t ran = runRenderNotices();

  std::vector<std::unique_ptr<Call>> batch;
  {
    std::lock_guard lock(callsMutex_);
    batch.swap(calls_);
  }
  for (auto& call : batch) {
    runCall(*call);
    call.reset();  // the argument is released as soon as its call has run
    ++ran;
  }
  reportDroppedNotices();
  draining_ = false;
  return ran;
}

}  // namespace tonvale
