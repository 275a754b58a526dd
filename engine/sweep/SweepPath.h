#pragma once

#include <cstdint>

namespace tonvale {

// The order in which a sweep visits its positions 0 ... top. Position 0 always
// carries the bottom frequency and the top the top frequency; the direction
// only decides the order.
inline constexpr int32_t kSweepUp = 0;
inline constexpr int32_t kSweepDown = 1;
inline constexpr int32_t kSweepUpThenDown = 2;
inline constexpr int32_t kSweepDownThenUp = 3;

// Where a sweep stands: the position (samples for the linear sweep, seconds for
// the logarithmic one) and, for the two-way directions, whether it rises.
struct SweepPlace {
  double position = 0.0;
  bool rising = true;
};

// What one step means for the sample synthesised at the place before it.
struct SweepStep {
  bool inverted = false;  // the falling half of a two-way sweep plays inverted
  bool ended = false;     // a whole sweep is done; the place is its restart point
};

// A direction's start point: position 0, rising, for up and up-then-down; the
// top, falling, for the others. The half flag belongs to the start point, so a
// restart in the falling half of a two-way sweep does not end it at once.
constexpr SweepPlace sweepStartPlace(int32_t direction, double top) noexcept {
  if (direction == kSweepUp || direction == kSweepUpThenDown) return {0.0, true};
  return {top, false};
}

// Moves the place on by `step` in the direction's order; the limit test is made
// on the new position. An unknown direction stands still (a steady tone).
constexpr SweepStep advanceSweep(SweepPlace& place, int32_t direction, double top,
                                 double step) noexcept {
  switch (direction) {
    case kSweepUp:
      place.position += step;
      if (place.position > top) {
        place.position = 0.0;
        return {false, true};
      }
      return {false, false};
    case kSweepDown:
      place.position -= step;
      if (place.position < 0.0) {
        place.position = top;
        return {false, true};
      }
      return {false, false};
    case kSweepUpThenDown:
      if (place.rising) {
        place.position += step;
        if (place.position > top) {
          place.position = top;
          place.rising = false;
        }
        return {false, false};
      }
      place.position -= step;
      if (place.position < 0.0) {
        place.position = 0.0;
        place.rising = true;
        return {true, true};
      }
      return {true, false};
    case kSweepDownThenUp:
      if (!place.rising) {
        place.position -= step;
        if (place.position < 0.0) {
          place.position = 0.0;
          place.rising = true;
        }
        return {true, false};
      }
      place.position += step;
      if (place.position > top) {
        place.position = top;
        place.rising = false;
        return {false, true};
      }
      return {false, false};
    default:
      return {false, false};
  }
}

}  // namespace tonvale
