/*
 * Keeps the screens' appear and disappear calls in step with the main window's tabs and its two
 * sides. shown_ holds the screen that last appeared, or null while none counts as shown, and pairs
 * each viewWillDisappear with an earlier viewWillAppear. selectingFromCode_ separates tab changes
 * made here from the user's, and only the latter reach didSelect_.
 */
#include "app/QtApplicationWindow.h"

#include <QTabWidget>

#include "ui/ZEKInfoViewController.h"
#include "ui/ZEKchGenViewController.h"
#include "ui/qt/QtTabBarItem.h"

namespace tonvale {

QtApplicationWindow::QtApplicationWindow(MainWindow& window, ZEKInfoViewController& info)
    : window_(window), info_(info) {
  window_.setOnTabSelected([this](int index) { tabChanged(index); });
}

QtApplicationWindow::~QtApplicationWindow() {
  window_.setOnTabSelected(nullptr);
  window_.setOnSideShown(nullptr);
}

void QtApplicationWindow::setTabBarViewControllers(
    const std::vector<ZEKchGenViewController*>& screens) {
  // A QTabWidget changes its current index when it gets its first tab, which must not pass for a
  // user's choice.
  selectingFromCode_ = true;
  screens_ = screens;
  for (ZEKchGenViewController* screen : screens) {
    auto* item = dynamic_cast<QtTabBarItem*>(screen->tabBarItem());
    if (item != nullptr) item->placeInto(window_.tabs());
  }
  selectingFromCode_ = false;
}

int32_t QtApplicationWindow::selectedIndex() const {
  return window_.tabs()->currentIndex();
}

void QtApplicationWindow::setSelectedIndex(int32_t index) {
  if (index < 0 || index >= window_.tabs()->count()) return;
  selectingFromCode_ = true;
  window_.tabs()->setCurrentIndex(index);
  selectingFromCode_ = false;
}

void QtApplicationWindow::addTabBarViewToWindow() {
  window_.showTabBarView();
  // In a window not yet visible the first appearance is left to makeKeyAndVisible.
  if (!window_.isVisible()) return;
  shown_ = screenAt(window_.tabs()->currentIndex());
  if (shown_ != nullptr) shown_->viewWillAppear(true);
}

void QtApplicationWindow::addInfoViewToWindow() {
  if (shown_ != nullptr) shown_->viewWillDisappear(true);
  // With null here, tabChanged and addTabBarViewToWindow cannot tell the same screen twice that it
  // disappears.
  shown_ = nullptr;
  window_.showInfoView();
  info_.viewWillAppear(true);
}

void QtApplicationWindow::makeKeyAndVisible() {
  window_.show();
  window_.raise();
  window_.activateWindow();
  // The null test keeps a second call from sending viewWillAppear to a screen already shown.
  if (window_.isTabBarViewInWindow() && shown_ == nullptr) {
    shown_ = screenAt(window_.tabs()->currentIndex());
    if (shown_ != nullptr) shown_->viewWillAppear(false);
  }
}

void QtApplicationWindow::tabChanged(int index) {
  if (window_.isVisible() && window_.isTabBarViewInWindow()) {
    if (shown_ != nullptr) shown_->viewWillDisappear(false);
    shown_ = screenAt(index);
    if (shown_ != nullptr) shown_->viewWillAppear(false);
  }
  if (!selectingFromCode_ && didSelect_) didSelect_(index);
}

ZEKchGenViewController* QtApplicationWindow::screenAt(int index) const {
  return index >= 0 && static_cast<size_t>(index) < screens_.size()
             ? screens_[static_cast<size_t>(index)]
             : nullptr;
}

}  // namespace tonvale
