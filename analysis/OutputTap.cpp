#include "analysis/OutputTap.h"

#include <algorithm>
#include <array>

namespace tonvale {
namespace {

constexpr uint64_t kBlockMask = OutputTap::kBlockCapacity - 1;
constexpr uint64_t kSampleMask = OutputTap::kSampleCapacity - 1;
static_assert((OutputTap::kBlockCapacity & kBlockMask) == 0, "a power of two");
static_assert((OutputTap::kSampleCapacity & kSampleMask) == 0, "a power of two");
// The writer publishes its samples in pieces of at most this many frames, so
// that the frames it may be writing at any moment stay within the half of the
// ring no copy reads.
constexpr uint32_t kPieceFrames = 4096;
static_assert(kPieceFrames <= OutputTap::kSampleCapacity - OutputTap::kLongestCopy);

}  // namespace

OutputTap::OutputTap()
    : blocks_(std::make_unique<BlockRecord[]>(kBlockCapacity)),
      samples1_(std::make_unique<std::atomic<int32_t>[]>(kSampleCapacity)),
      samples2_(std::make_unique<std::atomic<int32_t>[]>(kSampleCapacity)) {}

OutputTap::~OutputTap() = default;

void OutputTap::write(const int32_t* channel1, const int32_t* channel2, int32_t frames,
                      uint32_t stride) noexcept {
  if (frames <= 0 || channel1 == nullptr || channel2 == nullptr) return;
  const uint64_t written = blockWritten_.load(std::memory_order_relaxed);
  if (written - blockRead_.load(std::memory_order_acquire) < kBlockCapacity) {
    BlockRecord& record = blocks_[written & kBlockMask];
    record.channel1 = measureChannel(channel1, frames, stride);
    record.channel2 = measureChannel(channel2, frames, stride);
    record.frames = static_cast<uint32_t>(frames);
    blockWritten_.store(written + 1, std::memory_order_release);
  } else {
    dropped_.fetch_add(1, std::memory_order_relaxed);
  }
  if (!samplesWanted_.load(std::memory_order_relaxed)) return;
  auto remaining = static_cast<uint32_t>(frames);
  while (remaining > 0) {
    const uint32_t piece = std::min(remaining, kPieceFrames);
    writeSamples(channel1, channel2, piece, stride);
    channel1 += static_cast<std::size_t>(piece) * stride;
    channel2 += static_cast<std::size_t>(piece) * stride;
    remaining -= piece;
  }
}

void OutputTap::writeSamples(const int32_t* channel1, const int32_t* channel2, uint32_t frames,
                             uint32_t stride) noexcept {
  const uint64_t start = published_.load(std::memory_order_relaxed);
  // Each sample is stored with release, so a reader that loads one of them
  // sees this claim too (a fence would say it once, but ThreadSanitizer
  // follows no fences). On x86 either is a plain store.
  claimed_.store(start + frames, std::memory_order_relaxed);
  // In at most two runs of slots, where the ring wraps.
  const auto first = static_cast<uint32_t>(start & kSampleMask);
  const uint32_t before = std::min(frames, kSampleCapacity - first);
  for (const auto [slot, from, count] : {std::array<uint32_t, 3>{first, 0, before},
                                         std::array<uint32_t, 3>{0, before, frames - before}}) {
    std::atomic<int32_t>* const one = &samples1_[slot];
    std::atomic<int32_t>* const two = &samples2_[slot];
    const int32_t* const in1 = channel1 + static_cast<std::size_t>(from) * stride;
    const int32_t* const in2 = channel2 + static_cast<std::size_t>(from) * stride;
    for (uint32_t i = 0; i < count; ++i) {
      one[i].store(in1[static_cast<std::size_t>(i) * stride], std::memory_order_release);
      two[i].store(in2[static_cast<std::size_t>(i) * stride], std::memory_order_release);
    }
  }
  published_.store(start + frames, std::memory_order_release);
}

void OutputTap::setSamplesWanted(bool wanted) noexcept {
  if (wanted && !samplesWanted()) wantedFrom_ = published_.load(std::memory_order_acquire);
  samplesWanted_.store(wanted, std::memory_order_relaxed);
}

uint64_t OutputTap::takeLevels(LevelTotals& channel1, LevelTotals& channel2) noexcept {
  const uint64_t read = blockRead_.load(std::memory_order_relaxed);
  const uint64_t written = blockWritten_.load(std::memory_order_acquire);
  for (uint64_t i = read; i < written; ++i) {
    const BlockRecord& record = blocks_[i & kBlockMask];
    channel1.add(record.channel1, record.frames);
    channel2.add(record.channel2, record.frames);
  }
  blockRead_.store(written, std::memory_order_release);
  return written - read;
}

uint64_t OutputTap::copyLatest(int32_t* channel1, int32_t* channel2,
                               uint32_t frames) const noexcept {
  if (frames == 0 || frames > kLongestCopy) return 0;
  // A writer that overtakes a copy has written half a ring meanwhile; three
  // tries are plenty short of a reader that is hardly ever scheduled.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const uint64_t end = published_.load(std::memory_order_acquire);
    if (end < wantedFrom_ + frames) return 0;
    const uint64_t start = end - frames;
    for (uint32_t i = 0; i < frames; ++i) {
      const uint64_t slot = (start + i) & kSampleMask;
      channel1[i] = samples1_[slot].load(std::memory_order_acquire);
      channel2[i] = samples2_[slot].load(std::memory_order_acquire);
    }
    // Any sample read above that the writer had written over carries its
    // claim with it (loaded with acquire, it was stored with release after
    // the claim): the copy stands if no claim reaches into it.
    if (claimed_.load(std::memory_order_relaxed) <= start + kSampleCapacity) return end;
  }
  return 0;
}

}  // namespace tonvale
