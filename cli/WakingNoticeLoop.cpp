/*
 * Pairs each notice put in the main thread's queue with a write to an eventfd: the queue carries
 * the work, the descriptor only the wake.
 */
#include "cli/WakingNoticeLoop.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace tonvale::cli {

WakingNoticeLoop::WakingNoticeLoop(MainThreadQueue& queue)
    : queue_(queue), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakingNoticeLoop::~WakingNoticeLoop() {
  if (wake_ >= 0) close(wake_);
}

bool WakingNoticeLoop::postNotice(Function function, void* context, uint64_t payload) noexcept {
  // Queued before the write, so that a woken reader finds the notice there.
  const bool queued = queue_.postFromRenderThread(function, context, payload);
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
  }
  return queued;
}

void WakingNoticeLoop::clearWake() noexcept {
  if (wake_ < 0) return;
  uint64_t count = 0;
  // One read takes the whole count to zero, so three posts need one clearing.
  [[maybe_unused]] const ssize_t got = read(wake_, &count, sizeof count);
}

}  // namespace tonvale::cli
