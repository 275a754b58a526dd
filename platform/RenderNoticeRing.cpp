/*
 * Passes notices from posters to one reader through per-slot sequence numbers: post claims a
 * position, fills its slot and publishes it, and take empties slots in claim order and reopens
 * each for the next lap.
 */
#include "platform/RenderNoticeRing.h"

namespace tonvale {

RenderNoticeRing::RenderNoticeRing() noexcept {
  // With zeros everywhere, position 1 would see a lag of -1 and look full.
  for (size_t i = 0; i < kCapacity; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
}

bool RenderNoticeRing::post(const RenderNotice& notice) noexcept TONVALE_NONBLOCKING {
  size_t position = postPosition_.load(std::memory_order_relaxed);
  for (;;) {
    Slot& slot = slots_[position & (kCapacity - 1)];
    const size_t sequence = slot.sequence.load(std::memory_order_acquire);
    // Position 256 finding slot 0 still unread sees 1 - 256 = -255.
    const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
    if (lag == 0) {
      if (postPosition_.compare_exchange_strong(position, position + 1,
                                                std::memory_order_relaxed)) {
        slot.notice = notice;
        slot.sequence.store(position + 1, std::memory_order_release);
        return true;
      }
      // another poster claimed this slot; `position` now holds the next one
    } else if (lag < 0) {
      return false;  // the reader has not emptied this slot since the last lap
    } else {
      position = postPosition_.load(std::memory_order_relaxed);
    }
  }
}

bool RenderNoticeRing::take(RenderNotice& notice) noexcept {
  Slot& slot = slots_[takePosition_ & (kCapacity - 1)];
  // A claimed but unwritten slot also stops the reader, even when later ones are ready.
  if (slot.sequence.load(std::memory_order_acquire) != takePosition_ + 1) return false;
  notice = slot.notice;
  slot.sequence.store(takePosition_ + kCapacity, std::memory_order_release);
  ++takePosition_;
  return true;
}

}  // namespace tonvale
