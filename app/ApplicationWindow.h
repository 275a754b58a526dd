#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tonvale {

class ZEKchGenViewController;

// The window and the tab bar as the controller drives them: which side is in
// the window (the tab bar's view or the information screen's), the flip
// between them, and the tabs of the generator screens. main thread
class ApplicationWindow {
 public:
  // The flip's transitions.
  static constexpr int32_t kTransitionFlipFromLeft = 1;
  static constexpr int32_t kTransitionFlipFromRight = 2;

  virtual ~ApplicationWindow() = default;

  // The tabs, in order, one per screen.
  virtual void setTabBarViewControllers(const std::vector<ZEKchGenViewController*>& screens) = 0;
  virtual int32_t selectedIndex() const = 0;
  // An index no tab has leaves the selection as it is.
  virtual void setSelectedIndex(int32_t index) = 0;
  // Told the index whenever the user selects a tab.
  virtual void setTabBarDelegate(std::function<void(int32_t index)> didSelect) = 0;

  virtual bool isTabBarViewInHierarchy() const = 0;
  virtual bool isInfoViewInHierarchy() const = 0;
  // Each takes the other side's view out of the window.
  virtual void addTabBarViewToWindow() = 0;
  virtual void addInfoViewToWindow() = 0;
  virtual void makeKeyAndVisible() = 0;

  // The view changes between begin and commit run as one animation.
  virtual void beginAnimations(double seconds) = 0;
  virtual void setAnimationTransition(int32_t transition, bool cache) = 0;
  virtual void commitAnimations() = 0;
};

}  // namespace tonvale
