#pragma once

#include <memory>

#include "ui/controls/ControlFactory.h"
#include "ui/qt/QtActivityIndicator.h"
#include "ui/qt/QtPickerView.h"

namespace tonvale {

// Makes the Qt controls a screen creates itself. main thread
class QtControlFactory final : public ControlFactory {
 public:
  std::unique_ptr<PickerView> makePickerView() override { return std::make_unique<QtPickerView>(); }
  std::unique_ptr<ActivityIndicator> makeActivityIndicator() override {
    return std::make_unique<QtActivityIndicator>();
  }
};

}  // namespace tonvale
