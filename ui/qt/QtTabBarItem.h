#pragma once

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls/TabBarItem.h"

namespace tonvale {

// A screen's tab in a QTabWidget: the title is the tab's text, the badge a
// small red label on the tab itself, so what is playing shows at a glance from
// any tab. The badge's place is kept on the tab whether it shows or not, as
// wide as the widest badge the screen shows, so a tab never changes size and
// the tabs never move. Title and badge set before the page joins the tabs show
// when it does. main thread
class QtTabBarItem final : public TabBarItem {
 public:
  explicit QtTabBarItem(QWidget* page) : page_(page) {}

  std::string title() const override { return title_; }
  void setTitle(std::string title) override;
  std::optional<std::string> badgeValue() const override { return badge_; }
  void setBadgeValue(std::optional<std::string> badge) override;

  // The badges the screen may show; the tab keeps room for the widest.
  void reserveRoomFor(std::vector<std::string> badges);
  // Adds the page as the tabs' last tab, with the title and badge.
  void placeInto(QTabWidget* tabs);
  // The label that holds the badge's place; its text is empty while there is
  // no badge. Null until the page is among the tabs.
  QLabel* badgeLabel() const { return badgeLabel_; }

 private:
  void show();
  void sizeBadgeLabel();

  QPointer<QWidget> page_;
  QPointer<QTabWidget> tabs_;
  QPointer<QLabel> badgeLabel_;
  std::string title_;
  std::optional<std::string> badge_;
  std::vector<std::string> reserved_;
};

}  // namespace tonvale
