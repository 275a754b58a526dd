#pragma once

#include "ui/controls/View.h"

namespace tonvale {

// What a screen shows in the navigation bar while it is on top. main thread
class NavigationItem {
 public:
  virtual ~NavigationItem() = default;

  // The view shown as the bar's right-hand button, not owned; null: none.
  virtual View* rightBarButtonItemCustomView() const = 0;
  virtual void setRightBarButtonItemCustomView(View* view) = 0;
};

class MemoryNavigationItem final : public NavigationItem {
 public:
  View* rightBarButtonItemCustomView() const override { return right_; }
  void setRightBarButtonItemCustomView(View* view) override { right_ = view; }

 private:
  View* right_ = nullptr;
};

}  // namespace tonvale
