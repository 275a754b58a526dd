/*
 * Keeps a stack of pages in step with a QStackedWidget and a bar. Push and pop change pages_, show
 * its last entry and then call updateBar(), which works out the bar afresh from the current state.
 * QtNavigationItem objects register themselves as raw pointers and leave in their destructor, so
 * the controller must outlive them.
 */
#include "ui/qt/QtNavigation.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <algorithm>

#include "ui/qt/QtView.h"

namespace tonvale {

QtNavigationController::QtNavigationController(QStackedWidget* stack, const Bar& bar)
    : stack_(stack), bar_(bar) {
  // The page already showing becomes the root, so the depth starts at 1.
  pages_.emplace_back(stack->currentWidget());
  // updateBar() adds custom views through the slot's layout, so there must be one.
  if (bar_.rightSlot != nullptr && bar_.rightSlot->layout() == nullptr) {
    auto* layout = new QHBoxLayout(bar_.rightSlot);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  if (bar_.backButton != nullptr) {
    QObject::connect(bar_.backButton, &QAbstractButton::clicked, stack,
                     [this] { popViewController(); });
  }
  updateBar();
}

void QtNavigationController::pushViewController(View& view, bool /*animated*/) {
  QWidget* page = widgetOf(view);
  if (page == nullptr) return;
  // A pop leaves its page in the stacked widget, so pushing that page again must not add it twice.
  if (stack_->indexOf(page) < 0) stack_->addWidget(page);
  pages_.emplace_back(page);
  stack_->setCurrentWidget(page);
  updateBar();
}

void QtNavigationController::popViewController() {
  if (pages_.size() <= 1) return;
  pages_.pop_back();
  stack_->setCurrentWidget(pages_.back());
  updateBar();
  // Runs after the page and the bar have changed, and only on the pop from depth 2 to 1, not from
  // 3 to 2.
  if (pages_.size() == 1 && rootWillAppear_) rootWillAppear_();
}

void QtNavigationController::setTitle(QWidget* page, const QString& title) {
  titles_.emplace_back(page, title);
  updateBar();
}

QWidget* QtNavigationController::topPage() const {
  return pages_.empty() ? nullptr : pages_.back().data();
}

void QtNavigationController::updateBar() {
  QWidget* top = topPage();
  if (bar_.backButton != nullptr) bar_.backButton->setVisible(pages_.size() > 1);
  if (bar_.titleLabel != nullptr) {
    const auto title = std::find_if(titles_.begin(), titles_.end(),
                                    [top](const auto& each) { return each.first == top; });
    bar_.titleLabel->setText(title != titles_.end() ? title->second : QString());
  }
  if (bar_.rightSlot == nullptr) return;
  for (QtNavigationItem* item : items_) {
    QWidget* custom = item->rightBarButtonItemCustomView() != nullptr
                          ? widgetOf(*item->rightBarButtonItemCustomView())
                          : nullptr;
    if (custom == nullptr) continue;
    // Adding a view to the layout also makes the slot its parent, so this happens once; later
    // calls just switch its visibility.
    if (custom->parentWidget() != bar_.rightSlot) bar_.rightSlot->layout()->addWidget(custom);
    custom->setVisible(item->page() == top && !item->rightBarButtonItemCustomView()->isHidden());
  }
}

QtNavigationItem::QtNavigationItem(QtNavigationController& navigation, QWidget* page)
    : navigation_(navigation), page_(page) {
  navigation_.items_.push_back(this);
}

QtNavigationItem::~QtNavigationItem() {
  auto& items = navigation_.items_;
  items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

void QtNavigationItem::setRightBarButtonItemCustomView(View* view) {
  right_ = view;
  navigation_.updateBar();
}

}  // namespace tonvale
