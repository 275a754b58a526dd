#pragma once

#include "ui/controls/ActionSender.h"
#include "ui/controls/View.h"

namespace tonvale {

// A value picked by position between the slider's minimum and maximum, which
// the layout sets. It sends its action when the user moves it, not when the
// screen sets it. main thread
class Slider : public View, public ActionSender<Slider> {
 public:
  virtual float value() const = 0;
  // Kept within the slider's range: beyond an end gives that end, and a value
  // that is no number gives the minimum, so no position is ever undefined.
  virtual void setValue(float value) = 0;
};

class MemorySlider final : public MemoryView<Slider> {
 public:
  MemorySlider(float minimum, float maximum) : minimum_(minimum), maximum_(maximum) {}

  float value() const override { return value_; }
  void setValue(float value) override {
    if (!(value >= minimum_)) {
      value_ = minimum_;  // below the range, or NaN
    } else {
      value_ = value > maximum_ ? maximum_ : value;
    }
  }
  float minimum() const { return minimum_; }
  float maximum() const { return maximum_; }

  // The user drags the slider to `value`.
  void userMoves(float value) {
    setValue(value);
    sendAction();
  }

 private:
  float minimum_;
  float maximum_;
  float value_ = 0.0f;
};

}  // namespace tonvale
