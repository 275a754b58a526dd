#pragma once

#include <vector>

#include "ui/controls/View.h"

namespace tonvale {

// A stack of screens, the top one shown, with a way back. main thread
class NavigationController {
 public:
  virtual ~NavigationController() = default;

  // Shows the screen whose view is `view` on top of the current one.
  virtual void pushViewController(View& view, bool animated) = 0;
};

class MemoryNavigationController final : public NavigationController {
 public:
  struct Push {
    View* view = nullptr;
    bool animated = false;
  };

  void pushViewController(View& view, bool animated) override {
    pushes_.push_back({&view, animated});
  }
  const std::vector<Push>& pushes() const { return pushes_; }

 private:
  std::vector<Push> pushes_;
};

}  // namespace tonvale
