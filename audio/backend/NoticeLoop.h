#pragma once

#include <cstdint>

namespace tonvale {

// The loop a session delivers its notices on (the main thread's). A backend
// posts from its own threads, the render thread among them, so posting must
// only write memory: no allocation, no lock, no system call.
class NoticeLoop {
 public:
  using Function = void (*)(void* context, uint64_t payload);
  virtual ~NoticeLoop() = default;
  // any thread; false when the notice could not be queued.
  virtual bool postNotice(Function function, void* context, uint64_t payload) noexcept = 0;
};

}  // namespace tonvale
