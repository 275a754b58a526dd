#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/periodic/ZEBPeriodicSignal.h"

namespace tonvale::test {

inline constexpr double kRate = 48000.0;

// A periodic generator at 48 kHz and the two channels it renders into.
struct PeriodicRig {
  std::unique_ptr<ZEBPeriodicSignal> generator = makeGenerator<ZEBPeriodicSignal>();
  std::vector<int32_t> left, right;

  PeriodicRig() { generator->setSamplePeriod(1.0 / kRate); }

  // Renders `frames` more frames in pieces of `piece` frames, appending them.
  void render(int32_t frames, int32_t piece = 1024) {
    const size_t start = left.size();
    left.resize(start + static_cast<size_t>(frames), 0);
    right.resize(start + static_cast<size_t>(frames), 0);
    for (int32_t done = 0; done < frames;) {
      const int32_t n = std::min(piece, frames - done);
      generator->fillBufferChannel1(left.data() + start + done, right.data() + start + done, n, 1);
      done += n;
    }
  }

  void startA() { generator->switchSignalOn(0, true); }
  void startB() { generator->switchSignalOn(1, true); }
  void switchTo(int signal, int32_t waveform) { generator->switchWaveform(signal, waveform); }
};

}  // namespace tonvale::test
