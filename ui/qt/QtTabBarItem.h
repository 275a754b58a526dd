#pragma once

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <optional>
#include <string>

#include "ui/controls/TabBarItem.h"

namespace tonvale {

// A screen's tab in a QTabWidget: the title is the tab's text, the badge a
// small red label on the tab itself, so what is playing shows at a glance from
// any tab. Title and badge set before the page joins the tabs show when it
// does. main thread
class QtTabBarItem final : public TabBarItem {
 public:
  explicit QtTabBarItem(QWidget* page) : page_(page) {}

  std::string title() const override { return title_; }
  void setTitle(std::string title) override;
  std::optional<std::string> badgeValue() const override { return badge_; }
  void setBadgeValue(std::optional<std::string> badge) override;

  // Adds the page as the tabs' last tab, with the title and badge.
  void placeInto(QTabWidget* tabs);
  // The label that shows the badge; null while there is none.
  QLabel* badgeLabel() const { return badgeLabel_; }

 private:
  void show();

  QPointer<QWidget> page_;
  QPointer<QTabWidget> tabs_;
  QPointer<QLabel> badgeLabel_;
  std::string title_;
  std::optional<std::string> badge_;
};

}  // namespace tonvale
