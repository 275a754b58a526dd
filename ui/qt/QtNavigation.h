#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "ui/controls/NavigationController.h"
#include "ui/controls/NavigationItem.h"

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QWidget;

namespace tonvale {

class QtNavigationItem;

// A stack of screens in a QStackedWidget under a navigation bar: the bar shows
// a back button while more than the first screen is stacked, the top screen's
// title and, at its right, the top screen's custom view. A push shows the new
// screen at once. main thread
class QtNavigationController final : public NavigationController {
 public:
  struct Bar {
    QAbstractButton* backButton = nullptr;
    QLabel* titleLabel = nullptr;
    QWidget* rightSlot = nullptr;  // holds the top screen's custom view
  };

  QtNavigationController(QStackedWidget* stack, const Bar& bar);

  void pushViewController(View& view, bool animated) override;
  // Back to the screen below the top one; nothing when only the first is left.
  void popViewController();

  void setTitle(QWidget* page, const QString& title);
  // Called as the first screen comes back on top.
  void setRootWillAppear(std::function<void()> willAppear) {
    rootWillAppear_ = std::move(willAppear);
  }
  QWidget* topPage() const;
  int depth() const { return static_cast<int>(pages_.size()); }

 private:
  friend class QtNavigationItem;
  void updateBar();

  QStackedWidget* stack_;
  Bar bar_;
  std::vector<QPointer<QWidget>> pages_;
  std::vector<std::pair<QPointer<QWidget>, QString>> titles_;
  std::vector<QtNavigationItem*> items_;
  std::function<void()> rootWillAppear_;
};

// What one screen of a navigation stack shows in the bar while it is on top.
class QtNavigationItem final : public NavigationItem {
 public:
  QtNavigationItem(QtNavigationController& navigation, QWidget* page);
  ~QtNavigationItem() override;
  QtNavigationItem(const QtNavigationItem&) = delete;
  QtNavigationItem& operator=(const QtNavigationItem&) = delete;

  View* rightBarButtonItemCustomView() const override { return right_; }
  void setRightBarButtonItemCustomView(View* view) override;
  QWidget* page() const { return page_; }

 private:
  QtNavigationController& navigation_;
  QPointer<QWidget> page_;
  View* right_ = nullptr;
};

}  // namespace tonvale
