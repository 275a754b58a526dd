#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/RenderRequestCounter.h"
#include "engine/noise/MLSTables.h"

namespace tonvale {

// Plays the selected MLS table one value at a time. The main thread selects; the
// render thread reads. A selection publishes the table (words and word count in
// one descriptor) through one atomic pointer, so a reader never pairs one table
// with another's length, and asks for a rewind by bumping a counter. The read
// position belongs to the render thread alone: it applies a rewind itself when it
// next starts reading, so a rewind is never lost to a read in flight.
class MLSReader {
 public:
  // main thread; wait-free. Publishes the table of order index + 5 (0 .. 15);
  // an index outside that keeps the previous table. Both rewind.
  void select(int32_t orderIndex) noexcept {
    if (const MLSTable* table = mlsTable(orderIndex)) {
      published_.store(table, std::memory_order_release);
    }
    rewind();
  }

  // main thread; wait-free. The next read starts at the sequence's first value.
  void rewind() noexcept { rewinds_.request(); }

  // any thread; the table selected last, or none before the first selection.
  const MLSTable* table() const noexcept { return published_.load(std::memory_order_acquire); }

  // A read position on one table, copied out for a run of reads so that the
  // loop keeps it in registers. Render thread only.
  struct Cursor {
    const MLSTable* table;
    int32_t currentIndex;  // word within the table
    int32_t bitIndex;      // bit within the word, 0 .. 31

    // The next value: +1.0 for a 1 bit, -1.0 for a 0 bit, and with appendZero
    // a 0.0 after each period in place of the padding bit.
    double next(bool appendZero) noexcept {
      const uint32_t lastWord = table->wordCount - 1;
      // A position left over from a longer table (a selection that overtook
      // its rewind) reads the last word and wraps from there.
      const bool isLastWord = std::cmp_greater_equal(currentIndex, lastWord);
      const uint32_t word = table->words[isLastWord ? lastWord : currentIndex];
      // Arithmetic rather than a choice: the bits are as unpredictable as noise,
      // and a branch on them would be mispredicted half the time.
      const auto bit = static_cast<int32_t>((word >> bitIndex) & 1u);
      auto value = static_cast<double>(2 * bit - 1);
      ++bitIndex;
      // The last word's bit 31 is the padding bit: skipped, or played as the zero.
      if (bitIndex > 31 || (bitIndex == 31 && isLastWord && !appendZero)) {
        bitIndex = 0;
        if (isLastWord) {
          currentIndex = 0;
          if (appendZero) value = 0.0;
        } else {
          ++currentIndex;
        }
      }
      return value;
    }
  };

  // render thread; wait-free. Takes up the latest selection and any rewind asked
  // for, and hands out the read position on the table selected last; false
  // (nothing to read) until a table has been selected. The table stays fixed
  // for the cursor's life, so one run of reads never mixes two tables.
  bool beginReading(Cursor& cursor) noexcept {
    if (rewinds_.takePending()) {
      currentIndex_ = 0;
      bitIndex_ = 0;
    }
    cursor = {published_.load(std::memory_order_acquire), currentIndex_, bitIndex_};
    return cursor.table != nullptr;
  }

  // render thread; wait-free. Keeps where the cursor's reads ended.
  void endReading(const Cursor& cursor) noexcept {
    currentIndex_ = cursor.currentIndex;
    bitIndex_ = cursor.bitIndex;
  }

 private:
  std::atomic<const MLSTable*> published_{nullptr};
  RenderRequestCounter rewinds_;

  // Render thread only.
  int32_t currentIndex_ = 0;  // word within the table
  int32_t bitIndex_ = 0;      // bit within the word, 0 .. 31
};

static_assert(std::atomic<const MLSTable*>::is_always_lock_free);

}  // namespace tonvale
