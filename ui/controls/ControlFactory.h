#pragma once

#include <memory>
#include <vector>

#include "ui/controls/ActivityIndicator.h"
#include "ui/controls/PickerView.h"

namespace tonvale {

// Makes the controls a screen creates itself rather than finds in its layout.
// The screen owns what it gets. main thread
class ControlFactory {
 public:
  virtual ~ControlFactory() = default;

  virtual std::unique_ptr<PickerView> makePickerView() = 0;
  virtual std::unique_ptr<ActivityIndicator> makeActivityIndicator() = 0;
};

// Makes the in-memory controls and keeps a pointer to each, so a test can work
// them; the pointers live as long as the screen that owns the controls.
class MemoryControlFactory final : public ControlFactory {
 public:
  std::unique_ptr<PickerView> makePickerView() override {
    auto picker = std::make_unique<MemoryPickerView>();
    pickers_.push_back(picker.get());
    return picker;
  }
  std::unique_ptr<ActivityIndicator> makeActivityIndicator() override {
    auto indicator = std::make_unique<MemoryActivityIndicator>();
    indicators_.push_back(indicator.get());
    return indicator;
  }

  const std::vector<MemoryPickerView*>& pickers() const { return pickers_; }
  const std::vector<MemoryActivityIndicator*>& indicators() const { return indicators_; }

 private:
  std::vector<MemoryPickerView*> pickers_;
  std::vector<MemoryActivityIndicator*> indicators_;
};

}  // namespace tonvale
