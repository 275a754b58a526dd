#pragma once

#include <atomic>

namespace tonvale {

// A generator parameter shared between the main thread (writer) and the render
// thread (reader). Each value is loaded and stored whole; no ordering between
// different parameters is promised, and the render thread never waits.
template <typename T>
class RelaxedAtomic {
 public:
  static_assert(std::atomic<T>::is_always_lock_free, "render-thread fields must be lock-free");

  constexpr RelaxedAtomic() noexcept = default;
  constexpr explicit RelaxedAtomic(T initial) noexcept : value_(initial) {}

  // any thread; wait-free
  T get() const noexcept { return value_.load(std::memory_order_relaxed); }
  void set(T value) noexcept { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<T> value_{};
};

}  // namespace tonvale
