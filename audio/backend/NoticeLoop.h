#pragma once

#include <cstdint>

namespace tonvale {

// The loop a session delivers its notices on (the main thread's). A backend
// posts from its own threads (a stream's watch, its finished callback, the
// sound server's notification thread), which may be real-time ones and may
// be in a signal handler's position, so posting never blocks, allocates or
// locks: it writes memory, and at most makes one async-signal-safe write to a
// non-blocking descriptor that wakes the loop. The render callback itself
// posts nothing.
class NoticeLoop {
 public:
  using Function = void (*)(void* context, uint64_t payload);
  virtual ~NoticeLoop() = default;
  // any thread; false when the notice could not be queued.
  virtual bool postNotice(Function function, void* context, uint64_t payload) noexcept = 0;
};

}  // namespace tonvale
