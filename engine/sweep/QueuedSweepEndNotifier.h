#pragma once

#include <cstdint>

#include "engine/sweep/SweepEndNotifier.h"
#include "engine/sweep/ZEBSweptSine.h"
#include "engine/sweep/ZEKSweptSineDelegate.h"

namespace tonvale {

// Carries the end notice over any main-thread queue that takes render-thread
// notices as (function, context, payload) without allocating:
//   bool postFromRenderThread(void (*)(void* context, uint64_t payload), void*, uint64_t)
// The delegate travels as the context and the generator as the payload, so a
// post copies three words and nothing has to be kept alive besides the two
// objects, which live for the whole run.
template <typename Queue>
class QueuedSweepEndNotifier final : public SweepEndNotifier {
 public:
  explicit QueuedSweepEndNotifier(Queue& queue) noexcept : queue_(queue) {}

  // render thread; as wait-free as the queue's render-thread post. A full queue
  // drops the notice (the queue counts and reports that).
  void postSweepEnd(ZEKSweptSineDelegate* delegate, ZEBSweptSine* sweep) noexcept override {
    queue_.postFromRenderThread(&deliver, delegate,
                                static_cast<uint64_t>(reinterpret_cast<uintptr_t>(sweep)));
  }

 private:
  static_assert(sizeof(uintptr_t) <= sizeof(uint64_t), "a pointer must fit the payload");

  // main thread
  static void deliver(void* context, uint64_t payload) {
    // The payload is the pointer postSweepEnd put there; the queue carries a word.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    auto* const sweep = reinterpret_cast<ZEBSweptSine*>(static_cast<uintptr_t>(payload));
    static_cast<ZEKSweptSineDelegate*>(context)->sweepDidEnd(sweep);
  }

  Queue& queue_;
};

}  // namespace tonvale
