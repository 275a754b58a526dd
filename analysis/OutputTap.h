#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "analysis/BlockLevels.h"
#include "base/RealtimeSafety.h"

namespace tonvale {

// What the output plays, handed from the render thread to the one thread that
// reads it (the main thread): every block's levels, for the meter, and the
// samples themselves, for the scope and the spectrum. Both rings are made with
// the tap; writing only fills them: no allocation, no lock, no system call.
//
// The samples are copied only while a reader wants them (the scope and the
// spectrum are open): the meter needs the levels alone.
//
// The levels go through a ring of block records that the writer never
// overwrites: when the reader has fallen a whole ring behind, a block's record
// is dropped (and counted) rather than the oldest unread one. The samples go
// through a ring that the writer does overwrite: a reader copies the latest
// stretch and checks afterwards that none of it was written over meanwhile.
class OutputTap {
 public:
  // 4096 blocks: over a second even of the shortest buffers a device gives.
  static constexpr uint32_t kBlockCapacity = 4096;
  // 2^18 frames per channel: 5.4 s at 48 kHz, 0.34 s at 768 kHz.
  static constexpr uint32_t kSampleCapacity = uint32_t{1} << 18;
  // The longest stretch a reader copies: half the ring, so that the writer has
  // the other half to fill while the copy is made.
  static constexpr uint32_t kLongestCopy = kSampleCapacity / 2;
  static_assert(std::atomic<uint64_t>::is_always_lock_free);
  static_assert(std::atomic<int32_t>::is_always_lock_free);

  // main thread; allocates both rings.
  OutputTap();
  ~OutputTap();
  OutputTap(const OutputTap&) = delete;
  OutputTap& operator=(const OutputTap&) = delete;

  // render thread (one writer); wait-free. The block the device hands on:
  // `frames` frames of 8.24 samples, each channel's frames `stride` apart.
  void write(const int32_t* channel1, const int32_t* channel2, int32_t frames,
             uint32_t stride) noexcept TONVALE_NONBLOCKING;

  // The reader's (main thread). Whether write() copies the samples too, from
  // its next call on; off at first. A copy never reaches back before the
  // samples were last switched on.
  void setSamplesWanted(bool wanted) noexcept;
  bool samplesWanted() const noexcept { return samplesWanted_.load(std::memory_order_relaxed); }
  // Adds the levels of every block written since
  // the last call into the totals; returns how many blocks were recorded.
  uint64_t takeLevels(LevelTotals& channel1, LevelTotals& channel2) noexcept;
  // Blocks whose levels were dropped because the reader was a ring behind.
  uint64_t droppedBlocks() const noexcept { return dropped_.load(std::memory_order_relaxed); }
  // The latest `frames` frames (at most kLongestCopy) of both channels, oldest
  // first, into the two arrays; returns the count of frames written up to the
  // copy's end, or 0 when fewer frames have been written yet or the writer
  // kept overtaking the copy.
  uint64_t copyLatest(int32_t* channel1, int32_t* channel2, uint32_t frames) const noexcept;
  // Frames written so far.
  uint64_t framesWritten() const noexcept { return published_.load(std::memory_order_acquire); }

 private:
  struct BlockRecord {
    ChannelLevels channel1;
    ChannelLevels channel2;
    uint32_t frames = 0;
  };
  void writeSamples(const int32_t* channel1, const int32_t* channel2, uint32_t frames,
                    uint32_t stride) noexcept TONVALE_NONBLOCKING;

  std::unique_ptr<BlockRecord[]> blocks_;
  std::unique_ptr<std::atomic<int32_t>[]> samples1_;
  std::unique_ptr<std::atomic<int32_t>[]> samples2_;
  // Block ring: records [blockRead_, blockWritten_) are the reader's.
  alignas(64) std::atomic<uint64_t> blockWritten_{0};
  alignas(64) std::atomic<uint64_t> blockRead_{0};
  std::atomic<uint64_t> dropped_{0};
  // Sample ring: frames below published_ are complete; the writer announces
  // claimed_ before it writes up to there, so a reader can tell whether the
  // frames it copied were written over meanwhile.
  alignas(64) std::atomic<uint64_t> published_{0};
  std::atomic<uint64_t> claimed_{0};
  std::atomic<bool> samplesWanted_{false};
  uint64_t wantedFrom_ = 0;  // the reader's: where the samples were last switched on
};

}  // namespace tonvale
