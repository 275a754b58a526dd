#pragma once

#include <atomic>
#include <cstdint>

namespace tonvale {

// A request the main thread makes and the render thread applies at its next
// fill (a restart, a rewind). The main thread counts requests (release); the
// render thread compares the count (acquire) with the one it applied last. A
// request is never lost to a fill in flight, whatever the fill writes back, and
// several requests between two fills are applied once.
class RenderRequestCounter {
 public:
  // main thread; wait-free.
  void request() noexcept { requests_.fetch_add(1, std::memory_order_release); }

  // render thread; wait-free. The count now. Whatever the main thread wrote
  // before its request is visible after this.
  uint32_t observe() const noexcept { return requests_.load(std::memory_order_acquire); }

  // render thread; wait-free. Whether `observed` holds requests not applied
  // yet; they count as applied from here on.
  bool takeNew(uint32_t observed) noexcept {
    if (observed == applied_) return false;
    applied_ = observed;
    return true;
  }

  // render thread; wait-free. Whether `observed` holds requests not applied
  // yet, leaving them so.
  bool isNew(uint32_t observed) const noexcept { return observed != applied_; }

  // render thread; wait-free. observe() and takeNew() in one.
  bool takePending() noexcept { return takeNew(observe()); }

 private:
  static_assert(std::atomic<uint32_t>::is_always_lock_free);

  std::atomic<uint32_t> requests_{0};
  uint32_t applied_ = 0;  // render thread only
};

}  // namespace tonvale
