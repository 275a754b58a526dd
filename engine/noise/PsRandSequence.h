#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "base/RealtimeSafety.h"
#include "dsp/ZEBMixedRadixFFT.h"
#include "engine/noise/Rand48.h"

namespace tonvale {

// A periodic pseudo-random noise: one sequence of n values whose spectrum has
// magnitude 1 in every bin but bin 0, with random phases, scaled to a peak of
// 0.99 and played over and over. The main thread builds; the render thread reads
// one value at a time. dataLock guards the sequence, its length and the read
// position: a build holds it throughout, each read takes it for one value, so a
// read never sees a half-built sequence or a length that does not fit it.
class PsRandSequence {
 public:
  PsRandSequence() = default;
  PsRandSequence(const PsRandSequence&) = delete;
  PsRandSequence& operator=(const PsRandSequence&) = delete;

  // main thread; takes dataLock for the whole build and allocates when n exceeds
  // what the storage held so far (storage only grows). Asking for the length
  // already held changes nothing, not even the read position. Otherwise rewinds,
  // then builds n values from fresh phases; a length the transform refuses (n <= 0
  // or a prime factor above 37) keeps the previous sequence, rewound.
  void build(int32_t n);

  // main thread; takes dataLock. The next read returns the first value.
  void rewind();

  // render thread; takes dataLock for one value, allocates nothing. The next
  // value, wrapping after the last; 0.0 while no sequence has been built.
  double nextValue() noexcept TONVALE_NONBLOCKING {
    const RenderThreadLock lock(dataLock_);
    if (currentLength_ <= 0) return 0.0;
    const double value = values_[static_cast<uint32_t>(currentIndex_)];
    if (++currentIndex_ >= currentLength_) currentIndex_ = 0;
    return value;
  }

  // main thread (the only writer, so it reads without the lock): the length held,
  // 0 before the first successful build; the capacities of the storage and of
  // each of the four transform work arrays, in values.
  int32_t currentLength() const noexcept { return currentLength_; }
  uint32_t availableSequenceStorage() const noexcept { return availableSequenceStorage_; }
  uint32_t complexBufferLengths() const noexcept { return complexBufferLengths_; }

 private:
  // dataLock as the render thread takes it. It is the one lock of the render
  // path, there by design: a build on the main thread replaces the sequence
  // and its length under it, and a read holds it for one value, a few
  // nanoseconds, so the render thread waits only while a build (a user's
  // choice of a new length) is running. RealtimeSanitizer stops the process at
  // any lock, so exactly the locking and the unlocking are exempt from its
  // checks, and nothing else the read does.
  class RenderThreadLock {
   public:
    explicit RenderThreadLock(std::mutex& lock) noexcept TONVALE_NONBLOCKING : lock_(lock) {
      realtimeExemptCall([this] { lock_.lock(); });
    }
    ~RenderThreadLock() TONVALE_NONBLOCKING {
      realtimeExemptCall([this] { lock_.unlock(); });
    }
    RenderThreadLock(const RenderThreadLock&) = delete;
    RenderThreadLock& operator=(const RenderThreadLock&) = delete;

   private:
    std::mutex& lock_;
  };

  std::mutex dataLock_;
  ZEBMixedRadixFFT mxfft_;
  Rand48 phaseDraws_;  // main thread only

  // Guarded by dataLock_ (written only by the main thread).
  std::unique_ptr<double[]> values_;
  uint32_t availableSequenceStorage_ = 0;
  int32_t currentLength_ = 0;
  int32_t currentIndex_ = 0;

  // Transform work arrays: the random-phase spectrum and its transform.
  std::unique_ptr<float[]> fRe_, fIm_, tRe_, tIm_;
  uint32_t complexBufferLengths_ = 0;
};

}  // namespace tonvale
