#include "analysis/OutputMeter.h"

#include <algorithm>
#include <cmath>

#include "analysis/Decibels.h"

namespace tonvale {

void OutputMeter::reset() {
  channels_ = {};
  states_ = {};
  nextSlice_ = 0;
  started_ = false;
}

void OutputMeter::update(const LevelTotals& channel1, const LevelTotals& channel2,
                         double sampleRate, double now) {
  updateChannel(states_[0], channel1, sampleRate, now);
  updateChannel(states_[1], channel2, sampleRate, now);
  nextSlice_ = (nextSlice_ + 1) % kSlices;
  lastUpdate_ = now;
  started_ = true;
  channels_[0] = states_[0].shown;
  channels_[1] = states_[1].shown;
}

void OutputMeter::updateChannel(State& state, const LevelTotals& totals, double sampleRate,
                                double now) {
  Channel& shown = state.shown;
  const double elapsed = started_ ? std::max(0.0, now - lastUpdate_) : 0.0;
  // The bar: the new peak, or the last one fallen back, whichever is higher.
  const double peak = totals.frames > 0 ? peakDbfs(totals.peakValue()) : kSilence;
  const double fallen = shown.peakDbfs - kFallDbPerSecond * elapsed;
  shown.peakDbfs = std::max(peak, fallen);
  if (peak >= shown.heldPeakDbfs || now - state.heldAt > kHoldSeconds) {
    shown.heldPeakDbfs = peak;
    state.heldAt = now;
  }
  if (totals.clipped()) {
    shown.clipping = true;
    state.clippedAt = now;
  } else if (now - state.clippedAt > kClipHoldSeconds) {
    shown.clipping = false;
  }
  // The RMS over the newest slices that make up the window, the oldest of them
  // with the share of its frames that falls within it.
  state.slices[nextSlice_] = Slice{totals.frames, totals.sumOfSquares};
  const double windowFrames = kRmsSeconds * sampleRate;
  double frames = 0.0;
  double sum = 0.0;
  for (int i = 0; i < kSlices && frames < windowFrames; ++i) {
    const Slice& slice = state.slices[(nextSlice_ - i + kSlices) % kSlices];
    if (slice.frames == 0) continue;
    const auto sliceFrames = static_cast<double>(slice.frames);
    const double share = std::min(1.0, (windowFrames - frames) / sliceFrames);
    frames += share * sliceFrames;
    sum += share * slice.sumOfSquares;
  }
  shown.rmsDbfs = frames > 0.0 ? rmsDbfs(std::sqrt(sum / frames) / kSampleOne) : kSilence;
}

}  // namespace tonvale
