#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/OutputMix.h"
#include "engine/sweep/SweepEndNotifier.h"
#include "engine/sweep/ZEBSweptSine.h"
#include "engine/sweep/ZEKSweptSineDelegate.h"

namespace tonvale::test {

inline constexpr double kOne824 = 16777216.0;

// The 8.24 value of a unit-scale double as the sample format defines it
// (truncation toward zero), written out here rather than taken from the engine.
inline int32_t reference824(double unit) {
  return static_cast<int32_t>(std::trunc(unit * kOne824));
}

// A sweep configured the way the command line does it: rate first, then the
// sweep itself, then put at its start point.
struct SweepSetup {
  int32_t type = kSweepLinear;
  int32_t direction = kSweepUp;
  double bottom = 100.0;
  double top = 1000.0;
  int32_t samples = 4800;
  double rate = 48000.0;
  bool repeat = true;
  double level = 1.0;
  double pan = 0.0;
};

inline std::unique_ptr<ZEBSweptSine> makeSweep(const SweepSetup& setup) {
  auto sweep = makeGenerator<ZEBSweptSine>();
  sweep->setSampleRate(setup.rate);
  sweep->setBottomFrequency(setup.bottom);
  sweep->setTopFrequency(setup.top);
  sweep->setSweepDuration(setup.samples);
  sweep->setSweepType(setup.type);
  sweep->setSweepDirection(setup.direction);
  sweep->setSweepRepeat(setup.repeat ? 1 : 0);
  sweep->setSignalAmplitude(setup.level);
  sweep->setPanValue(setup.pan);
  sweep->resetSweepTime();
  sweep->setRunningState(1);
  return sweep;
}

// The single-buffer fill, in one call.
inline std::vector<int32_t> renderSingle(ZEBSweptSine& sweep, int32_t frames) {
  std::vector<int32_t> buffer(static_cast<size_t>(frames));
  sweep.fillBuffer(buffer.data(), frames, 1);
  return buffer;
}

struct Stereo {
  std::vector<int32_t> left;
  std::vector<int32_t> right;
};

// The two-channel fill into cleared buffers through the output mix (which asks
// isOn() first), in calls of the given sizes taken in turn until `frames` are
// done.
inline Stereo renderPair(ZEBSweptSine& sweep, int32_t frames,
                         const std::vector<int32_t>& blocks = {1 << 30}) {
  Stereo out{std::vector<int32_t>(static_cast<size_t>(frames)),
             std::vector<int32_t>(static_cast<size_t>(frames))};
  const MixSources mix{nullptr, &sweep, nullptr, nullptr};
  int32_t done = 0;
  for (size_t b = 0; done < frames; ++b) {
    const int32_t count = std::min(blocks[b % blocks.size()], frames - done);
    mixOutput(mix, out.left.data() + done, out.right.data() + done, count, 1);
    done += count;
  }
  return out;
}

// Records the notices it is given and the thread they arrive on.
class RecordingDelegate final : public ZEKSweptSineDelegate {
 public:
  void sweepDidEnd(ZEBSweptSine* sweep) override {
    ++notices;
    lastSweep = sweep;
    lastThread = std::this_thread::get_id();
  }
  int notices = 0;
  ZEBSweptSine* lastSweep = nullptr;
  std::thread::id lastThread;
};

// A stand-in for the main-thread queue: the render thread only counts the
// notice (wait-free); drain() on the main thread delivers what was counted.
class CountingEndNotifier final : public SweepEndNotifier {
 public:
  void postSweepEnd(ZEKSweptSineDelegate* delegate, ZEBSweptSine* sweep) noexcept override {
    delegate_.store(delegate, std::memory_order_relaxed);
    sweep_.store(sweep, std::memory_order_relaxed);
    pending_.fetch_add(1, std::memory_order_release);
  }

  // main thread
  int drain() {
    const int count = pending_.exchange(0, std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
      delegate_.load(std::memory_order_relaxed)
          ->sweepDidEnd(sweep_.load(std::memory_order_relaxed));
    }
    return count;
  }
  int pending() const { return pending_.load(std::memory_order_acquire); }

 private:
  std::atomic<ZEKSweptSineDelegate*> delegate_{nullptr};
  std::atomic<ZEBSweptSine*> sweep_{nullptr};
  std::atomic<int> pending_{0};
};

}  // namespace tonvale::test
