#pragma once

#include <functional>
#include <vector>

#include "app/ApplicationWindow.h"
#include "ui/qt/MainWindow.h"

namespace tonvale {

class ZEKInfoViewController;

// The controller's window and tab bar over the Qt main window. Each screen's
// tab is its tab bar item, which must be a QtTabBarItem. The screens hear
// viewWillAppear and viewWillDisappear as their tab or side comes and goes, so
// the noise screen makes its picker the first time it shows. main thread
class QtApplicationWindow final : public ApplicationWindow {
 public:
  QtApplicationWindow(MainWindow& window, ZEKInfoViewController& info);
  // The window no longer tells this object of tab changes.
  ~QtApplicationWindow() override;
  QtApplicationWindow(const QtApplicationWindow&) = delete;
  QtApplicationWindow& operator=(const QtApplicationWindow&) = delete;

  void setTabBarViewControllers(const std::vector<ZEKchGenViewController*>& screens) override;
  int32_t selectedIndex() const override;
  void setSelectedIndex(int32_t index) override;
  void setTabBarDelegate(std::function<void(int32_t index)> didSelect) override {
    didSelect_ = std::move(didSelect);
  }

  bool isTabBarViewInHierarchy() const override { return window_.isTabBarViewInWindow(); }
  bool isInfoViewInHierarchy() const override { return window_.isInfoViewInWindow(); }
  void addTabBarViewToWindow() override;
  void addInfoViewToWindow() override;
  void makeKeyAndVisible() override;

  void beginAnimations(double seconds) override { window_.beginFlip(seconds); }
  void setAnimationTransition(int32_t transition, bool /*cache*/) override {
    window_.setFlipTransition(transition);
  }
  void commitAnimations() override { window_.commitFlip(); }

 private:
  void tabChanged(int index);
  ZEKchGenViewController* screenAt(int index) const;

  MainWindow& window_;
  ZEKInfoViewController& info_;
  std::vector<ZEKchGenViewController*> screens_;
  std::function<void(int32_t)> didSelect_;
  ZEKchGenViewController* shown_ = nullptr;  // the screen that last appeared
  bool selectingFromCode_ = false;
};

}  // namespace tonvale
