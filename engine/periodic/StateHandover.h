#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace tonvale::periodic {

// Lets the main thread rewrite state that the render thread advances (clocks,
// phases, increments) without ever making the render thread wait, and without
// a fill in progress storing its own copy back over the change.
//
// An operation submitted while no fill runs is applied at once, on the main
// thread. One submitted during a fill goes into a small ring, and the render
// thread applies it at the start of its next fill, before it reads any state.
// Operations are applied in the order submitted, and each is computed from the
// live state when applied.
//
// Should a fill begin while the main thread is applying an operation (a window
// of a few hundred nanoseconds), that fill renders from the state as it finds
// it but does not store it back, and the operation is queued once more, so the
// next fill applies it afresh. Applying an operation again is the same as
// applying it a block later.
template <typename Operation, std::size_t Capacity = 64>
class StateHandover {
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

 public:
  struct Fill {
    bool owned;          // the fill took the state: it applied the queue and stores back
    uint64_t mainEpoch;  // for a fill that did not: the main thread's count when it began
  };

  // main thread; waits only when the ring is full, for the end of one fill.
  template <typename Apply>
  void submit(const Operation& operation, Apply&& apply) {
    for (;;) {
      int expected = kFree;
      if (owner_.compare_exchange_strong(expected, kMain)) {
        const uint64_t fills = fills_.load();
        if (fills % 2 == 0) {
          mainEpoch_.fetch_add(1);  // odd while the main thread writes
          drain(apply);
          apply(operation);
          mainEpoch_.fetch_add(1);
          owner_.store(kFree);
          if (fills_.load() == fills) return;
          // A fill began meanwhile: the operation is queued again below.
        } else {
          owner_.store(kFree);  // a fill is running without the state: leave it the queue
        }
      }
      if (push(operation)) return;
      std::this_thread::yield();
    }
  }

  // render thread; wait-free. Applies what was queued when it can take the state.
  template <typename Apply>
  Fill beginFill(Apply&& apply) noexcept {
    fills_.fetch_add(1);  // odd while a fill runs
    int expected = kFree;
    if (owner_.compare_exchange_strong(expected, kRender)) {
      drain(apply);
      return {true, 0};
    }
    return {false, mainEpoch_.load()};
  }

  // render thread; wait-free. Whether the fill may store the state it advanced:
  // always when it owns it, otherwise only if the main thread wrote nothing
  // while it ran.
  bool mayStore(const Fill& fill) const noexcept {
    return fill.owned || (fill.mainEpoch % 2 == 0 && mainEpoch_.load() == fill.mainEpoch);
  }

  // render thread; wait-free
  void endFill(const Fill& fill) noexcept {
    if (fill.owned) owner_.store(kFree);
    fills_.fetch_add(1);
  }

 private:
  enum : int { kFree, kMain, kRender };

  // main thread (the only producer)
  bool push(const Operation& operation) noexcept {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity) return false;
    slots_[tail & (Capacity - 1)] = operation;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // by the thread that owns the state (the only consumer at any moment)
  template <typename Apply>
  void drain(Apply& apply) noexcept {
    std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    for (; head != tail; ++head) apply(slots_[head & (Capacity - 1)]);
    head_.store(head, std::memory_order_release);
  }

  // Sequentially consistent throughout: the fill counter and the owner flag
  // are read crosswise by the two threads.
  std::atomic<int> owner_{kFree};
  std::atomic<uint64_t> fills_{0};
  std::atomic<uint64_t> mainEpoch_{0};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::array<Operation, Capacity> slots_{};
};

}  // namespace tonvale::periodic
