#include "ui/qt/QtTabBarItem.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <utility>

namespace tonvale {

void QtTabBarItem::setTitle(std::string title) {
  title_ = std::move(title);
  show();
}

void QtTabBarItem::setBadgeValue(std::optional<std::string> badge) {
  badge_ = std::move(badge);
  show();
}

void QtTabBarItem::placeInto(QTabWidget* tabs) {
  tabs_ = tabs;
  tabs->addTab(page_, QString::fromStdString(title_));
  show();
}

void QtTabBarItem::show() {
  if (tabs_ == nullptr || page_ == nullptr) return;
  const int index = tabs_->indexOf(page_);
  if (index < 0) return;
  tabs_->setTabText(index, QString::fromStdString(title_));
  QTabBar* bar = tabs_->tabBar();
  if (!badge_) {
    if (badgeLabel_ != nullptr) {
      bar->setTabButton(index, QTabBar::RightSide, nullptr);
      delete badgeLabel_;
    }
    return;
  }
  if (badgeLabel_ == nullptr) {
    badgeLabel_ = new QLabel(bar);
    badgeLabel_->setObjectName(QStringLiteral("tabBadge"));
    badgeLabel_->setAlignment(Qt::AlignCenter);
    badgeLabel_->setStyleSheet(
        QStringLiteral("QLabel { background: #d0342c; color: white; border-radius: 8px;"
                       " padding: 1px 6px; font-weight: bold; }"));
    bar->setTabButton(index, QTabBar::RightSide, badgeLabel_);
  }
  badgeLabel_->setText(QString::fromStdString(*badge_));
  badgeLabel_->adjustSize();
  // The tab grows to hold the badge.
  tabs_->setTabText(index, tabs_->tabText(index));
}

}  // namespace tonvale
