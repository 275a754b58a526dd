#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/RenderNoticeRing.h"

namespace tonvale {

// Calls queued from any thread that run later on the main thread, in the order
// they were posted, when the main loop drains the queue (a timer of a few tens
// of milliseconds in the desktop app, a small loop in the command line).
//
// Two ways in:
// - post(): any thread except the render thread. The call owns what it
//   captures, so its argument stays alive until it has run; it may allocate.
// - postFromRenderThread(): a notice (function, context, payload) copied into a
//   fixed ring of 256 preallocated slots, without allocating, locking or calling
//   the system. When the ring is full the notice is dropped: the post answers
//   false and droppedRenderNotices() counts it; the drain after the first loss
//   says so on standard error, once in the queue's life.
//
// Each way keeps its own order; between the two there is none: a drain first
// runs the render notices that are ready, then the calls posted before it began.
// A call posted while a drain runs waits for the next drain.
class MainThreadQueue {
 public:
  static constexpr size_t kRenderNoticeCapacity = RenderNoticeRing::kCapacity;

  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;
  // Calls still queued are destroyed without running, releasing their arguments.
  ~MainThreadQueue() = default;

  // any thread but the render thread; returns at once
  template <typename Call>
  void post(Call&& call) {
    using Stored = std::decay_t<Call>;
    static_assert(std::is_invocable_v<Stored&>, "a queued call takes no arguments");
    postErased(std::make_unique<ErasedCall<Stored>>(std::forward<Call>(call)));
  }

  // render thread; wait-free while one thread posts at a time (lock-free
  // otherwise); no allocation, no lock, no system call. False when the ring is
  // full and the notice was dropped.
  bool postFromRenderThread(void (*function)(void* context, uint64_t payload), void* context,
                            uint64_t payload = 0) noexcept;

  // main thread; runs what is queued and returns how many calls and notices
  // ran. A drain started from inside a call (a nested event loop) returns 0 at
  // once, so the outer drain keeps the order. A call must not throw.
  size_t drain();

  // any thread
  uint64_t droppedRenderNotices() const noexcept {
    return droppedRenderNotices_.load(std::memory_order_relaxed);
  }

 private:
  struct Call {
    virtual ~Call() = default;
    virtual void run() = 0;
  };
  template <typename Stored>
  struct ErasedCall final : Call {
    explicit ErasedCall(Stored call) : stored(std::move(call)) {}
    void run() override { stored(); }
    Stored stored;
  };

  static void runCall(Call& call) noexcept;
  void postErased(std::unique_ptr<Call> call);
  size_t runRenderNotices() noexcept;
  void reportDroppedNotices();

  std::mutex callsMutex_;
  std::vector<std::unique_ptr<Call>> calls_;  // guarded by callsMutex_
  RenderNoticeRing ring_;
  std::atomic<uint64_t> droppedRenderNotices_{0};
  static_assert(std::atomic<uint64_t>::is_always_lock_free);
  // main thread only
  bool draining_ = false;
  bool droppedNoticesReported_ = false;
};

}  // namespace tonvale
