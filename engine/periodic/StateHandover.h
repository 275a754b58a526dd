#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace tonvale::periodic {

// Lets the main thread rewrite state that the render thread advances (clocks,
// phases, increments) without ever making the render thread wait, and without
// a fill in progress writing its own copy back over the change.
//
// An operation submitted while no fill runs is applied at once, on the main
// thread. One submitted during a fill goes into a small ring and is applied by
// the render thread at the start of its next fill, before it reads any state;
// operations are always applied in the order submitted. In the rare case that a
// fill begins while the main thread is applying an operation, that fill runs on
// the state as it finds it and the operation is queued again, so it is applied
// afresh from the state the fill leaves behind (every operation is computed
// from the live state, so applying it again is the same as applying it later).
template <typename Operation, std::size_t Capacity = 64>
class StateHandover {
  static_assert((Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

 public:
  // main thread; may wait for the end of one fill when the ring is full.
  template <typename Apply>
  void submit(const Operation& operation, Apply&& apply) {
    for (;;) {
      int expected = kFree;
      if (owner_.compare_exchange_strong(expected, kMain, std::memory_order_acq_rel)) {
        drain(apply);
        apply(operation);
        if (owner_.exchange(kFree, std::memory_order_acq_rel) != kMainCollided) return;
      }
      if (push(operation)) return;
      std::this_thread::yield();  // the ring is full: the running fill empties it
    }
  }

  // render thread; wait-free. Applies what was queued and takes the state for
  // this fill; returns whether the fill owns it (pass that to endFill).
  template <typename Apply>
  bool beginFill(Apply&& apply) noexcept {
    for (int attempt = 0; attempt < 4; ++attempt) {
      int expected = kFree;
      if (owner_.compare_exchange_strong(expected, kRender, std::memory_order_acq_rel)) {
        drain(apply);
        return true;
      }
      if (expected == kMainCollided) return false;
      if (expected == kMain &&
          owner_.compare_exchange_strong(expected, kMainCollided, std::memory_order_acq_rel)) {
        return false;
      }
    }
    return false;
  }

  // render thread; wait-free
  void endFill(bool owned) noexcept {
    if (owned) owner_.store(kFree, std::memory_order_release);
  }

 private:
  enum : int { kFree, kMain, kMainCollided, kRender };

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

  std::atomic<int> owner_{kFree};
  std::atomic<std::size_t> head_{0};
  std::atomic<std::size_t> tail_{0};
  std::array<Operation, Capacity> slots_{};
};

}  // namespace tonvale::periodic
