#pragma once

#include "audio/backend/NoticeLoop.h"
#include "platform/MainThreadQueue.h"

namespace tonvale {

// Session notices delivered through the main-thread queue's render ring, which
// posts without allocating, locking or calling the system, from any thread.
class MainThreadNoticeLoop : public NoticeLoop {
 public:
  explicit MainThreadNoticeLoop(MainThreadQueue& queue) : queue_(queue) {}
  bool postNotice(Function function, void* context, uint64_t payload) noexcept override {
    return queue_.postFromRenderThread(function, context, payload);
  }

 private:
  MainThreadQueue& queue_;
};

}  // namespace tonvale
