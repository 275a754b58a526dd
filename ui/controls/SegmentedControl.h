#pragma once

#include <cstdint>

#include "ui/controls/ActionSender.h"
#include "ui/controls/View.h"

namespace tonvale {

// A row of segments of which one is selected, counted from 0; the layout gives
// the segments and their titles. It sends its action when the user selects a
// segment. main thread
class SegmentedControl : public View, public ActionSender<SegmentedControl> {
 public:
  virtual int32_t selectedSegmentIndex() const = 0;
  virtual void setSelectedSegmentIndex(int32_t index) = 0;
};

class MemorySegmentedControl final : public MemoryView<SegmentedControl> {
 public:
  int32_t selectedSegmentIndex() const override { return index_; }
  void setSelectedSegmentIndex(int32_t index) override { index_ = index; }

  // The user selects segment `index`.
  void userSelects(int32_t index) {
    index_ = index;
    sendAction();
  }

 private:
  int32_t index_ = 0;
};

}  // namespace tonvale
