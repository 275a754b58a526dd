#pragma once

#include "audio/backend/NoticeLoop.h"
#include "platform/MainThreadQueue.h"

namespace tonvale::cli {

// The command line's notice loop: each notice goes into the main-thread
// queue's ring, as in the window, and then makes a descriptor readable, so
// that play's main loop can sleep in poll until there is a notice to run
// rather than look every few milliseconds.
//
// The wake is one write to a non-blocking eventfd: it never blocks and never
// allocates (the counter saturates rather than waits). The backends post from
// threads of their own that are not the render callback: PortAudio's stream
// watch and finished callback, libjack's notification thread.
class WakingNoticeLoop : public NoticeLoop {
 public:
  explicit WakingNoticeLoop(MainThreadQueue& queue);
  ~WakingNoticeLoop() override;
  WakingNoticeLoop(const WakingNoticeLoop&) = delete;
  WakingNoticeLoop& operator=(const WakingNoticeLoop&) = delete;

  // any thread
  bool postNotice(Function function, void* context, uint64_t payload) noexcept override;

  // main thread. Readable once a notice was posted since the last
  // clearWake(); -1 when the descriptor could not be made (then the loop has
  // to look by itself).
  int wakeDescriptor() const noexcept { return wake_; }
  // Before the queue is drained, so that a notice posted during the drain
  // wakes the next wait.
  void clearWake() noexcept;

 private:
  MainThreadQueue& queue_;
  int wake_ = -1;
};

}  // namespace tonvale::cli
