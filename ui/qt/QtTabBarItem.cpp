#include "ui/qt/QtTabBarItem.h"

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>

namespace tonvale {

namespace {

// Red and round while a badge shows; the same box, unseen, while none does.
const char* const kBadgeStyle =
    "QLabel { border-radius: 8px; padding: 1px 6px; font-weight: bold; }"
    "QLabel[badgeShown=\"true\"] { background: #d0342c; color: white; }"
    "QLabel[badgeShown=\"false\"] { background: transparent; }";

}  // namespace

void QtTabBarItem::setTitle(std::string title) {
  title_ = std::move(title);
  show();
}

void QtTabBarItem::setBadgeValue(std::optional<std::string> badge) {
  badge_ = std::move(badge);
  show();
}

void QtTabBarItem::reserveRoomFor(std::vector<std::string> badges) {
  reserved_ = std::move(badges);
  sizeBadgeLabel();
}

void QtTabBarItem::placeInto(QTabWidget* tabs) {
  tabs_ = tabs;
  const int index = tabs->addTab(page_, QString::fromStdString(title_));
  badgeLabel_ = new QLabel(tabs->tabBar());
  badgeLabel_->setObjectName(QStringLiteral("tabBadge"));
  badgeLabel_->setAlignment(Qt::AlignCenter);
  badgeLabel_->setStyleSheet(QString::fromLatin1(kBadgeStyle));
  tabs->tabBar()->setTabButton(index, QTabBar::RightSide, badgeLabel_);
  show();
}

void QtTabBarItem::show() {
  if (tabs_ == nullptr || page_ == nullptr || badgeLabel_ == nullptr) return;
  const int index = tabs_->indexOf(page_);
  if (index < 0) return;
  tabs_->setTabText(index, QString::fromStdString(title_));
  const bool shown = badge_.has_value();
  badgeLabel_->setText(shown ? QString::fromStdString(*badge_) : QString());
  badgeLabel_->setProperty("badgeShown", shown);
  // The style sheet reads the property when the label is polished again.
  badgeLabel_->style()->unpolish(badgeLabel_);
  badgeLabel_->style()->polish(badgeLabel_);
  sizeBadgeLabel();
}

// As wide as the widest of the reserved badges and the one shown, as high as
// a line of its bold text with its padding, whatever it shows now.
void QtTabBarItem::sizeBadgeLabel() {
  if (badgeLabel_ == nullptr) return;
  badgeLabel_->ensurePolished();
  const QFontMetrics metrics(badgeLabel_->font());
  int widest = 0;
  for (const std::string& badge : reserved_) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(badge)));
  }
  if (badge_) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(*badge_)));
  // The padding of the style sheet (6 px a side, 1 px above and below) and a
  // pixel of rounding either way.
  const QSize size(widest + 2 * 6 + 2, metrics.height() + 2 * 1 + 2);
  if (badgeLabel_->size() == size && badgeLabel_->minimumSize() == size) return;
  badgeLabel_->setFixedSize(size);
  // The tab bar takes the button's new size when a tab's text is set.
  if (tabs_ != nullptr && page_ != nullptr) {
    const int index = tabs_->indexOf(page_);
    if (index >= 0) tabs_->setTabText(index, tabs_->tabText(index));
  }
}

}  // namespace tonvale
