/*
 * Watches a long run block by block for faults in the samples or in the generator's state. The
 * caller hands blocks over in order from frame 0, since several checks carry state from one block
 * to the next, then calls finish() with the total, where a check may judge what only the end of
 * the run can show. Faults go through fail(), and figures() sums up what was measured.
 */
#include "soak/SoakCheck.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/FormattedText.h"
#include "engine/SampleConversion.h"

namespace tonvale::soak {

void PeakBound::check(const Block& block) {
  const int32_t* channels[2] = {block.channel1, block.channel2};
  for (int c = 0; c < 2; ++c) {
    const double limit = bounds_[c] * kSampleOne;
    for (int32_t i = 0; i < block.frames; ++i) {
      // Widened first, because the magnitude of the lowest int32 does not fit in an int32.
      const int64_t magnitude = std::llabs(static_cast<int64_t>(channels[c][i]));
      // Skipping samples up to the peak loses no fault: the first sample beyond the bound is also
      // a new peak.
      if (magnitude <= peaks_[c]) continue;
      peaks_[c] = magnitude;
      if (static_cast<double>(magnitude) > limit) {
        fail(formattedText("channel %d frame %" PRId64 ": sample %d beyond the bound %.9g", c + 1,
                           block.firstFrame + i, channels[c][i], bounds_[c]));
      }
    }
  }
}

std::string PeakBound::figures() const {
  return formattedText("peak %.6f of %.6f and %.6f of %.6f",
                       static_cast<double>(peaks_[0]) / kSampleOne, bounds_[0],
                       static_cast<double>(peaks_[1]) / kSampleOne, bounds_[1]);
}

// A second is closed when the first frame of the next one arrives, so it may span many blocks. At
// 48000 frames per second, frame 48000 closes second 0.
void NeverSilent::check(const Block& block) {
  for (int32_t i = 0; i < block.frames; ++i) {
    const int64_t second = (block.firstFrame + i) / framesPerSecond_;
    if (second != second_) closeSecond(second);
    heard_[0] = heard_[0] || block.channel1[i] != 0;
    heard_[1] = heard_[1] || block.channel2[i] != 0;
  }
}

void NeverSilent::closeSecond(int64_t next) {
  for (int c = 0; c < 2; ++c) {
    if (carries_[c] && !heard_[c]) {
      fail(formattedText("channel %d is silent throughout second %" PRId64, c + 1, second_));
    }
  }
  ++secondsChecked_;
  second_ = next;
  heard_ = {false, false};
}

void NeverSilent::finish(int64_t frames) {
  // A last second cut short counts only when whole.
  if (frames % framesPerSecond_ == 0 && frames > 0) closeSecond(second_ + 1);
}

std::string NeverSilent::figures() const {
  return formattedText("%" PRId64 " seconds with sound", secondsChecked_);
}

void FiniteState::check(const Block& block) {
  // The reader adds to the list, so the last block's values must go first; clearing keeps the
  // memory for the next reading.
  values_.clear();
  reader_(values_);
  ++readings_;
  for (size_t k = 0; k < values_.size(); ++k) {
    if (!std::isfinite(values_[k])) {
      fail(formattedText("state value %zu is %g after frame %" PRId64, k, values_[k],
                         block.firstFrame + block.frames));
    }
  }
}

std::string FiniteState::figures() const {
  return formattedText("state finite at %" PRId64 " block ends", readings_);
}

void SinePhase::check(const Block& block) {
  const int64_t frames = block.firstFrame + block.frames;
  // The frame count is reduced before the multiplication to keep the product small. At rate 48000
  // and frequency 1000, frame 48100 gives 100, then 100000, then 4000, which is 1/12 of a cycle.
  const double exact =
      static_cast<double>(frames % rate_ * frequency_ % rate_) / static_cast<double>(rate_);
  double error = reader_() - exact;
  error -= std::round(error);  // a whole cycle apart is the same phase
  // fmax passes over a NaN, so the largest error stays a number even when the reader gives none.
  largestError_ = std::fmax(largestError_, std::fabs(error));
  // Written as a negation so that a NaN error fails too; a plain "greater than" would let it
  // through.
  if (!(std::fabs(error) <= tolerance_)) {
    fail(formattedText("after frame %" PRId64 " the phase is %.3g cycles from the exact one",
                       frames, error));
  }
}

std::string SinePhase::figures() const {
  return formattedText("phase within %.2g cycles of the exact one", largestError_);
}

void ExactRepetition::check(const Block& block) {
  const int32_t* channels[2] = {block.channel1, block.channel2};
  for (int32_t i = 0; i < block.frames; ++i) {
    const int64_t frame = block.firstFrame + i;
    const int64_t within = frame % period_;
    for (int c = 0; c < 2; ++c) {
      // The first period is stored by appending, so a sample's index is its frame number only if
      // the frames come without gaps from 0. With a period of 3, frame 7 is then compared with
      // stored sample 1.
      if (frame < period_) {
        first_[c].push_back(channels[c][i]);
      } else if (channels[c][i] != first_[c][static_cast<size_t>(within)]) {
        fail(formattedText("%s: channel %d frame %" PRId64 " is %d, but %d in the first period",
                           what_.c_str(), c + 1, frame, channels[c][i],
                           first_[c][static_cast<size_t>(within)]));
      }
    }
  }
  framesHeard_ = block.firstFrame + block.frames;
}

void ExactRepetition::finish(int64_t frames) {
  // A shorter run would have compared less than one whole period with the first, or nothing at
  // all, and would otherwise pass.
  if (frames < 2 * period_) {
    fail(formattedText("%s: the run of %" PRId64 " frames is shorter than two periods of %" PRId64,
                       what_.c_str(), frames, period_));
  }
}

std::string ExactRepetition::figures() const {
  return formattedText("%s exact over %" PRId64 " periods of %" PRId64 " frames", what_.c_str(),
                       framesHeard_ / period_, period_);
}

}  // namespace tonvale::soak
