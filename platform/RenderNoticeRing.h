#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/RealtimeSafety.h"

namespace tonvale {

// A small message from the render thread to the main thread: the function runs
// on the main thread with the context and payload it was posted with. The
// poster keeps whatever the context points at alive until the notice has run
// (the sweep's generator lives for the whole run).
struct RenderNotice {
  void (*function)(void* context, uint64_t payload) = nullptr;
  void* context = nullptr;
  uint64_t payload = 0;
};
static_assert(std::is_trivially_copyable_v<RenderNotice>);

// A fixed, preallocated ring of notices: many posting threads, one reading
// thread. Posting only writes memory (no allocation, no lock, no system call);
// a full ring refuses the notice rather than wait for room.
class RenderNoticeRing {
 public:
  static constexpr size_t kCapacity = 256;
  static_assert((kCapacity & (kCapacity - 1)) == 0, "the index mask needs a power of two");
  static_assert(std::atomic<size_t>::is_always_lock_free);

  RenderNoticeRing() noexcept;
  RenderNoticeRing(const RenderNoticeRing&) = delete;
  RenderNoticeRing& operator=(const RenderNoticeRing&) = delete;

  // render thread (any thread); lock-free, and wait-free while one thread posts
  // at a time, as the audio callback does: the claim can only be retried when
  // another poster took the same slot first. False when the ring is full.
  bool post(const RenderNotice& notice) noexcept TONVALE_NONBLOCKING;

  // the one reading thread; takes the oldest notice, false when none is ready.
  bool take(RenderNotice& notice) noexcept;

 private:
  // Each slot's sequence number says whose turn it is: equal to the claim
  // position when free for that poster, position + 1 once written and ready for
  // the reader, position + capacity once the reader has emptied it again.
  struct Slot {
    std::atomic<size_t> sequence{0};
    RenderNotice notice;
  };

  std::array<Slot, kCapacity> slots_;
  alignas(64) std::atomic<size_t> postPosition_{0};
  alignas(64) size_t takePosition_ = 0;  // the reader's own
};

}  // namespace tonvale
